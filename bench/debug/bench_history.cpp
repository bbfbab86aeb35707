// The cost of recording the execution history and of stepping back, on the loop bench_step runs:
// a counted LOOP around a CALL to a routine with memory and internal RAM traffic.
#include "LoopProgram.h"
#include "MachineHistory.h"
#include "uSC61860.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

namespace {

// A program that writes as much as a program can: FILD of 256 bytes with a new value each pass, DP
// sweeping the whole RAM window (0x0000..0xBFFF here), so every checkpoint finds most of it changed.
std::unique_ptr<TSC61860> FillingMachine() {
    auto s = std::make_unique<TSC61860>();
    Reset(*s);
    const std::uint8_t program[] = {
        0x00, 0xFF,        // C100 LII FF
        0x42,              // C102 INCA
        0x1F,              // C103 FILD       256 bytes at DP; DP moves 255 on
        0x79, 0xC1, 0x02,  // C104 JP C102
    };
    std::copy(std::begin(program), std::end(program), s->Mem.begin() + 0xC100);
    s->RamStart = 0x0000;
    s->RamEnd = 0xBFFF;
    s->PC = 0xC100;
    return s;
}

// Argument of the benchmarks that take one: 0 for the step loop, 1 for the filling program.
std::unique_ptr<TSC61860> Workload(std::int64_t which) { return which == 0 ? bench::LoopMachine() : FillingMachine(); }

// The history's cost does not depend on the cycle counts, so a fixed one stands in for them.
std::uint32_t LoopStep(TSC61860& s, std::uintptr_t) {
    Step(s, 0);
    return 4;
}

constexpr TStepper Stepper{LoopStep, 0};
constexpr int Batch = 10000;

// Runs steps through the stepper and records each, as a run with the history on does.
void Record(TMachineHistory& history, TSC61860& s, std::uint64_t& cycles, std::uint64_t steps) {
    for (std::uint64_t k = 0; k < steps; ++k) {
        cycles += Stepper.Run(s, Stepper.Context);
        history.Stepped(s, cycles);
    }
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Plain Step and Step with every step recorded, in alternating batches on two copies of the same
// machine so that both see the same load on a shared machine. Arguments: the workload, steps
// between checkpoints.
void BM_StepLoopWithHistory(benchmark::State& state) {
    auto plain = Workload(state.range(0));
    auto recorded = Workload(state.range(0));
    std::uint64_t cycles = 0;
    TMachineHistory history(TMachineHistory::DefaultBudget, static_cast<std::uint32_t>(state.range(1)));
    history.Restart(*recorded, cycles, Stepper);
    const std::size_t empty = history.MemoryUsed();
    double plainSeconds = 0;
    double recordedSeconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (int k = 0; k < Batch; ++k) Step(*plain, 0);
        benchmark::DoNotOptimize(plain->PC);
        const double middle = ThreadSeconds();
        Record(history, *recorded, cycles, Batch);
        benchmark::DoNotOptimize(recorded->PC);
        plainSeconds += middle - start;
        recordedSeconds += ThreadSeconds() - middle;
    }
    if (state.range(0) == 0 && !(bench::LoopRanAsWritten(*plain) && bench::LoopRanAsWritten(*recorded)))
        state.SkipWithError("the loop did not run as written");
    const auto instructions = static_cast<double>(state.iterations()) * Batch;
    state.counters["plain/s"] = instructions / plainSeconds;
    state.counters["recorded/s"] = instructions / recordedSeconds;
    state.counters["ratio"] = plainSeconds / recordedSeconds;
    state.counters["history_bytes/step"] =
        static_cast<double>(history.MemoryUsed() - empty) / static_cast<double>(history.Depth());
}
BENCHMARK(BM_StepLoopWithHistory)
    ->ArgNames({"fill", "interval"})
    ->ArgsProduct({{0, 1}, {1024, TMachineHistory::DefaultInterval, 16384}});

// The slowest single step back: from a checkpoint, so that the step before it is replayed from the
// previous checkpoint, a whole interval earlier. Each iteration steps forward again, untimed.
// Arguments: the workload, steps between checkpoints.
void BM_StepBackOne(benchmark::State& state) {
    const auto interval = static_cast<std::uint32_t>(state.range(1));
    auto s = Workload(state.range(0));
    std::uint64_t cycles = 0;
    TMachineHistory history(TMachineHistory::DefaultBudget, interval);
    history.Restart(*s, cycles, Stepper);
    Record(history, *s, cycles, std::uint64_t{100} * interval);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        history.StepBack(*s, cycles);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Record(history, *s, cycles, 1);
    }
}
BENCHMARK(BM_StepBackOne)
    ->ArgNames({"fill", "interval"})
    ->ArgsProduct({{0, 1}, {1024, TMachineHistory::DefaultInterval, 16384}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One step back over a million steps, from a history of a million and a half; the recording is untimed.
void BM_StepBackMillion(benchmark::State& state) {
    auto s = Workload(state.range(0));
    std::uint64_t cycles = 0;
    TMachineHistory history;
    history.Restart(*s, cycles, Stepper);
    for (auto _ : state) {
        Record(history, *s, cycles, 1500000 - history.Depth());
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t undone = history.StepBack(*s, cycles, 1000000);
        const auto end = std::chrono::steady_clock::now();
        if (undone != 1000000) state.SkipWithError("the history did not reach a million steps back");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_StepBackMillion)
    ->ArgName("fill")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ten million steps recorded: the memory the history holds, and that it reaches all the way back.
void BM_TenMillionSteps(benchmark::State& state) {
    constexpr std::uint64_t steps = 10000000;
    std::size_t used = 0;
    std::uint64_t depth = 0;
    for (auto _ : state) {
        auto s = Workload(state.range(0));
        std::uint64_t cycles = 0;
        TMachineHistory history;
        history.Restart(*s, cycles, Stepper);
        Record(history, *s, cycles, steps);
        used = history.MemoryUsed();
        depth = history.Depth();
    }
    if (depth != steps) state.SkipWithError("the history did not keep ten million steps");
    state.counters["history_MB"] = static_cast<double>(used) / (1 << 20);
    state.counters["history_bytes/step"] = static_cast<double>(used) / static_cast<double>(steps);
}
BENCHMARK(BM_TenMillionSteps)->ArgName("fill")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
