// Milliseconds per OP code commit (which reassigns every address and resolves every label) and per
// Store, on worksheets of realistic mixed lines, with and without labels.
#include "uTrainer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Appended rather than concatenated to a literal, which GCC's -O3 warns about.
std::string NameOf(int line)
{
    std::string name(1, 'L');
    name += std::to_string(line);
    return name;
}

struct TBenchSheet {
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    TTrainer Trainer{*Machine, "unused.env"};
    TWorksheet& Sheet = Trainer.Worksheet;

    explicit TBenchSheet(int lines, bool labels = false)
    {
        Reset(*Machine);
        Sheet.LocateAddress = 0xC100;
        while (Sheet.LineCount() < lines) Sheet.InsertLine(Sheet.LineCount());
        // Typed as a file is opened: the labels resolve once at the end rather than after every line.
        Sheet.DeferLabels(true);
        const char* program[][2] = {{"LIDP", "C1 80"}, {"LIA", "5A"}, {"STD", ""}, {"CALL", "12 34"},
                                    {"CASE1", "03 00 00"}, {"CASE2", ""}, {".DB4", "01 02 03 04"}, {"RTN", ""}};
        // Every fourth line labelled; a backward jump, a forward jump and a call to labels in every eight.
        const char* labelled[][2] = {{"LIDP", "C1 80"}, {"JRNZM", ""}, {"STD", ""}, {"CALL", ""},
                                     {"LIA", "5A"}, {"JRZP", ""}, {"DECA", ""}, {"RTN", ""}};
        for (int line = 0; line < lines; ++line) {
            const char* const* text = labels ? labelled[line % 8] : program[line % 8];
            if (labels && line % 4 == 0) Commit(colLabel, line, NameOf(line));
            Commit(colOpCode, line, text[0]);
            std::string operand = text[1];
            if (labels && operand.empty() && line % 8 == 1) operand = NameOf(line - 1);
            if (labels && operand.empty() && line % 8 == 3) operand = NameOf((line + 40) % lines / 4 * 4);
            if (labels && operand.empty() && line % 8 == 5) operand = line + 3 < lines ? NameOf(line + 3) : "00";
            if (!operand.empty()) Commit(colOperand, line, operand);
        }
        Sheet.DeferLabels(false);
    }
    void Commit(int col, int line, const std::string& text)
    {
        Sheet.SetEditText(col, line, text);
        Sheet.SetEditText(col, line, text);
    }
};

// Alternates the first line between two instructions of different length, so every address moves.
void BM_OpCodeCommit(benchmark::State& state)
{
    TBenchSheet b(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        b.Commit(colOpCode, 0, flip ? "LIDP" : "RTN");
        flip = !flip;
    }
    benchmark::DoNotOptimize(b.Sheet.Lines.back().Address);
}
BENCHMARK(BM_OpCodeCommit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same on a worksheet where a quarter of the lines carry labels and three lines in eight use them:
// every commit moves every label and resolves every user again.
void BM_OpCodeCommitLabels(benchmark::State& state)
{
    TBenchSheet b(static_cast<int>(state.range(0)), true);
    if (b.Sheet.FirstInvalidLine()) state.SkipWithError("the labelled worksheet does not assemble");
    bool flip = false;
    for (auto _ : state) {
        b.Commit(colOpCode, 0, flip ? "LIDP" : "RTN");
        flip = !flip;
    }
    benchmark::DoNotOptimize(b.Sheet.Lines.back().MCode);
}
BENCHMARK(BM_OpCodeCommitLabels)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Store(benchmark::State& state)
{
    TBenchSheet b(static_cast<int>(state.range(0)));
    for (auto _ : state) b.Trainer.Store();
    benchmark::DoNotOptimize(b.Machine->Mem[0xC100]);
}
BENCHMARK(BM_Store)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
