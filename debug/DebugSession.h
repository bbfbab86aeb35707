// The debugger session: the one owner of changes to the machine. It holds the execution history, the
// run in progress, the cycle count, the rule set and the breakpoints by address. Every change goes
// through it (a command, an edit of a view, an image load, a reset), so each is recorded for Step
// back, and each is refused while a run goes on. The window and the command-line tool both call it.
#pragma once

#include "MachineHistory.h"
#include "uCycles.h"
#include "uRunControl.h"
#include "uSC61860.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A breakpoint set by address rather than on a worksheet line.
struct TAddressBreakpoint {
    std::uint16_t Address = 0;
    bool Enabled = true;
    bool operator==(const TAddressBreakpoint&) const = default;
};

// How the last run ended, for the status bar and the command line.
struct TRunReport {
    TRunKind Kind = TRunKind::Run;
    TStopReason Reason = TStopReason::None;
    std::uint64_t Steps = 0;
    double Seconds = 0;              // wall-clock time from its start to its end
    std::uint64_t Budget = 0;        // the instruction budget it ran under
    std::uint16_t LeftFrom = 0;      // Left: the RTN that left the program
    std::uint16_t LeftTo = 0;        // Left: where it went
};

// "Breakpoint: 3 instructions in 12 µs", with the budget named when it ran out.
std::string FormatRunReport(const TRunReport& report);
// 12 µs, 3.4 ms or 1.25 s, whichever reads best.
std::string FormatDuration(double seconds);

// What a run is asked to do besides its kind.
struct TRunRequest {
    TRunKind Kind = TRunKind::Run;
    std::uint16_t Target = 0;              // RunTo
    std::uint16_t Start = 0;               // the program's start: a PC of 0000 moves there first
    TBreakpointSet LineBreakpoints;        // the worksheet's; the session adds its enabled addresses
    std::optional<TProgramRange> Program;  // where the program's bytes lie
};

// Whether a replacement of the machine starts the cycle count again.
enum class TCycleCount : std::uint8_t { Keep, Restart };

// Points of a traced run: before an instruction runs, and after.
enum class TTracePoint : std::uint8_t { Before, After };
using TTraceFn = std::function<void(const TSC61860& m, TTracePoint point)>;

class TDebugSession {
public:
    explicit TDebugSession(TSC61860& machine, std::size_t historyBudget = TMachineHistory::DefaultBudget);

    const TSC61860& Machine() const { return FMachine; }

    // Called at the end of every step, run and Step back, with the state from before it.
    std::function<void(const TSC61860& before, const TSC61860& after)> CommandEnded;

    // Both refused (false) while a run goes on.
    bool SetRules(TRuleSet rules);
    TRuleSet Rules() const { return FRules; }
    std::uint64_t Cycles() const { return FCycles; }
    double CycleSeconds() const { return static_cast<double>(FCycles) * kCycleSeconds; }

    // An edit by the user: change(machine) returns whether it changed anything, which makes one
    // undoable change. Refused (false, change not called) while a run goes on.
    template <class F>
    bool Edit(F&& change);

    // The machine replaced as a whole (a reset, an image loaded, a program stored): the history starts
    // again from the state reached, also when change throws, which is passed on. Refused while a run goes on.
    template <class F>
    bool Replace(F&& change, TCycleCount cycles);

    // One instruction; a PC of 0000 first moves to start. Refused while a run goes on.
    bool Execute(std::uint16_t start);

    // A run in slices: BeginRun notes the state, ContinueRun advances it until it stops (the reason)
    // or the slice ends (None), StopRun ends it. A run that begins at the program's start enters the
    // program from outside: its top-level RTN ends it and leaves R as it was.
    bool BeginRun(const TRunRequest& request);
    TStopReason ContinueRun(std::uint64_t maxSteps);
    TStopReason ContinueRunFor(std::chrono::microseconds slice);
    void StopRun();
    // A whole run at once; with trace, a call before and after every instruction.
    TStopReason RunToEnd(const TRunRequest& request, const TTraceFn& trace = {});
    bool Running() const { return FRun.has_value(); }
    std::uint64_t RunSteps() const { return FRun ? FRun->Steps() : FLastRun.Steps; }
    const TRunReport& LastRun() const { return FLastRun; }
    std::uint64_t Budget = kDefaultRunBudget;

    // Off for a caller that never steps back (the command-line tool): nothing is recorded from the next
    // replacement of the machine on.
    bool KeepHistory = true;
    // Undoes the last step or edit; false when nothing is left to undo or a run goes on.
    bool StepBack();
    std::uint64_t HistoryDepth() const { return FHistory.Depth(); }

    // Breakpoints by address; those set on lines come with each run request.
    const std::vector<TAddressBreakpoint>& AddressBreakpoints() const { return FAddressBreakpoints; }
    void SetAddressBreakpoints(std::vector<TAddressBreakpoint> list);
    // The line breakpoints changed during a run: they count from the next instruction on.
    void SetRunLineBreakpoints(const TBreakpointSet& lines);

private:
    void Restart();
    void BeginCommand() { *FBefore = FMachine; }
    void EndCommand();
    bool StartAtLocation(std::uint16_t start);
    void FinishRun(TStopReason reason);
    TBreakpointSet RunBreakpoints(const TBreakpointSet& lines) const;
    template <TRuleSet R, bool Traced>
    TStopReason Advance(std::uint64_t maxSteps);

    TSC61860& FMachine;
    TRuleSet FRules = TRuleSet::Trainer;
    std::uint64_t FCycles = 0;
    TMachineHistory FHistory;
    std::unique_ptr<TSC61860> FBefore = std::make_unique<TSC61860>();
    std::optional<TRun> FRun;
    TBreakpointSet FRunBreakpoints;
    std::chrono::steady_clock::time_point FRunStart;
    TRunReport FLastRun;
    const TTraceFn* FTrace = nullptr;
    std::vector<TAddressBreakpoint> FAddressBreakpoints;
    // R where the program was entered from outside, when a command began at its start.
    std::optional<std::uint8_t> FOuterR;
};

template <class F>
bool TDebugSession::Edit(F&& change)
{
    if (Running()) return false;
    const std::uint8_t r = FMachine.R;
    if (!change(FMachine)) return true;
    // R set by hand ends what the session knew of the program's outer level.
    if (FMachine.R != r) FOuterR.reset();
    FHistory.Edited(FMachine, FCycles);
    return true;
}

template <class F>
bool TDebugSession::Replace(F&& change, TCycleCount cycles)
{
    if (Running()) return false;
    // Whatever part of the change was done stays, and the history starts from it.
    struct TRestartAfter {
        TDebugSession& s;
        TCycleCount cycles;
        ~TRestartAfter()
        {
            if (cycles == TCycleCount::Restart) s.FCycles = 0;
            s.FOuterR.reset();
            s.Restart();
        }
    } restart{*this, cycles};
    change(FMachine);
    return true;
}
