#include "uClipboard.h"

#include "AltCmbGrid.h"
#include "uClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

namespace {

constexpr int kBusyWaitMs = 250;

// Qt's clipboard takes the text whole; it has no busy state on the platforms it serves.
bool SystemClipboardWrite(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text);
    return true;
}

void SystemSleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

std::function<bool(const QString&)>& Writer()
{
    static std::function<bool(const QString&)> writer = SystemClipboardWrite;
    return writer;
}

std::function<void(int)>& Sleeper()
{
    static std::function<void(int)> sleeper = SystemSleep;
    return sleeper;
}

}  // namespace

void SetClipboardWriter(std::function<bool(const QString&)> writer)
{
    Writer() = writer ? std::move(writer) : SystemClipboardWrite;
}

void SetClipboardSleeper(std::function<void(int ms)> sleeper)
{
    Sleeper() = sleeper ? std::move(sleeper) : SystemSleep;
}

bool SetClipboardText(const std::string& text, unsigned attempts)
{
    const QString unicode = QString::fromStdString(text);
    while (attempts > 0) {
        if (Writer()(unicode)) return true;
        --attempts;
        Sleeper()(kBusyWaitMs);
    }
    return false;
}

void CopyGridToClipboard(const TAltComboGrid& grid)
{
    SetClipboardText(GridClipboardText(grid.Data()), 10);
}
