// The trainer's debugger commands: rule set and budget, breakpoints, runs, Step back and the cells the
// last command changed. The debugger session carries them out; this adds what the worksheet knows.
#include "uTrainer.h"

#include "uRegisters.h"

#include <algorithm>
#include <cstring>

namespace {

// The settings file with one key changed; the rest of it stays as the user wrote it.
template <class F>
void UpdateSettingsFile(const std::filesystem::path& file, F&& change)
{
    // The file is read again at each change rather than kept in memory, so keys edited on disk in
    // the meantime are carried over.
    TIniFile ini = ReadIniFile(file);
    change(ini);
    SaveIniFile(ini, file);
}

}  // namespace

// Registers is a plain row of flags without the any() of the two memory sets, hence the search.
bool TMachineChanges::Any() const
{
    return InternalRAM.any() || Memory.any() || std::find(Registers.begin(), Registers.end(), true) != Registers.end();
}

// Compares values, not writes: a cell written with the value it already held does not count as
// changed.
TMachineChanges CompareMachines(const TSC61860& before, const TSC61860& after)
{
    TMachineChanges c;
    // Flag i belongs to RegisterFields[i], so whoever reads the flags must use that table's order.
    for (std::size_t i = 0; i < RegisterFields.size(); ++i)
        c.Registers[i] = RegisterFields[i].Read(before) != RegisterFields[i].Read(after);
    for (std::size_t i = 0; i < before.IRAM.size(); ++i) c.InternalRAM[i] = before.IRAM[i] != after.IRAM[i];
    // Memory in blocks first: a step changes a few bytes of the 64 KB, and each command compares them.
    constexpr std::size_t kBlock = 64;
    // Each memcmp below reads a full block; a size that is not a multiple of 64 would make the
    // last one run past the end of Mem.
    static_assert(sizeof before.Mem % kBlock == 0);
    for (std::size_t block = 0; block < before.Mem.size(); block += kBlock) {
        if (std::memcmp(&before.Mem[block], &after.Mem[block], kBlock) == 0) continue;
        // Only a block that differs is searched byte by byte. A change at 1234 hex falls in the
        // block from 1200 to 123F, so 64 bytes are looked at for it.
        for (std::size_t a = block; a < block + kBlock; ++a)
            if (before.Mem[a] != after.Mem[a]) c.Memory[a] = true;
    }
    return c;
}

// The debugger is asked first because it refuses while a run goes on. Debug.Rules and the file
// then stay as they were, and all three keep agreeing.
void TTrainer::SetRules(TRuleSet rules, SettingsWrite write)
{
    if (!FDebugger.SetRules(rules)) return;
    Debug.Rules = rules;
    if (write == SettingsWrite::Back)
        UpdateSettingsFile(SettingsFile, [rules](TIniFile& ini) { WriteRules(ini, rules); });
}

// The budget is only noted here; BeginRun and RunToEnd hand it to the debugger, so it applies from
// the next run on. A budget of 0 is ignored.
void TTrainer::SetInstructionBudget(std::uint64_t budget)
{
    if (Running() || budget == 0) return;
    Debug.InstructionBudget = budget;
    UpdateSettingsFile(SettingsFile, [budget](TIniFile& ini) { WriteInstructionBudget(ini, budget); });
}

// What counts as on is what HasBreakpoint shows, so a line showing only an enabled address
// breakpoint is switched off by the first toggle, not given a mark of its own.
void TTrainer::ToggleBreakpoint(int line)
{
    if (line < 0 || line >= Worksheet.LineCount()) return;
    TWorksheetLine& l = Worksheet.Lines[static_cast<std::size_t>(line)];
    if (HasBreakpoint(line)) {
        // Off means off: also the address breakpoints that showed on this line.
        l.Breakpoint = false;
        if (const std::optional<std::uint16_t> address = Worksheet.LineAddress(line)) {
            // The list is edited as a copy and handed back whole. Disabled entries at the same
            // address go too.
            std::vector<TAddressBreakpoint> list = AddressBreakpoints();
            std::erase_if(list, [&](const TAddressBreakpoint& b) { return b.Address == *address; });
            // This replaces the stored list but not the set a current run checks. The
            // SetRunLineBreakpoints call at the end rebuilds that set from both kinds, so it has
            // to come after this.
            FDebugger.SetAddressBreakpoints(std::move(list));
        }
    } else {
        l.Breakpoint = true;
    }
    // A breakpoint set during a run counts from the next instruction on.
    FDebugger.SetRunLineBreakpoints(RunRequest(TRunKind::Run, 0).LineBreakpoints);
}

// A disabled address breakpoint does not count, so toggling its line adds a line breakpoint and
// leaves the disabled one in place.
bool TTrainer::HasBreakpoint(int line) const
{
    if (line < 0 || line >= Worksheet.LineCount()) return false;
    if (Worksheet.Lines[static_cast<std::size_t>(line)].Breakpoint) return true;
    const std::vector<TAddressBreakpoint>& list = AddressBreakpoints();
    if (list.empty()) return false;
    const std::optional<std::uint16_t> address = Worksheet.LineAddress(line);
    return address && std::any_of(list.begin(), list.end(), [&](const TAddressBreakpoint& b) {
               return b.Enabled && b.Address == *address;
           });
}

std::vector<TBreakpointEntry> TTrainer::Breakpoints() const
{
    std::vector<TBreakpointEntry> list;
    for (int line = 0; line < Worksheet.LineCount(); ++line) {
        if (!Worksheet.Lines[static_cast<std::size_t>(line)].Breakpoint) continue;
        const std::optional<std::uint16_t> address = Worksheet.LineAddress(line);
        // A marked line without an address is listed as 0000. OnLine tells SetBreakpoints to go by
        // the line number, so that address is not used when the list comes back.
        list.push_back({address.value_or(0), true, line, true});
    }
    for (const TAddressBreakpoint& b : AddressBreakpoints()) {
        TBreakpointEntry entry = BreakpointEntryFor(b.Address);
        entry.Enabled = b.Enabled;
        list.push_back(entry);
    }
    return list;
}

// Replaces both kinds of breakpoint with the list, in the form Breakpoints() gives. A line mark
// has no disabled state, so a disabled address entry stays in the address list even when a line
// lies there.
void TTrainer::SetBreakpoints(const std::vector<TBreakpointEntry>& list)
{
    if (Running()) return;
    for (TWorksheetLine& l : Worksheet.Lines) l.Breakpoint = false;
    std::vector<TAddressBreakpoint> addresses;
    for (const TBreakpointEntry& e : list) {
        const bool onLine = e.Line && *e.Line >= 0 && *e.Line < Worksheet.LineCount();
        // An enabled address of a line is that line's breakpoint, so that it moves with the line.
        if (onLine && (e.OnLine || (e.Enabled && Worksheet.LineAddress(*e.Line) == e.Address))) {
            Worksheet.Lines[static_cast<std::size_t>(*e.Line)].Breakpoint = true;
            continue;
        }
        if (e.OnLine) continue;  // its line is gone
        // The first entry for an address wins; a later one is dropped even if its Enabled differs.
        if (std::none_of(addresses.begin(), addresses.end(), [&](const TAddressBreakpoint& b) { return b.Address == e.Address; }))
            addresses.push_back({e.Address, e.Enabled});
    }
    FDebugger.SetAddressBreakpoints(std::move(addresses));
}

void TTrainer::SetAddressBreakpoints(std::vector<TAddressBreakpoint> list) { FDebugger.SetAddressBreakpoints(std::move(list)); }

// The addresses at which a run begun now would stop, merged the same way as the session does it.
TBreakpointSet TTrainer::BreakpointAddresses() const
{
    TBreakpointSet set = RunRequest(TRunKind::Run, 0).LineBreakpoints;
    for (const TAddressBreakpoint& b : AddressBreakpoints())
        if (b.Enabled) set.Add(b.Address);
    return set;
}

TProgramRange TTrainer::ProgramRange() const
{
    const std::uint16_t start = Worksheet.LocateAddress;
    // End is exclusive and computed in 32 bits: 16 bytes from FFF0 end at 10000 hex, which 16 bits
    // would turn into 0.
    return {start, start + static_cast<std::uint32_t>(Worksheet.ProgramBytes().size())};
}

// Line addresses are worked out at the time of the call, so a request reflects the worksheet as it
// is now. Other methods also call this just for LineBreakpoints, with a kind and target that do
// not matter there.
TRunRequest TTrainer::RunRequest(TRunKind kind, std::uint16_t target) const
{
    TRunRequest request;
    request.Kind = kind;
    request.Target = target;
    request.Start = Worksheet.LocateAddress;
    for (int line = 0; line < Worksheet.LineCount(); ++line) {
        if (!Worksheet.Lines[static_cast<std::size_t>(line)].Breakpoint) continue;
        // A marked line that yields no address adds nothing to the set, though its mark stays.
        if (const std::optional<std::uint16_t> address = Worksheet.LineAddress(line)) request.LineBreakpoints.Add(*address);
    }
    // A program that has bytes: a RTN in it that leaves it ends the run.
    const TProgramRange program = ProgramRange();
    if (program.End > program.Start) request.Program = program;
    return request;
}

bool TTrainer::BeginRun(TRunKind kind, std::uint16_t target)
{
    FDebugger.Budget = Debug.InstructionBudget;
    return FDebugger.BeginRun(RunRequest(kind, target));
}

TStopReason TTrainer::ContinueRun(std::uint64_t maxSteps) { return RunEnded(FDebugger.ContinueRun(maxSteps)); }

TStopReason TTrainer::ContinueRunFor(std::chrono::microseconds slice) { return RunEnded(FDebugger.ContinueRunFor(slice)); }

void TTrainer::StopRun()
{
    if (!Running()) return;
    FDebugger.StopRun();
    // The session's StopRun returns nothing, so the reason comes from its report; the call is made
    // for the status text.
    RunEnded(LastRun().Reason);
}

TStopReason TTrainer::RunToEnd(TRunKind kind, std::uint16_t target, const TTraceFn& trace)
{
    return RunToEnd(RunRequest(kind, target), trace);
}

TStopReason TTrainer::RunToEnd(const TRunRequest& request, const TTraceFn& trace)
{
    FDebugger.Budget = Debug.InstructionBudget;
    return RunEnded(FDebugger.RunToEnd(request, trace));
}

// Each way of ending a run passes through here. None means that the slice ended or the run was
// refused, and the status text then stays as it was.
TStopReason TTrainer::RunEnded(TStopReason reason)
{
    if (reason != TStopReason::None && !Running()) FStatusText = FormatRunReport(LastRun());
    return reason;
}

std::optional<std::uint16_t> TTrainer::RunToLineTarget(int line)
{
    const std::optional<std::uint16_t> address = Worksheet.LineAddress(line);
    if (!address) FStatusText = "The current line has no address to run to";
    return address;
}

std::string TTrainer::BreakpointText(const TBreakpointEntry& entry) const
{
    std::string text = IntToHex(entry.Address, 4) + "  ";
    if (!entry.Line || *entry.Line < 0 || *entry.Line >= Worksheet.LineCount())
        return text + (entry.OnLine ? "its line is gone" : "no line at this address");
    const TWorksheetLine& l = Worksheet.Lines[static_cast<std::size_t>(*entry.Line)];
    text += "line " + std::to_string(*entry.Line + 1);
    const std::string code = TrimText(l.OpCode + " " + l.Operand);
    if (!l.Label.empty()) text += ": " + l.Label + (l.Label.back() == ':' ? "" : ":");
    if (!code.empty()) text += (l.Label.empty() ? ": " : " ") + code;
    return text;
}

// If several lines have the address, the topmost is taken. A line without an address matches
// nothing, not even 0000, since an empty optional never equals a value.
TBreakpointEntry TTrainer::BreakpointEntryFor(std::uint16_t address) const
{
    TBreakpointEntry entry{address, true, std::nullopt, false};
    for (int line = 0; line < Worksheet.LineCount(); ++line)
        if (Worksheet.LineAddress(line) == address) {
            entry.Line = line;
            break;
        }
    return entry;
}

void TTrainer::AnnounceModel()
{
    FStatusText = "Machine: " + Model().Name + ", RAM " + IntToHex(FMachine.RamStart, 4) + "-" + IntToHex(FMachine.RamEnd, 4);
}

std::string TTrainer::StatusText() const
{
    // The live count hides FStatusText during a run without overwriting it.
    if (Running()) return "Running: " + std::to_string(RunSteps()) + " instructions";
    return FStatusText;
}

void TTrainer::ExplainInvalidLine(int line) { FStatusText = Worksheet.InvalidLineText(line); }

std::optional<int> TTrainer::FindInvalidLine(int current, bool forward)
{
    const std::optional<int> line = Worksheet.NextInvalidLine(current, forward);
    if (!line) FStatusText = "Every line assembles";
    return line;
}

bool TTrainer::StepBack()
{
    // Checked here although the session refuses as well, because its false would otherwise be
    // reported as an empty history.
    if (Running()) return false;
    const bool back = FDebugger.StepBack();
    FStatusText = back ? "Stepped back" : "Nothing left to step back";
    return back;
}

// Returns the addresses that did not take their byte, found by reading each one back after the
// write. The whole block is one edit, so one Step back undoes it.
std::vector<std::uint16_t> TTrainer::Poke(std::uint16_t address, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint16_t> dropped;
    FDebugger.Edit([&](TSC61860& m) {
        bool changed = false;
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            // The address wraps at 64 KB: two bytes poked at FFFF go to FFFF and 0000.
            const auto a = static_cast<std::uint16_t>(address + k);
            const std::uint8_t old = ReadByte(m, a);
            WriteByte(m, a, bytes[k]);
            if (ReadByte(m, a) != bytes[k]) dropped.push_back(a);
            changed = changed || ReadByte(m, a) != old;
        }
        // False when every byte reads as it did before its write, and Edit then records nothing to
        // undo.
        return changed;
    });
    return dropped;
}
