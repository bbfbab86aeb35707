// Milliseconds to read and to write a worksheet source file of realistic mixed lines, and to open
// one into the worksheet (read, every line typed and assembled, addresses) and save the worksheet.
#include "uSourceFile.h"
#include "uWorksheetSource.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// With labels, each block of ten lines jumps back to its START line and calls the next block's.
TSourceText MakeSource(int lines, bool labels = false)
{
    const TSourceLine program[] = {{"START", "LIDP", "C1 80", "point at the table"},
                                   {"", "LIA", "5A", ""},
                                   {"", "STD", "", "store it"},
                                   {"", "CALL", "12 34", ""},
                                   {"", "CASE1", "03 00 00", ""},
                                   {"", "CASE2", "01 C1 00 02 C1 01 03 C1 02 C1 03", "three cases"},
                                   {"table one", ".DB4", "01 02 03 04", "a label with a blank"},
                                   {},
                                   {"", "", "", "a line with only a description"},
                                   {"", "RTN", "", ""}};
    TSourceText source{0xC100, {}};
    source.Lines.reserve(static_cast<std::size_t>(lines));
    for (int k = 0; k < lines; ++k) {
        source.Lines.push_back(program[k % std::size(program)]);
        if (!source.Lines.back().Label.empty()) source.Lines.back().Label += std::to_string(k);
        if (labels && k % 10 == 1) source.Lines.back() = {"", "JRNZM", "START" + std::to_string(k - 1), ""};
        if (labels && k % 10 == 3 && k + 7 < lines) source.Lines.back().Operand = "START" + std::to_string(k + 7);
    }
    return source;
}

void BM_ParseSource(benchmark::State& state)
{
    const std::string text = WriteSource(MakeSource(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ParseSource(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseSource)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteSource(benchmark::State& state)
{
    const TSourceText source = MakeSource(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(WriteSource(source));
}
BENCHMARK(BM_WriteSource)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
    const std::string text = WriteSource(MakeSource(static_cast<int>(state.range(0))));
    TWorksheet sheet;
    for (auto _ : state) {
        const TSourceResult source = ParseSource(text);
        LoadSource(sheet, std::get<TSourceText>(source));
    }
    benchmark::DoNotOptimize(sheet.Lines.back().Address);
}
BENCHMARK(BM_Open)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same file with a label operand on two lines in ten: their resolution waits for the last line.
void BM_OpenLabels(benchmark::State& state)
{
    const std::string text = WriteSource(MakeSource(static_cast<int>(state.range(0)), true));
    TWorksheet sheet;
    for (auto _ : state) {
        const TSourceResult source = ParseSource(text);
        LoadSource(sheet, std::get<TSourceText>(source));
    }
    if (sheet.FirstInvalidLine()) state.SkipWithError("the labelled file does not assemble");
    benchmark::DoNotOptimize(sheet.Lines.back().Address);
}
BENCHMARK(BM_OpenLabels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    TWorksheet sheet;
    LoadSource(sheet, MakeSource(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(WriteSource(SaveSource(sheet)));
}
BENCHMARK(BM_Save)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
