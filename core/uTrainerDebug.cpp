// The trainer's debugger commands: rule set and budget, cycles, breakpoints, runs, Step back and the
// cells the last command changed.
#include "uTrainer.h"

#include "uRegisters.h"

#include <algorithm>
#include <cstring>

namespace {

// The history replays steps through this, with the rule set as its context.
std::uint32_t StepWithRules(TSC61860& s, std::uintptr_t rules)
{
    const auto r = static_cast<TRuleSet>(rules);
    const std::uint32_t cycles = StepCycles(s, r);
    Step(s, 0, r);
    return cycles;
}

TStepper StepperFor(TRuleSet rules) { return {StepWithRules, static_cast<std::uintptr_t>(rules)}; }

// The settings file with one key changed; the rest of it stays as the user wrote it.
template <class F>
void UpdateSettingsFile(const std::filesystem::path& file, F&& change)
{
    TIniFile ini = ReadIniFile(file);
    change(ini);
    SaveIniFile(ini, file);
}

// Steps between two looks at the clock in a timed slice: well under a millisecond of work.
constexpr std::uint64_t kClockCheckSteps = 4096;

}  // namespace

bool TMachineChanges::Any() const
{
    return InternalRAM.any() || Memory.any() || std::find(Registers.begin(), Registers.end(), true) != Registers.end();
}

TMachineChanges CompareMachines(const TSC61860& before, const TSC61860& after)
{
    TMachineChanges c;
    for (std::size_t i = 0; i < RegisterFields.size(); ++i)
        c.Registers[i] = RegisterFields[i].Read(before) != RegisterFields[i].Read(after);
    for (std::size_t i = 0; i < before.IRAM.size(); ++i) c.InternalRAM[i] = before.IRAM[i] != after.IRAM[i];
    // Memory in blocks first: a step changes a few bytes of the 64 KB, and each command compares them.
    constexpr std::size_t kBlock = 64;
    static_assert(sizeof before.Mem % kBlock == 0);
    for (std::size_t block = 0; block < before.Mem.size(); block += kBlock) {
        if (std::memcmp(&before.Mem[block], &after.Mem[block], kBlock) == 0) continue;
        for (std::size_t a = block; a < block + kBlock; ++a)
            if (before.Mem[a] != after.Mem[a]) c.Memory[a] = true;
    }
    return c;
}

void TTrainer::RestartHistory()
{
    FHistory.Restart(FMachine, FCycles, StepperFor(Debug.Rules));
    FChanges = {};
}

void TTrainer::Edited() { FHistory.Edited(FMachine, FCycles); }

void TTrainer::StartAtLocation()
{
    // The jump to the start location is an edit of its own, so that the history replays exactly.
    if (FMachine.PC != 0 || Worksheet.LocateAddress == 0) return;
    FMachine.PC = Worksheet.LocateAddress;
    Edited();
}

void TTrainer::BeginCommand() { *FBefore = FMachine; }

void TTrainer::EndCommand() { FChanges = CompareMachines(*FBefore, FMachine); }

void TTrainer::SetRules(TRuleSet rules)
{
    if (Running()) return;
    Debug.Rules = rules;
    FHistory.SwitchStepper(FMachine, FCycles, StepperFor(rules));
    UpdateSettingsFile(SettingsFile, [rules](TIniFile& ini) { WriteRules(ini, rules); });
}

void TTrainer::SetInstructionBudget(std::uint64_t budget)
{
    if (Running() || budget == 0) return;
    Debug.InstructionBudget = budget;
    UpdateSettingsFile(SettingsFile, [budget](TIniFile& ini) { WriteInstructionBudget(ini, budget); });
}

void TTrainer::ToggleBreakpoint(int line)
{
    if (line < 0 || line >= Worksheet.LineCount()) return;
    Worksheet.Lines[line].Breakpoint = !Worksheet.Lines[line].Breakpoint;
    // A breakpoint set during a run counts from the next instruction on.
    if (Running()) FRunBreakpoints = BreakpointAddresses();
}

bool TTrainer::HasBreakpoint(int line) const
{
    return line >= 0 && line < Worksheet.LineCount() && Worksheet.Lines[line].Breakpoint;
}

TBreakpointSet TTrainer::BreakpointAddresses() const
{
    TBreakpointSet set;
    for (int line = 0; line < Worksheet.LineCount(); ++line) {
        if (!Worksheet.Lines[line].Breakpoint) continue;
        if (const std::optional<std::uint16_t> address = Worksheet.LineAddress(line)) set.Add(*address);
    }
    for (const TAddressBreakpoint& b : AddressBreakpoints)
        if (b.Enabled) set.Add(b.Address);
    return set;
}

bool TTrainer::BeginRun(TRunKind kind, std::uint16_t target)
{
    if (Running()) return false;
    BeginCommand();
    StartAtLocation();
    FRunBreakpoints = BreakpointAddresses();
    TRunPlan plan;
    plan.Kind = kind;
    plan.Target = target;
    plan.Budget = Debug.InstructionBudget;
    FRun.emplace(FMachine, plan);
    FRunStart = std::chrono::steady_clock::now();
    FLastRun = {};
    return true;
}

template <TRuleSet R>
TStopReason TTrainer::Advance(std::uint64_t maxSteps)
{
    // The history hears of the steps in chunks that end where its next checkpoint falls, and the
    // cycles add up in a local, so that the loop keeps both in registers.
    TStopReason reason = TStopReason::None;
    while (reason == TStopReason::None && maxSteps != 0) {
        const std::uint64_t chunk = std::min(maxSteps, FHistory.StepsBeforeCheckpoint());
        const std::uint64_t before = FRun->Steps();
        std::uint64_t cycles = FCycles;
        reason = FRun->Advance(FMachine, FRunBreakpoints, chunk, [&cycles](TSC61860& m) {
            cycles += StepCycles(m, R);
            Step<R>(m, 0);
        });
        FCycles = cycles;
        const std::uint64_t ran = FRun->Steps() - before;
        FHistory.Stepped(FMachine, ran, FCycles);
        maxSteps -= ran;
        if (ran < chunk) break;
    }
    return reason;
}

TStopReason TTrainer::ContinueRun(std::uint64_t maxSteps)
{
    if (!Running()) return FLastRun.Reason;
    const TStopReason reason =
        Debug.Rules == TRuleSet::Chip ? Advance<TRuleSet::Chip>(maxSteps) : Advance<TRuleSet::Trainer>(maxSteps);
    if (reason != TStopReason::None) FinishRun(reason);
    return reason;
}

TStopReason TTrainer::ContinueRunFor(std::chrono::microseconds slice)
{
    const auto end = std::chrono::steady_clock::now() + slice;
    TStopReason reason = TStopReason::None;
    do {
        reason = ContinueRun(kClockCheckSteps);
    } while (reason == TStopReason::None && std::chrono::steady_clock::now() < end);
    return reason;
}

void TTrainer::StopRun()
{
    if (Running()) FinishRun(FRun->Stop());
}

TStopReason TTrainer::RunToEnd(TRunKind kind, std::uint16_t target)
{
    if (!BeginRun(kind, target)) return TStopReason::None;
    TStopReason reason = TStopReason::None;
    while (reason == TStopReason::None) reason = ContinueRun(kClockCheckSteps * 16);
    return reason;
}

void TTrainer::FinishRun(TStopReason reason)
{
    FLastRun.Reason = reason;
    FLastRun.Steps = FRun->Steps();
    FLastRun.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FRunStart).count();
    FRun.reset();
    Worksheet.ShowPCMarker(FMachine.PC);
    EndCommand();
}

bool TTrainer::StepBack()
{
    if (Running()) return false;
    BeginCommand();
    if (!FHistory.StepBack(FMachine, FCycles)) return false;
    Worksheet.ShowPCMarker(FMachine.PC);
    EndCommand();
    return true;
}
