// The LCD's picture as a PNG file, painted as the window paints it: Qt's image classes, on a GUI
// application of the offscreen platform so that no display is needed.
#include "uCliCommands.h"

#include "LcdPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <memory>
#include <stdexcept>

const bool kLcdPngSupported = true;

void WriteLcdPng(const TMachineModel& model, const TSC61860& s, const std::filesystem::path& file)
{
    // Fonts need a GUI application; the tool makes one for this picture only.
    // The application takes its options out of argv, so each one gets a fresh copy that outlives it.
    int argc = 3;
    char name[] = "kelvane-cli", platform[] = "-platform", offscreen[] = "offscreen";
    char* argv[] = {name, platform, offscreen, nullptr};
    // The offscreen platform's start-up remarks (no XDG_RUNTIME_DIR ...) are no concern of the tool's.
    struct TQuiet {
        QtMessageHandler Old = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "kelvane-cli: %s\n", qPrintable(text));
        });
        ~TQuiet() { qInstallMessageHandler(Old); }
    } quiet;
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
    const QImage image = LcdImage(DrawLcd(model, s.Mem, s.PortC));
    // Whole or not at all: the picture goes to a temporary file that replaces the old one when complete.
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        throw std::runtime_error(file.string() + ": cannot write the PNG picture: " + out.errorString().toStdString());
}
