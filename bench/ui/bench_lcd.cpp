// The LCD panel: its picture after a step that changed display RAM, and a run's rate with the panel
// shown against the same run with it hidden, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "LcdPanel.h"
#include "frmuMain.h"
#include "uTrainer.h"

namespace fs = std::filesystem;

namespace {

fs::path SettingsFile(const std::string& model)
{
    const fs::path dir = fs::temp_directory_path() / "kelvane_bench_lcd";
    fs::create_directories(dir);
    const fs::path file = dir / (model + ".env");
    std::ofstream(file, std::ios::binary) << "[Machine]\r\nModel=" << model << "\r\n";
    return file;
}

const char* const kModels[] = {"PC-1250", "PC-1350", "PC-1403"};

// The picture of the model's LCD from memory and port C, without Qt.
void BM_DrawLcd(benchmark::State& state)
{
    const TMachineModel& model = *FindMachineModel(kModels[state.range(0)]);
    auto memory = std::make_unique<std::array<std::uint8_t, 65536>>();
    std::uint8_t value = 0;
    for (auto _ : state) {
        (*memory)[model.DisplayRam.Start] = ++value;
        benchmark::DoNotOptimize(DrawLcd(model, *memory, 1));
    }
    state.SetLabel(model.Name);
}
BENCHMARK(BM_DrawLcd)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// After a step that changed display RAM: the panel's new picture and its repaint.
void BM_LcdAfterStep(benchmark::State& state)
{
    TSC61860 machine{};
    TTrainer trainer(machine, SettingsFile(kModels[state.range(0)]));
    TfrmMain window(trainer);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was never shown");
    window.ShowLcd(true);
    machine.PortC = 1;
    const std::uint16_t display = trainer.Model().DisplayRam.Start;
    for (auto _ : state) {
        ++machine.Mem[display];
        window.UpdateLcdView();
        window.pnLcd->repaint();
    }
    state.SetLabel(trainer.Model().Name);
}
BENCHMARK(BM_LcdAfterStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Instructions a second of a run of slice milliseconds of a loop that counts up the first display byte
// in five steps, so that the picture differs from one refresh to the next.
double RunRate(TfrmMain& window, std::chrono::milliseconds slice)
{
    window.Trainer.Machine().PC = window.LocateAddress();
    window.StartRun(TRunKind::Run);
    QTimer::singleShot(slice, Qt::PreciseTimer, &window, [&] { window.StopRun(); });
    while (window.Running()) QApplication::processEvents();
    const TRunReport& run = window.Trainer.LastRun();
    return static_cast<double>(run.Steps) / run.Seconds;
}

// The same run with the panel hidden and shown, in alternating slices; the ratio is shown / hidden.
void BM_RunWithLcd(benchmark::State& state)
{
    TSC61860 machine{};
    TTrainer trainer(machine, SettingsFile("PC-1250"));
    TfrmMain window(trainer);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was never shown");
    TWorksheet& sheet = trainer.Worksheet;
    const char* const program[][3] = {
        {"", "LIDP", "F8 00"}, {"again", "LDD", ""}, {"", "INCA", ""}, {"", "STD", ""}, {"", "NOPW", ""}, {"", "JRM", "again"}};
    for (int line = 0; line < 6; ++line) {
        if (line > 0) sheet.InsertLine(line);
        for (int k = 0; k < 3; ++k) {
            const int col = k == 0 ? colLabel : k == 1 ? colOpCode : colOperand;
            sheet.SetEditText(col, line, program[line][k]);
            sheet.SetEditText(col, line, program[line][k]);
        }
    }
    sheet.MarkAllChanged();
    window.ShowWorksheetChanges();
    window.btnStoreClick();
    double hidden = 0, shown = 0;
    for (auto _ : state) {
        window.ShowLcd(false);
        hidden += RunRate(window, std::chrono::milliseconds(250));
        window.ShowLcd(true);
        shown += RunRate(window, std::chrono::milliseconds(250));
    }
    if (machine.Mem[0xF800] == 0) state.SkipWithError("the loop did not run as written");
    const auto n = static_cast<double>(state.iterations());
    state.counters["hidden_Mips"] = hidden / n / 1e6;
    state.counters["shown_Mips"] = shown / n / 1e6;
    state.counters["shown_per_hidden"] = shown / hidden;
}
BENCHMARK(BM_RunWithLcd)->Iterations(8)->Unit(benchmark::kMillisecond);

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
