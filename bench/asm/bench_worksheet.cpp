// Milliseconds per OP code commit (which reassigns every address) and per Store, on worksheets of
// realistic mixed lines.
#include "uWorksheet.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class TQuietHost : public IWorksheetHost {
public:
    void ShowInvalidMachineCode() override {}
    void FocusWorksheetCell(int, int) override {}
    std::optional<std::filesystem::path> AskExportFileName(const std::string&) override { return std::nullopt; }
    void UpdateRegisterView() override {}
    void UpdateMemoryView() override {}
};

struct TBenchSheet {
    TGridData Grid{kWorksheetColCount, 2, 2, 1};
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    TQuietHost Host;
    TWorksheet Sheet{Grid, *Machine, Host};

    explicit TBenchSheet(int lines)
    {
        Reset(*Machine);
        SetupWorksheetGrid(Grid);
        Sheet.LocateAddress = 0xC100;
        Grid.SetRowCount(lines + 1);
        const char* program[][2] = {{"LIDP", "C1 80"}, {"LIA", "5A"}, {"STD", ""}, {"CALL", "12 34"},
                                    {"CASE1", "03 00 00"}, {"CASE2", ""}, {".DB4", "01 02 03 04"}, {"RTN", ""}};
        for (int row = 1; row <= lines; ++row) {
            const auto& line = program[(row - 1) % 8];
            Commit(colOpCode, row, line[0]);
            if (line[1][0] != '\0') Commit(colOperand, row, line[1]);
        }
    }
    void Commit(int col, int row, const std::string& text)
    {
        Grid.SetCell(col, row, text);
        Sheet.SetEditText(col, row, text);
        Sheet.SetEditText(col, row, text);
    }
};

// Alternates the first line between two instructions of different length, so every address moves.
void BM_OpCodeCommit(benchmark::State& state)
{
    TBenchSheet b(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        b.Commit(colOpCode, 1, flip ? "LIDP" : "RTN");
        flip = !flip;
    }
    benchmark::DoNotOptimize(b.Grid.Cell(colAddress, b.Grid.RowCount() - 1));
}
BENCHMARK(BM_OpCodeCommit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Store(benchmark::State& state)
{
    TBenchSheet b(static_cast<int>(state.range(0)));
    for (auto _ : state) b.Sheet.StoreProgram(false);
    benchmark::DoNotOptimize(b.Machine->Mem[0xC100]);
}
BENCHMARK(BM_Store)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
