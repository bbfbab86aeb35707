// Milliseconds to read and to write a worksheet source file of realistic mixed lines, and to open
// one into the worksheet (read, every line typed and assembled, addresses) and save the worksheet.
#include "uDisassembler.h"
#include "uSourceFile.h"
#include "uWorksheetSource.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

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
        if (!source.Lines.back().Label.empty()) source.Lines.back().Label = source.Lines.back().Label + std::to_string(k);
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

// Import of a 64 KB memory image as a worksheet: disassembled with labels, every line typed in.
// The image is a pseudo-random mix with a CASE1 count kept small, as code and data are.
void BM_Import64K(benchmark::State& state)
{
    std::vector<std::uint8_t> image(0x10000);
    std::uint32_t x = 61860;
    for (std::uint8_t& b : image) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
        if (b == 0x7A) b = 0x37;  // CASE1 would make long tables of the bytes after it
    }
    TWorksheet sheet;
    for (auto _ : state) {
        TSourceText text;
        text.Org = 0x0000;
        text.Lines = DisassembleListing(image, 0x0000);
        LoadSource(sheet, text);
    }
    state.counters["lines"] = sheet.LineCount();
    if (sheet.ProgramBytes() != image) state.SkipWithError("the import does not give the image back");
}
BENCHMARK(BM_Import64K)->Unit(benchmark::kMillisecond)->Iterations(3);

// Open of a file of empty lines: the time per line stays the same as the file grows.
void BM_OpenEmptyLines(benchmark::State& state)
{
    const std::string text(static_cast<std::size_t>(state.range(0)), '\n');
    for (auto _ : state) {
        TWorksheet sheet;
        LoadSource(sheet, std::get<TSourceText>(ParseSource(text)));
        benchmark::DoNotOptimize(sheet.LineCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenEmptyLines)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);
