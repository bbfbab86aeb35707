// Runs of many instructions for the debugger commands: run/continue, step into, step over, step out
// and run to an address. A run advances in slices, so that the caller can keep a window responsive
// and stop it between two slices; where it stops and why is decided here, for every front end.
#pragma once

#include "InstructionTable.h"
#include "uSC61860.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Why a run ended.
enum class TStopReason : std::uint8_t {
    None,        // the slice ended and the run goes on
    Breakpoint,  // PC reached an enabled breakpoint; the instruction there has not run
    Returned,    // a RTN returned from the level where the run started, or to the program's caller
    Left,        // a RTN inside the program went to an address outside it
    Reached,     // the step ended where it was meant to (step into, step over, run to)
    Budget,      // the instruction budget is used up
    Stopped,     // the user stopped it
};

std::string_view StopReasonText(TStopReason reason);

enum class TRunKind : std::uint8_t {
    Run,       // until a breakpoint, a RTN from the starting level or the budget
    StepInto,  // one instruction
    StepOver,  // one instruction; a CALL or CAL runs until it returns to the next instruction
    StepOut,   // until a RTN returns above the current level
    RunTo,     // like Run, and until PC reaches the target
};

// Breakpoint addresses, one bit each for the whole address space.
class TBreakpointSet {
public:
    bool Has(std::uint16_t address) const { return (FBits[address >> 6] >> (address & 63)) & 1u; }
    void Add(std::uint16_t address) { FBits[address >> 6] |= std::uint64_t{1} << (address & 63); }
    void Remove(std::uint16_t address) { FBits[address >> 6] &= ~(std::uint64_t{1} << (address & 63)); }
    void Clear() { FBits.fill(0); }

private:
    std::array<std::uint64_t, 1024> FBits{};
};

inline constexpr std::uint64_t kDefaultRunBudget = 100'000'000;

// The addresses of a program's bytes, End not included.
struct TProgramRange {
    std::uint16_t Start = 0;
    std::uint32_t End = 0;
    bool Contains(std::uint16_t address) const { return address >= Start && address < End; }
};

struct TRunPlan {
    TRunKind Kind = TRunKind::Run;
    std::uint16_t Target = 0;  // RunTo
    std::uint64_t Budget = kDefaultRunBudget;
};

// What is known of the program a run goes through.
struct TRunContext {
    // R when the program was entered from outside: a RTN at that level returns to the program's caller,
    // so the run ends before it, and a run ends there rather than at a RTN of its own starting level.
    std::optional<std::uint8_t> OuterR;
    // Where the program lies: a RTN inside it that goes outside it ends the run (Left).
    std::optional<TProgramRange> Program;
};

class TRun {
public:
    // Notes where the run starts: the stack level and, for step over, the instruction after the call.
    TRun(const TSC61860& s, const TRunPlan& plan, const TRunContext& context = {});

    // Executes at most maxSteps instructions through step(s), which runs exactly one instruction (and
    // may record it); returns why the run ended, or None when the slice ended first.
    template <class TStepFn>
    TStopReason Advance(TSC61860& s, const TBreakpointSet& breakpoints, std::uint64_t maxSteps, TStepFn&& step);

    // The user's Stop between two slices.
    TStopReason Stop() { return End(TStopReason::Stopped); }

    std::uint64_t Steps() const { return FSteps; }
    bool Finished() const { return FReason != TStopReason::None; }
    TStopReason Reason() const { return FReason; }
    // Returned to the program's caller: the run ended before that RTN, which has not run.
    bool AtOuterReturn() const { return FAtOuterReturn; }
    // Left: the RTN's address and where it went.
    std::uint16_t LeftFrom() const { return FLeftFrom; }
    std::uint16_t LeftTo() const { return FLeftTo; }

private:
    TStopReason End(TStopReason reason)
    {
        FReason = reason;
        return reason;
    }

    std::uint64_t FBudget;
    std::uint8_t FStartR;
    bool FSingle = false;         // one instruction, whatever it is
    bool FStopOnReturn = false;
    bool FHasTarget = false;      // RunTo, or StepOver of a call
    bool FTargetAtLevel = false;  // the target counts only back at the starting level (step over)
    bool FOuterLevel = false;     // FStartR is the level of the program's caller
    bool FAtOuterReturn = false;
    std::optional<TProgramRange> FProgram;
    std::uint16_t FLeftFrom = 0, FLeftTo = 0;
    std::uint16_t FTarget = 0;
    std::uint64_t FSteps = 0;
    TStopReason FReason = TStopReason::None;
};

template <class TStepFn>
TStopReason TRun::Advance(TSC61860& s, const TBreakpointSet& breakpoints, std::uint64_t maxSteps, TStepFn&& step)
{
    if (Finished()) return FReason;
    if (FSteps >= FBudget) return End(TStopReason::Budget);
    // The loop works on copies: a step writes memory through byte pointers, which may alias any member,
    // so members read inside it would be read again after every step.
    const bool single = FSingle, stopOnReturn = FStopOnReturn, hasTarget = FHasTarget, targetAtLevel = FTargetAtLevel;
    const bool outerLevel = FOuterLevel;
    const std::uint16_t target = FTarget;
    const std::uint8_t startR = FStartR;
    const std::optional<TProgramRange> program = FProgram;
    bool atOuterReturn = false;
    // Call levels below the start: the stack grows downward, two bytes per return address.
    const auto depth = [startR](std::uint8_t r) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(startR - r)); };
    const std::uint64_t limit = FSteps + std::min(maxSteps, FBudget - FSteps);
    std::uint64_t steps = FSteps;
    TStopReason reason = TStopReason::None;
    // One step and the checks that follow it; None while the run goes on.
    const auto stepOnce = [&]() {
        const std::uint16_t pc = s.PC;
        const std::uint8_t opcode = s.Mem[pc];
        const std::uint8_t r = s.R;
        // The program's own return to its caller ends the run before it pops what lies above the stack.
        if (outerLevel && !single && IsReturn(opcode) && depth(r) <= 0) {
            atOuterReturn = true;
            return TStopReason::Returned;
        }
        step(s);
        ++steps;
        if (single) return TStopReason::Reached;
        if (!IsReturn(opcode)) return TStopReason::None;
        // A RTN taken at the starting level (or above it) pops an address pushed before the run began.
        if (stopOnReturn && depth(r) <= 0) return TStopReason::Returned;
        if (program && program->Contains(pc) && !program->Contains(s.PC)) {
            FLeftFrom = pc;
            FLeftTo = s.PC;
            return TStopReason::Left;
        }
        return TStopReason::None;
    };
    // The first instruction always runs, so that a run can leave the breakpoint it stands on.
    if (steps == 0 && steps < limit) reason = stepOnce();
    while (reason == TStopReason::None && steps < limit) {
        const std::uint16_t pc = s.PC;
        // A target reached counts before a breakpoint on it.
        const auto reached = [&] { return hasTarget && pc == target && (!targetAtLevel || depth(s.R) <= 0); };
        if (breakpoints.Has(pc)) {
            reason = reached() ? TStopReason::Reached : TStopReason::Breakpoint;
            break;
        }
        if (reached()) {
            reason = TStopReason::Reached;
            break;
        }
        reason = stepOnce();
    }
    FSteps = steps;
    FAtOuterReturn = atOuterReturn;
    if (reason == TStopReason::None && steps >= FBudget) reason = TStopReason::Budget;
    return reason == TStopReason::None ? reason : End(reason);
}
