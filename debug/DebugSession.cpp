/*
 * Executes single steps and sliced runs on the machine and records each step and edit in the
 * history, so that Step back can undo them. A command saves the state in FBefore, moves a PC of
 * 0000 to the program's start, executes, and passes the old and new state to CommandEnded. For a
 * run, BeginRun creates FRun, ContinueRun drives it through Advance, and FinishRun fills in the
 * report and clears it. FRun holding a value is what marks a run as going on. FMachine and FCycles
 * must both be up to date whenever the history is told of a change.
 */
#include "DebugSession.h"

#include <algorithm>
#include <cstdio>

namespace {

// The history replays steps through this, with the rule set as its context.
std::uint32_t StepWithRules(TSC61860& s, std::uintptr_t rules)
{
    const auto r = static_cast<TRuleSet>(rules);
    // The cost is taken before the step, while PC still stands on the instruction it belongs to.
    // Execute and Advance keep the same order, so a replay adds up to the same count.
    const std::uint32_t cycles = StepCycles(s, r);
    Step(s, 0, r);
    return cycles;
}

TStepper StepperFor(TRuleSet rules) { return {StepWithRules, static_cast<std::uintptr_t>(rules)}; }

// Steps between two looks at the clock in a timed slice: well under a millisecond of work.
constexpr std::uint64_t kClockCheckSteps = 4096;

std::string Hex4(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

std::string ReasonText(const TRunReport& r)
{
    // Reached is worded by the kind of run, since the same reason ends a step, a step over and a
    // run to the cursor.
    switch (r.Reason) {
    case TStopReason::Reached:
        if (r.Kind == TRunKind::RunTo) return "Reached the cursor";
        if (r.Kind == TRunKind::StepOver) return "Stepped over";
        return "Stepped";
    case TStopReason::Left:
        return "Left the program: the RTN at " + Hex4(r.LeftFrom) + " went to " + Hex4(r.LeftTo);
    default: return std::string(StopReasonText(r.Reason));
    }
}

}  // namespace

std::string FormatDuration(double seconds)
{
    char text[32];
    if (seconds < 0) seconds = 0;
    // The bytes C2 B5 are the micro sign in UTF-8. The unit is chosen before rounding, so
    // 0.0009996 s prints as 1000 µs, not 1.0 ms.
    if (seconds < 1e-3) std::snprintf(text, sizeof text, "%.0f \xC2\xB5s", seconds * 1e6);
    else if (seconds < 1.0) std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string FormatRunReport(const TRunReport& report)
{
    std::string text = ReasonText(report) + ": " + std::to_string(report.Steps) +
                       (report.Steps == 1 ? " instruction in " : " instructions in ") + FormatDuration(report.Seconds);
    if (report.Reason == TStopReason::Budget)
        text += " (the budget is " + std::to_string(report.Budget) + "; see InstructionBudget in the settings file)";
    return text;
}

TDebugSession::TDebugSession(TSC61860& machine, std::size_t historyBudget)
    : FMachine(machine), FHistory(historyBudget)
{
}

void TDebugSession::Restart()
{
    // With KeepHistory off, a history with a budget of 0 takes the place of the old one and its
    // contents are released.
    if (KeepHistory) FHistory.Restart(FMachine, FCycles, StepperFor(FRules));
    else FHistory = TMachineHistory(0);
}

void TDebugSession::EndCommand()
{
    if (CommandEnded) CommandEnded(*FBefore, FMachine);
}

bool TDebugSession::SetRules(TRuleSet rules)
{
    if (Running()) return false;
    FRules = rules;
    // The history replays steps through the stepper it holds, so it must learn of the new rules
    // before the next step is made under them.
    FHistory.SwitchStepper(FMachine, FCycles, StepperFor(rules));
    return true;
}

// FOuterR is set only when a command begins at the start. Begun elsewhere, it keeps the level
// noted earlier, so a program first stepped and then run still has its outer level.
bool TDebugSession::StartAtLocation(std::uint16_t start)
{
    // The jump to the start location is an edit of its own, so that the history replays exactly.
    if (FMachine.PC == 0 && start != 0) {
        FMachine.PC = start;
        // Recorded apart from the instruction that follows: after such a step, one Step back
        // undoes the instruction and the next one the jump.
        FHistory.Edited(FMachine, FCycles);
    }
    // Begun at its start, the program is entered from outside: R is its caller's level.
    if (FMachine.PC == start) FOuterR = FMachine.R;
    return true;
}

bool TDebugSession::Execute(std::uint16_t start)
{
    if (Running()) return false;
    BeginCommand();
    StartAtLocation(start);
    FCycles += StepCycles(FMachine, FRules);
    Step(FMachine, 0, FRules);
    FHistory.Stepped(FMachine, FCycles);
    EndCommand();
    return true;
}

void TDebugSession::SetAddressBreakpoints(std::vector<TAddressBreakpoint> list)
{
    // A run in progress checks its own merged copy, FRunBreakpoints, which this leaves alone;
    // SetRunLineBreakpoints rebuilds it.
    FAddressBreakpoints = std::move(list);
}

TBreakpointSet TDebugSession::RunBreakpoints(const TBreakpointSet& lines) const
{
    TBreakpointSet set = lines;
    for (const TAddressBreakpoint& b : FAddressBreakpoints)
        if (b.Enabled) set.Add(b.Address);
    return set;
}

void TDebugSession::SetRunLineBreakpoints(const TBreakpointSet& lines)
{
    if (Running()) FRunBreakpoints = RunBreakpoints(lines);
}

bool TDebugSession::BeginRun(const TRunRequest& request)
{
    if (Running()) return false;
    // Saved before the jump to the start, so that CommandEnded also sees the change of PC.
    BeginCommand();
    StartAtLocation(request.Start);
    FRunBreakpoints = RunBreakpoints(request.LineBreakpoints);
    TRunPlan plan;
    plan.Kind = request.Kind;
    plan.Target = request.Target;
    plan.Budget = Budget;
    // Needs StartAtLocation done, as that may just have set FOuterR. From here on Running() is
    // true.
    FRun.emplace(FMachine, plan, TRunContext{FOuterR, request.Program});
    FRunStart = std::chrono::steady_clock::now();
    FLastRun = {};
    FLastRun.Kind = request.Kind;
    return true;
}

// Rule set and tracing are template parameters, so the loop does not test them at each
// instruction.
template <TRuleSet R, bool Traced>
TStopReason TDebugSession::Advance(std::uint64_t maxSteps)
{
    // The history hears of the steps in chunks that end where its next checkpoint falls, and the
    // cycles add up in a local, so that the loop keeps both in registers.
    TStopReason reason = TStopReason::None;
    while (reason == TStopReason::None && maxSteps != 0) {
        // With 4096 steps asked for and a checkpoint due in 1000, the first chunk is 1000 steps
        // and 3096 remain.
        const std::uint64_t chunk = std::min(maxSteps, FHistory.StepsBeforeCheckpoint());
        const std::uint64_t before = FRun->Steps();
        std::uint64_t cycles = FCycles;
        if constexpr (Traced) {
            const TTraceFn& trace = *FTrace;
            reason = FRun->Advance(FMachine, FRunBreakpoints, chunk, [&cycles, &trace](TSC61860& m) {
                trace(m, TTracePoint::Before);
                cycles += StepCycles(m, R);
                Step<R>(m, 0);
                trace(m, TTracePoint::After);
            });
        } else {
            reason = FRun->Advance(FMachine, FRunBreakpoints, chunk, [&cycles](TSC61860& m) {
                cycles += StepCycles(m, R);
                Step<R>(m, 0);
            });
        }
        FCycles = cycles;
        const std::uint64_t ran = FRun->Steps() - before;
        FHistory.Stepped(FMachine, ran, FCycles);
        maxSteps -= ran;
        // A chunk cut short ends the loop even without a reason; otherwise a chunk of no steps
        // would repeat forever.
        if (ran < chunk) break;
    }
    return reason;
}

TStopReason TDebugSession::ContinueRun(std::uint64_t maxSteps)
{
    // Without a run this gives the reason the last one ended, or None if there has been none.
    if (!Running()) return FLastRun.Reason;
    TStopReason reason;
    const bool chip = FRules == TRuleSet::Chip;
    if (FTrace) reason = chip ? Advance<TRuleSet::Chip, true>(maxSteps) : Advance<TRuleSet::Trainer, true>(maxSteps);
    else reason = chip ? Advance<TRuleSet::Chip, false>(maxSteps) : Advance<TRuleSet::Trainer, false>(maxSteps);
    if (reason != TStopReason::None) FinishRun(reason);
    return reason;
}

TStopReason TDebugSession::ContinueRunFor(std::chrono::microseconds slice)
{
    const auto end = std::chrono::steady_clock::now() + slice;
    TStopReason reason = TStopReason::None;
    // At least one batch runs, even for a slice of zero, and the slice can be overrun by the batch
    // in progress when it expires.
    do {
        reason = ContinueRun(kClockCheckSteps);
    } while (reason == TStopReason::None && std::chrono::steady_clock::now() < end);
    return reason;
}

void TDebugSession::StopRun()
{
    if (Running()) FinishRun(FRun->Stop());
}

TStopReason TDebugSession::RunToEnd(const TRunRequest& request, const TTraceFn& trace)
{
    // None is returned here only when another run is in progress; a run carried out always gives a
    // reason.
    if (!BeginRun(request)) return TStopReason::None;
    FTrace = trace ? &trace : nullptr;
    TStopReason reason = TStopReason::None;
    while (reason == TStopReason::None) reason = ContinueRun(kClockCheckSteps * 16);
    // The pointer refers to the caller's function and must not outlive this call. It is cleared
    // after the loop because FinishRun still traces the outer RTN.
    FTrace = nullptr;
    return reason;
}

void TDebugSession::FinishRun(TStopReason reason)
{
    FLastRun.Reason = reason;
    FLastRun.Steps = FRun->Steps();
    FLastRun.Budget = Budget;
    FLastRun.LeftFrom = FRun->LeftFrom();
    FLastRun.LeftTo = FRun->LeftTo();
    if (FRun->AtOuterReturn()) {
        // The program's RTN returns to its caller outside: R stays where the program was entered, and
        // PC 0000 starts the next command at the start location again. Its cycles count; one edit
        // records it, so that Step back returns to the RTN.
        if (FTrace) (*FTrace)(FMachine, TTracePoint::Before);
        FCycles += StepCycles(FMachine, FRules);
        FMachine.PC = 0;
        FHistory.Edited(FMachine, FCycles);
        // The run has not counted this RTN: if it made 41 steps, the report says 42.
        ++FLastRun.Steps;
        if (FTrace) (*FTrace)(FMachine, TTracePoint::After);
    }
    FLastRun.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FRunStart).count();
    // Cleared only after its figures are copied, and before EndCommand, so that CommandEnded finds
    // the session idle.
    FRun.reset();
    EndCommand();
}

bool TDebugSession::StepBack()
{
    if (Running()) return false;
    BeginCommand();
    // With nothing to undo, no command has taken place and CommandEnded is not called.
    if (!FHistory.StepBack(FMachine, FCycles)) return false;
    EndCommand();
    return true;
}
