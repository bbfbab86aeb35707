// One Execute click on the real main window (Step, marker, register view, memory view), the
// start-up to the first shown window and the opening of a worksheet file, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// A source file of lines lines with labels, operands and descriptions, the jumps' targets kept inside.
fs::path WriteProgramFile(int lines)
{
    static const char* const kLines[] = {"loop:\tLIA\t5A\t; load A", "\tINCA", "\tNOPW", "\tJRNZM\t03\t; back",
                                         "\tLIDP\tC1 00", "\tCALL\tC1 00\t; again"};
    const fs::path file = SettingsFile().parent_path() / ("open_" + std::to_string(lines) + ".asm");
    std::ofstream out(file, std::ios::binary);
    out << ".ORG C100\n";
    for (int line = 0; line < lines; ++line) out << kLines[line % std::size(kLines)] << '\n';
    return file;
}

// Open: read, parse, every line typed into the worksheet, the grid filled, the title and the
// recent files written, and the window repainted.
void BM_OpenFile(benchmark::State& state)
{
    const fs::path file = WriteProgramFile(static_cast<int>(state.range(0)));
    TSC61860 machine{};
    TTrainer trainer(machine, SettingsFile());
    TfrmMain window(trainer);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was never shown");
    for (auto _ : state) {
        if (!window.OpenFile(file)) state.SkipWithError("the file did not open");
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    if (trainer.Worksheet.LineCount() != state.range(0)) state.SkipWithError("the file was not read whole");
}
BENCHMARK(BM_OpenFile)->Arg(10000)->Unit(benchmark::kMillisecond);

// What every keystroke in the worksheet adds: whether the worksheet differs from its file, when it
// does not (the whole worksheet compared).
void BM_WorksheetChanged(benchmark::State& state)
{
    const fs::path file = WriteProgramFile(static_cast<int>(state.range(0)));
    TSC61860 machine{};
    TTrainer trainer(machine, SettingsFile());
    if (trainer.OpenSource(file)) state.SkipWithError("the file did not open");
    for (auto _ : state) benchmark::DoNotOptimize(trainer.WorksheetChanged());
}
BENCHMARK(BM_WorksheetChanged)->Arg(10000)->Unit(benchmark::kMillisecond);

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
