// Program start: the dark theme, the main window, the worksheet file named on the command line, the
// event loop.
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "SettingsLocation.h"
#include "frmuMain.h"
#include "uSettings.h"
#include "uTheme.h"
#include "uTrainer.h"

namespace {
// Qt aborts when it finds no display; say so plainly instead.
bool HasDisplay()
{
#if defined(Q_OS_LINUX)
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
#else
    return true;
#endif
}
}  // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("Kelvane needs a display: start it from a desktop session or under xvfb-run.\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out of the arguments by now.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(QLatin1Char('-')))) {
        std::fputs("usage: kelvane [PROG.asm]\n", stderr);
        return 2;
    }
    ApplyDarkTheme(app);
    const std::filesystem::path settings =
        SettingsFileFor(QCoreApplication::applicationFilePath().toStdString(), CurrentSettingsPlace(KELVANE_BUILD_DIR));
    // The user's config folder may not exist yet; a failure shows when the settings are written.
    std::error_code ignored;
    std::filesystem::create_directories(settings.parent_path(), ignored);
    TTrainer trainer(*Machine, settings);
    TfrmMain window(trainer);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    // The name's own bytes from argv, which QApplication has cut to the arguments it left: a name
    // that is not valid UTF-8 would not survive a trip through a QString.
    if (!args.isEmpty() && argc > 1) window.OpenFile(std::filesystem::path(argv[argc - 1]));
    return app.exec();
}
