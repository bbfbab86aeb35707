// kelvane-cli run's loop: instructions per second through the run control with cycle counting, on
// the Step benchmark's counted loop, 100 million instructions per run.
#include "uCliCommands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Under the chip's rules LOOP pops its counter when it ends, so that the loop's own POP goes.
std::unique_ptr<TSC61860> LoadedMachine(TRuleSet rules)
{
    auto s = std::make_unique<TSC61860>();
    Reset(*s);
    const std::uint8_t program[] = {
        0x10, 0x02, 0x00,  // C100 LIDP 0200
        0x02, 0x0F,        // C103 LIA 0F       sixteen passes
        0x34,              // C105 PUSH
        0x78, 0xC1, 0x20,  // C106 CALL C120
        0x2F, 0x04,        // C109 LOOP 04      back to C106
        rules == TRuleSet::Chip ? std::uint8_t{0x4D} : std::uint8_t{0x5B},  // C10B POP, or NOPW
        0x79, 0xC1, 0x00,  // C10C JP C100
    };
    const std::uint8_t routine[] = {0x24, 0x26, 0x90, 0x44, 0x57, 0x48, 0x67, 0x80, 0x3A, 0x01, 0xD1, 0x37};
    std::copy(std::begin(program), std::end(program), s->Mem.begin() + 0xC100);
    std::copy(std::begin(routine), std::end(routine), s->Mem.begin() + 0xC120);
    s->IRAM[IramCell::XH] = 0xC0;
    s->IRAM[IramCell::YH] = 0xC4;
    s->PC = 0xC100;
    return s;
}

void BM_CliRun(benchmark::State& state)
{
    TRunOptions options;
    options.MaxSteps = 100'000'000;
    options.Rules = static_cast<TRuleSet>(state.range(0));
    auto s = LoadedMachine(options.Rules);
    std::uint64_t steps = 0;
    for (auto _ : state) {
        const TRunSummary summary = RunMachine(*s, options, nullptr);
        steps += summary.Steps;
        if (summary.Reason != TStopReason::Budget) state.SkipWithError("the loop ended before the budget");
        benchmark::DoNotOptimize(summary.Cycles);
    }
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CliRun)->Arg(static_cast<int>(TRuleSet::Trainer))->Arg(static_cast<int>(TRuleSet::Chip))
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
