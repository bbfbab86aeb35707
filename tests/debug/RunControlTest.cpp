// Where runs stop: breakpoints, the RTN of the starting level, step over and out, run to, the budget
// and the user's Stop, on a small program with a nested call.
#include "uRunControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// C100 LIA 05 / C102 CALL C120 / C105 LIB 07 / C107 RTN
// C120 INCA / C121 CALL C130 / C124 INCA / C125 RTN
// C130 INCA / C131 RTN
// C140 JRM 01 (jumps to itself) / C150 CAL 0130 would leave the RAM, so calls stay in C1xx
std::unique_ptr<TSC61860> Program()
{
    auto s = std::make_unique<TSC61860>();
    Reset(*s);
    auto put = [&](std::uint16_t at, std::vector<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), s->Mem.begin() + at);
    };
    put(0xC100, {0x02, 0x05, 0x78, 0xC1, 0x20, 0x03, 0x07, 0x37});
    put(0xC120, {0x42, 0x78, 0xC1, 0x30, 0x42, 0x37});
    put(0xC130, {0x42, 0x37});
    put(0xC140, {0x2D, 0x01});
    // The routine's caller left its return address (C200) on the stack.
    s->R = 0x50;
    s->IRAM[0x50] = 0x00;
    s->IRAM[0x51] = 0xC2;
    s->PC = 0xC100;
    return s;
}

struct Outcome {
    TStopReason Reason;
    std::uint16_t PC;
    std::uint64_t Steps;
};

Outcome RunUntilStop(TSC61860& s, const TRunPlan& plan, const TBreakpointSet& breakpoints,
                     std::uint64_t slice = std::numeric_limits<std::uint64_t>::max())
{
    TRun run(s, plan);
    TStopReason reason = TStopReason::None;
    for (int guard = 0; reason == TStopReason::None && guard < 100000; ++guard)
        reason = run.Advance(s, breakpoints, slice, [](TSC61860& m) { Step(m, 0); });
    return {reason, s.PC, run.Steps()};
}

struct RunCase {
    std::string Name;
    std::uint16_t StartPC;
    TRunPlan Plan;
    std::vector<std::uint16_t> Breakpoints;
    Outcome Expected;
};

TEST(RunControl, StopsWhereTheCommandSays)
{
    const std::vector<RunCase> cases = {
        {"run ends at the RTN of the starting level", 0xC100, {TRunKind::Run}, {}, {TStopReason::Returned, 0xC200, 10}},
        {"a breakpoint stops before its instruction", 0xC100, {TRunKind::Run}, {0xC124}, {TStopReason::Breakpoint, 0xC124, 6}},
        {"a breakpoint at the start does not hold the run", 0xC100, {TRunKind::Run}, {0xC100}, {TStopReason::Returned, 0xC200, 10}},
        {"step into runs one instruction", 0xC102, {TRunKind::StepInto}, {}, {TStopReason::Reached, 0xC120, 1}},
        {"step into a RTN is one step", 0xC107, {TRunKind::StepInto}, {}, {TStopReason::Reached, 0xC200, 1}},
        {"step over a CALL runs the whole routine", 0xC102, {TRunKind::StepOver}, {}, {TStopReason::Reached, 0xC105, 7}},
        {"step over stops at a breakpoint inside", 0xC102, {TRunKind::StepOver}, {0xC130}, {TStopReason::Breakpoint, 0xC130, 3}},
        {"step over a plain instruction is one step", 0xC100, {TRunKind::StepOver}, {}, {TStopReason::Reached, 0xC102, 1}},
        {"step out returns to the caller", 0xC130, {TRunKind::StepOut}, {}, {TStopReason::Returned, 0xC124, 2}},
        {"run to an address", 0xC100, {TRunKind::RunTo, 0xC105}, {}, {TStopReason::Reached, 0xC105, 8}},
        {"run to an address with a breakpoint on it reaches it", 0xC100, {TRunKind::RunTo, 0xC105}, {0xC105}, {TStopReason::Reached, 0xC105, 8}},
        {"step over a CALL whose return has a breakpoint", 0xC102, {TRunKind::StepOver}, {0xC105}, {TStopReason::Reached, 0xC105, 7}},
        {"run to an address never reached ends at the RTN", 0xC100, {TRunKind::RunTo, 0xC140}, {}, {TStopReason::Returned, 0xC200, 10}},
        {"the budget stops an endless loop", 0xC140, {TRunKind::Run, 0, 1000}, {}, {TStopReason::Budget, 0xC140, 1000}},
        {"a budget of nothing runs nothing", 0xC100, {TRunKind::Run, 0, 0}, {}, {TStopReason::Budget, 0xC100, 0}},
        {"the budget stops a run to", 0xC140, {TRunKind::RunTo, 0xC100, 5}, {}, {TStopReason::Budget, 0xC140, 5}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto s = Program();
        s->PC = c.StartPC;
        if (c.StartPC == 0xC130) {
            // Inside the nested routine: C124 (then C105, C200) are on the stack below.
            s->R = 0x4E;
            s->IRAM[0x4E] = 0x24;
            s->IRAM[0x4F] = 0xC1;
        }
        TBreakpointSet breakpoints;
        for (std::uint16_t b : c.Breakpoints) breakpoints.Add(b);
        for (std::uint64_t slice : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1}, std::uint64_t{3}}) {
            SCOPED_TRACE("slice " + std::to_string(slice));
            auto m = std::make_unique<TSC61860>(*s);
            const Outcome got = RunUntilStop(*m, c.Plan, breakpoints, slice);
            EXPECT_EQ(StopReasonText(got.Reason), StopReasonText(c.Expected.Reason));
            EXPECT_EQ(got.PC, c.Expected.PC);
            EXPECT_EQ(got.Steps, c.Expected.Steps);
        }
    }
}

TEST(RunControl, StepOverARecursiveCallWaitsForItsOwnLevel)
{
    // C100 CALL C110 / C103 RTN ; C110 DECA / C111 JRZP 04 (to C116) / C113 CALL C110 / C116 RTN
    auto s = Program();
    const std::uint8_t code[] = {0x78, 0xC1, 0x10, 0x37};
    std::copy(std::begin(code), std::end(code), s->Mem.begin() + 0xC100);
    const std::uint8_t routine[] = {0x43, 0x38, 0x04, 0x78, 0xC1, 0x10, 0x37};
    std::copy(std::begin(routine), std::end(routine), s->Mem.begin() + 0xC110);
    s->IRAM[IramCell::A] = 3;
    s->PC = 0xC113;  // already one level deep, about to recurse
    s->R = 0x4E;
    s->IRAM[0x4E] = 0x03;
    s->IRAM[0x4F] = 0xC1;
    const Outcome got = RunUntilStop(*s, {TRunKind::StepOver}, TBreakpointSet{});
    EXPECT_EQ(got.Reason, TStopReason::Reached);
    EXPECT_EQ(got.PC, 0xC116);
    EXPECT_EQ(s->R, 0x4E);
    EXPECT_EQ(s->IRAM[IramCell::A], 0);
}

TEST(RunControl, StopBetweenSlicesEndsTheRun)
{
    auto s = Program();
    s->PC = 0xC140;
    TRun run(*s, {});
    const auto step = [](TSC61860& m) { Step(m, 0); };
    EXPECT_EQ(run.Advance(*s, TBreakpointSet{}, 100, step), TStopReason::None);
    EXPECT_FALSE(run.Finished());
    EXPECT_EQ(run.Stop(), TStopReason::Stopped);
    EXPECT_EQ(run.Advance(*s, TBreakpointSet{}, 100, step), TStopReason::Stopped);
    EXPECT_EQ(run.Steps(), 100u);
}

TEST(RunControl, BreakpointSetCoversTheWholeAddressSpace)
{
    TBreakpointSet set;
    for (std::uint32_t a : {0x0000u, 0x003Fu, 0x0040u, 0xC100u, 0xFFFFu}) set.Add(static_cast<std::uint16_t>(a));
    for (std::uint32_t a = 0; a <= 0xFFFF; ++a) {
        const bool expected = a == 0x0000 || a == 0x003F || a == 0x0040 || a == 0xC100 || a == 0xFFFF;
        ASSERT_EQ(set.Has(static_cast<std::uint16_t>(a)), expected) << a;
    }
    set.Remove(0x0040);
    EXPECT_FALSE(set.Has(0x0040));
    EXPECT_TRUE(set.Has(0x003F));
}

}  // namespace
