// kelvane-cli run's loop: instructions per second through the trainer's run control (history and
// cycle counting on), on the Step benchmark's counted loop, 100 million instructions per run.
#include "uCliCommands.h"
#include "LoopProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

void BM_CliRun(benchmark::State& state)
{
    TRunOptions options;
    options.MaxSteps = 100'000'000;
    options.Rules = static_cast<TRuleSet>(state.range(0));
    std::uint64_t steps = 0;
    for (auto _ : state) {
        // Each run starts from the program's start: a run that began inside the routine would end at its RTN.
        const auto s = bench::LoopMachine(options.Rules);
        TTrainer trainer(*s, "unused.env");
        trainer.SetRules(options.Rules, TTrainer::SettingsWrite::Skip);
        const TStopReason reason = RunProgram(trainer, options, std::nullopt, nullptr);
        steps += trainer.LastRun().Steps;
        if (reason != TStopReason::Budget || !bench::LoopRanAsWritten(*s, options.Rules))
            state.SkipWithError("the loop did not run as written");
        benchmark::DoNotOptimize(trainer.Cycles());
    }
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CliRun)->Arg(static_cast<int>(TRuleSet::Trainer))->Arg(static_cast<int>(TRuleSet::Chip))
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
