// Instructions per second through Step on a realistic loop: a counted LOOP around a CALL to a routine
// with memory and internal RAM traffic. Measured through the default Step and through the Step that
// takes a rule set, under each rule set.
#include "LoopProgram.h"
#include "uSC61860.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

void BM_StepLoop(benchmark::State& state) {
    auto s = bench::LoopMachine();
    constexpr int batch = 10000;
    for (auto _ : state) {
        for (int k = 0; k < batch; ++k) Step(*s, 0);
        benchmark::DoNotOptimize(s->PC);
    }
    if (!bench::LoopRanAsWritten(*s)) state.SkipWithError("the loop did not run as written");
    const auto instructions = static_cast<double>(state.iterations()) * batch;
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
    state.counters["instructions/s"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepLoop);

// Argument 0: the trainer's rules, 1: the chip's.
void BM_StepLoopRules(benchmark::State& state) {
    const TRuleSet rules = state.range(0) == 0 ? TRuleSet::Trainer : TRuleSet::Chip;
    state.SetLabel(std::string(RuleSetName(rules)));
    auto s = bench::LoopMachine(rules);
    constexpr int batch = 10000;
    for (auto _ : state) {
        for (int k = 0; k < batch; ++k) Step(*s, 0, rules);
        benchmark::DoNotOptimize(s->PC);
    }
    if (!bench::LoopRanAsWritten(*s, rules)) state.SkipWithError("the loop did not run as written");
    const auto instructions = static_cast<double>(state.iterations()) * batch;
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
    state.counters["instructions/s"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepLoopRules)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
