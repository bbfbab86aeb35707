// One Execute click on the real main window (Step, marker, register view, memory view) and the
// start-up to the first shown window, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <tuple>

#include "AltCmbGrid.h"
#include "frmuMain.h"
#include "uTrainer.h"

namespace fs = std::filesystem;

namespace {

fs::path SettingsFile()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "kelvane_bench";
        fs::create_directories(d);
        return d;
    }();
    return dir / "kelvane.env";
}

// A worksheet of lines lines, alternating "INCA" and "NOPW", so that every Execute moves the marker.
void FillWorksheet(TfrmMain& window, int lines)
{
    TWorksheet& sheet = window.Trainer.Worksheet;
    while (sheet.LineCount() < lines) sheet.InsertLine(sheet.LineCount());
    for (int line = 0; line < lines; ++line) {
        const std::string text = line % 2 ? "NOPW" : "INCA";
        sheet.SetEditText(colOpCode, line, text);
        sheet.SetEditText(colOpCode, line, text);
    }
    sheet.MarkAllChanged();
    window.ShowWorksheetChanges();
    window.btnStoreClick();
}

// Counts the paint events of every widget, to show that a click's repaint is part of the figure.
class TPaintCounter : public QObject {
public:
    long Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

void BM_ExecuteClick(benchmark::State& state)
{
    TSC61860 machine{};
    TTrainer trainer(machine, SettingsFile());
    TfrmMain window(trainer);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was never shown");
    FillWorksheet(window, static_cast<int>(state.range(0)));
    TPaintCounter counter;
    qApp->installEventFilter(&counter);
    int executed = 0;
    for (auto _ : state) {
        window.btnExecuteClick();
        // Keep the program inside the worksheet's code.
        if (++executed == state.range(0)) {
            machine.PC = window.LocateAddress();
            executed = 0;
        }
        // The repaint that the click asks for: the marker, the register boxes, the memory page.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&counter);
    state.counters["paints_per_click"] = static_cast<double>(counter.Paints) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExecuteClick)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Stop during a run of an endless loop: from the moment the Stop click is due (a precise timer, which
// like any event waits for the run's current slice) until the run has stopped and the views show it.
void BM_StopLatency(benchmark::State& state)
{
    using namespace std::chrono;
    TSC61860 machine{};
    TTrainer trainer(machine, SettingsFile());
    TfrmMain window(trainer);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was never shown");
    TWorksheet& sheet = trainer.Worksheet;
    sheet.InsertLine(1);
    for (const auto& [line, col, text] : {std::tuple{0, colOpCode, "INCA"}, std::tuple{1, colOpCode, "JP"},
                                          std::tuple{1, colOperand, "C1 00"}}) {
        sheet.SetEditText(col, line, text);
        sheet.SetEditText(col, line, text);
    }
    sheet.MarkAllChanged();
    window.ShowWorksheetChanges();
    window.btnStoreClick();
    double worst = 0;
    for (auto _ : state) {
        window.btnRun->click();
        if (!window.Running()) state.SkipWithError("the run did not start");
        const auto due = steady_clock::now() + milliseconds(30);
        QTimer::singleShot(milliseconds(30), Qt::PreciseTimer, &window, [&] { window.btnRun->click(); });
        while (window.Running()) QApplication::processEvents();
        const double seconds = duration<double>(steady_clock::now() - due).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_StopLatency)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        TSC61860 machine{};
        TTrainer trainer(machine, SettingsFile());
        TfrmMain window(trainer);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.windowTitle());
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
