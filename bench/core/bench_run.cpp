// A run through the trainer's Run command, with breakpoints set and every step recorded for Step
// back, against plain Step on the same loop: a counted LOOP around a CALL to a routine with memory
// and internal RAM traffic, which never returns to the level where the run started.
#include "uTrainer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

namespace {

void LoadLoop(TSC61860& s)
{
    Reset(s);
    const std::uint8_t program[] = {
        0x10, 0x02, 0x00,  // C100 LIDP 0200
        0x02, 0x0F,        // C103 LIA 0F       sixteen passes
        0x34,              // C105 PUSH
        0x78, 0xC1, 0x20,  // C106 CALL C120
        0x2F, 0x04,        // C109 LOOP 04      back to C106
        0x5B,              // C10B POP
        0x79, 0xC1, 0x00,  // C10C JP C100
    };
    const std::uint8_t routine[] = {
        0x24,        // C120 IXL
        0x26,        // C121 IYS
        0x90,        // C122 LP+10
        0x44,        // C123 ADM
        0x57,        // C124 LDD
        0x48,        // C125 INCK
        0x67, 0x80,  // C126 CPIA 80
        0x3A, 0x01,  // C128 JRCP 01
        0xD1,        // C12A RC
        0x37,        // C12B RTN
    };
    std::copy(std::begin(program), std::end(program), s.Mem.begin() + 0xC100);
    std::copy(std::begin(routine), std::end(routine), s.Mem.begin() + 0xC120);
    s.IRAM[IramCell::XH] = 0xC0;
    s.IRAM[IramCell::YH] = 0xC4;
    s.PC = 0xC100;
}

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
    auto plain = std::make_unique<TSC61860>();
    auto machine = std::make_unique<TSC61860>();
    LoadLoop(*plain);
    LoadLoop(*machine);
    TTrainer trainer(*machine, "unused.env");
    trainer.Worksheet.LocateAddress = 0xC100;
    trainer.Store();  // an empty worksheet: nothing written, the history starts here
    trainer.Debug.InstructionBudget = UINT64_MAX;
    trainer.AddressBreakpoints = {{0xC200, true}, {0x8000, true}, {0x0000, true}};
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
    const auto instructions = static_cast<double>(state.iterations()) * Batch;
    state.counters["plain/s"] = instructions / plainSeconds;
    state.counters["run/s"] = instructions / runSeconds;
    state.counters["ratio"] = plainSeconds / runSeconds;
}
BENCHMARK(BM_RunWithBreakpointsAndHistory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
