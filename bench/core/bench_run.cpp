// A run through the trainer's Run command, with breakpoints set and every step recorded for Step
// back, against plain Step on the same loop: a counted LOOP around a CALL to a routine with memory
// and internal RAM traffic, which never returns to the level where the run started.
#include "uTrainer.h"
#include "LoopProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

namespace {

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr std::uint64_t Batch = 100000;

// Plain Step and the trainer's run (breakpoints at addresses the loop never reaches,
// history and cycles on) in alternating batches on two copies of the machine, so that both see the
// same load on a shared machine; compared by thread CPU time.
void BM_RunWithBreakpointsAndHistory(benchmark::State& state)
{
    auto plain = bench::LoopMachine();
    auto machine = bench::LoopMachine();
    TTrainer trainer(*machine, "unused.env");
    trainer.Worksheet.LocateAddress = 0xC100;
    trainer.Store();  // an empty worksheet: nothing written, the history starts here
    trainer.Debug.InstructionBudget = UINT64_MAX;
    trainer.SetAddressBreakpoints({{0xC200, true}, {0x8000, true}, {0x0000, true}});
    trainer.BeginRun(TRunKind::Run);
    double plainSeconds = 0;
    double runSeconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (std::uint64_t k = 0; k < Batch; ++k) Step(*plain, 0);
        benchmark::DoNotOptimize(plain->PC);
        const double middle = ThreadSeconds();
        if (const TStopReason r = trainer.ContinueRun(Batch); r != TStopReason::None)
            state.SkipWithError((std::string(StopReasonText(r)) + " at " + IntToHex(machine->PC, 4)).c_str());
        runSeconds += ThreadSeconds() - middle;
        plainSeconds += middle - start;
    }
    trainer.StopRun();
    if (!bench::LoopRanAsWritten(*plain) || !bench::LoopRanAsWritten(*machine))
        state.SkipWithError("the loop did not run as written");
    const auto instructions = static_cast<double>(state.iterations()) * Batch;
    state.counters["plain/s"] = instructions / plainSeconds;
    state.counters["run/s"] = instructions / runSeconds;
    state.counters["ratio"] = plainSeconds / runSeconds;
}
BENCHMARK(BM_RunWithBreakpointsAndHistory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
