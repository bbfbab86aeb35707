#include "uCliCommands.h"

#include "uCycles.h"
#include "uDisassembler.h"
#include "uRunControl.h"
#include "uFileIO.h"
#include "HexText.h"
#include "uRegisters.h"
#include "SourceReading.h"
#include "uSourceFile.h"
#include "uTrainer.h"
#include "uWorksheetSource.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr std::size_t kAddressSpace = 0x10000;

void Complain(std::ostream& err, const std::string& message) { err << "kelvane-cli: " << message << '\n'; }

bool IsSourceFile(const std::filesystem::path& path) { return UpperAscii(path.extension().string()) == ".ASM"; }

// A trainer on its own machine with the settings read as the window reads them, but never written.
struct TSession {
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    TTrainer Trainer;

    // model: given on the command line, it wins over the settings file's model and windows.
    TSession(const std::optional<std::filesystem::path>& settings, const TMachineModel* model, std::ostream& err)
        : Trainer(*Machine, settings.value_or(std::filesystem::path()))
    {
        Trainer.Initialize(TTrainer::SettingsWrite::Skip);
        if (model) Trainer.UseModel(*model);
        if (!Trainer.MachineNote.empty()) Complain(err, "note: " + Trainer.MachineNote);
        // The window's start location before the user types one.
        Trainer.SetLocateAddress(static_cast<std::uint16_t>(Trainer.Machine().RamStart + 0x100));
    }
};

// The source file read into the session's worksheet, every line assembled as typing would.
// Reports each problem as FILE:LINE: message and gives false when there was one.
bool LoadSourceFile(TSession& session, const std::filesystem::path& file, TSourceSyntax syntax,
                    std::optional<std::uint16_t> at, std::ostream& err, std::vector<TDialectListingLine>* listing = nullptr)
{
    const std::variant<TReadSource, std::string> read = ReadSourceIn(file, syntax);
    if (const auto* error = std::get_if<std::string>(&read)) {
        err << *error << '\n';
        return false;
    }
    const TReadSource& source = std::get<TReadSource>(read);
    for (const std::string& warning : source.Warnings) err << warning << '\n';
    if (listing) *listing = source.Listing;
    const TSourceText& text = source.Text;
    LoadSource(session.Trainer.Worksheet, text);
    const TOpenCheck check = CheckOpened(text, session.Trainer.Worksheet);
    for (const TSourceWarning& warning : check.Warnings)
        err << FormatSourceError(file.string(), {warning.Line, "warning: " + warning.Message}) << '\n';
    for (const TSourceError& error : check.Errors) err << FormatSourceError(file.string(), error) << '\n';
    if (!check.Errors.empty()) return false;
    // --at wins over the file's .ORG; the addresses follow the new start location.
    if (at) {
        session.Trainer.SetLocateAddress(*at);
        session.Trainer.Relocate();
    }

    bool ok = true;
    const TWorksheet& sheet = session.Trainer.Worksheet;
    for (int line = 0; line < sheet.LineCount(); ++line) {
        const TWorksheetLine& l = sheet.Lines[static_cast<std::size_t>(line)];
        if (l.MCode.find("??") == std::string::npos) continue;
        ok = false;
        // A label line says what is wrong with it (out of range, unknown label ...).
        const std::string what = l.Problem.empty() ? "cannot assemble '" + TrimText(l.OpCode + " " + l.Operand) + "'"
                                                   : l.Problem;
        err << FormatSourceError(file.string(), {SourceLineNumber(text, line), what}) << '\n';
    }
    return ok;
}

// After Store: whether memory kept every byte of the program. Export writes what memory kept and a run
// runs it, so a community program outside the writable windows would be other bytes than its
// assembler's.
bool ProgramKept(TSession& session, const std::filesystem::path& file, std::ostream& err)
{
    const std::vector<std::uint8_t> bytes = session.Trainer.Worksheet.ProgramBytes();
    const std::uint16_t at = session.Trainer.LocateAddress();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (ReadByte(session.Trainer.Machine(), static_cast<std::uint16_t>(at + i)) == bytes[i]) continue;
        err << file.string() << ": the program (" << IntToHex(at, 4) << "-"
            << IntToHex(static_cast<std::uint16_t>(at + bytes.size() - 1), 4)
            << ") lies outside the writable memory windows; --settings can give one that holds it\n";
        return false;
    }
    return true;
}

template <TRuleSet Rules>
TRunSummary RunWithRules(TSC61860& s, const TRunOptions& options, std::ostream* trace)
{
    TRunPlan plan;
    plan.Budget = options.MaxSteps;
    if (options.Until) {
        plan.Kind = TRunKind::RunTo;
        plan.Target = *options.Until;
    }
    TRun run(s, plan);
    const TBreakpointSet noBreakpoints;
    std::uint64_t cycles = 0;
    TStopReason reason;
    if (trace) {
        reason = run.Advance(s, noBreakpoints, options.MaxSteps, [&](TSC61860& m) {
            const std::string instruction = FormatTraceInstruction(m);
            cycles += StepCycles(m, Rules);
            Step<Rules>(m, 0);
            *trace << instruction << FormatRegisters(m);
        });
    } else {
        reason = run.Advance(s, noBreakpoints, options.MaxSteps, [&cycles](TSC61860& m) {
            cycles += StepCycles(m, Rules);
            Step<Rules>(m, 0);
        });
    }
    return {reason, run.Steps(), cycles};
}

}  // namespace

TRunSummary RunMachine(TSC61860& s, const TRunOptions& options, std::ostream* trace)
{
    return options.Rules == TRuleSet::Chip ? RunWithRules<TRuleSet::Chip>(s, options, trace)
                                           : RunWithRules<TRuleSet::Trainer>(s, options, trace);
}

std::string FormatRunSummary(const TSC61860& s, const TRunSummary& summary, std::uint32_t cyclesPerSecond)
{
    std::string reason;
    switch (summary.Reason) {
    case TStopReason::Returned: reason = "returned"; break;
    case TStopReason::Reached: reason = "until"; break;
    case TStopReason::Budget: reason = "budget"; break;
    default: reason = "stopped"; break;
    }
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", static_cast<double>(summary.Cycles) * 1000.0 / cyclesPerSecond);
    return "stop=" + reason + " pc=" + IntToHex(s.PC, 4) + " steps=" + std::to_string(summary.Steps) +
           " cycles=" + std::to_string(summary.Cycles) + " time_ms=" + time + "\n";
}

int RunCommand(const TCliCommand& command, std::ostream& out, std::ostream& err)
{
    if (const auto* assemble = std::get_if<TAsmOptions>(&command)) return RunAsmCommand(*assemble, out, err);
    if (const auto* run = std::get_if<TRunOptions>(&command)) return RunRunCommand(*run, out, err);
    if (std::holds_alternative<TModelsOptions>(command)) return RunModelsCommand(out);
    return RunDisasmCommand(std::get<TDisasmOptions>(command), out, err);
}

int RunAsmCommand(const TAsmOptions& options, std::ostream& out, std::ostream& err)
{
    try {
        TSession session(options.Settings, options.Model, err);
        std::vector<TDialectListingLine> listing;
        if (!LoadSourceFile(session, options.Source, options.Syntax, std::nullopt, err, &listing)) return kExitInputError;
        // A community source's listing: every line of it beside its address and bytes.
        for (const TDialectListingLine& l : listing) {
            std::string row = l.Address ? IntToHex(*l.Address, 4) : std::string(4, ' ');
            row.append("  ");
            for (std::size_t k = 0; k < l.Bytes.size(); ++k) row.append(k ? " " : "").append(IntToHex(l.Bytes[k], 2));
            row.resize(std::max<std::size_t>(row.size() + 1, 24), ' ');
            out << row << l.Text << '\n';
        }
        // The listing: address, M code and the line as the source file writes it.
        const TWorksheet& sheet = session.Trainer.Worksheet;
        TSourceText one;  // one line at a time: a copy of every line would double what a large file costs
        one.Lines.resize(1);
        for (int line = 0; line < sheet.LineCount() && options.Syntax == TSourceSyntax::Kelvane; ++line) {
            const TWorksheetLine& l = sheet.Lines[static_cast<std::size_t>(line)];
            std::string row = l.Address.empty() ? std::string(4, ' ') : l.Address;
            row.append("  ").append(l.MCode);
            row.resize(std::max<std::size_t>(row.size() + 1, 24), ' ');
            one.Lines[0] = {l.Label, l.OpCode, l.Operand, l.Description};
            std::string text = WriteSource(one);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            out << row << text << '\n';
        }
        if (!options.Output) return kExitOk;
        const TStoreResult stored = session.Trainer.Store();
        if (!stored.Stored()) return kExitInputError;
        if (options.Syntax != TSourceSyntax::Kelvane && !ProgramKept(session, options.Source, err)) return kExitInputError;
        session.Trainer.ExportTo(*options.Output);
    } catch (const std::exception& e) {
        Complain(err, e.what());
        return kExitInputError;
    }
    return kExitOk;
}

int RunRunCommand(const TRunOptions& options, std::ostream& out, std::ostream& err)
{
    try {
        TSession session(options.Settings, options.Model, err);
        TSC61860& m = session.Trainer.Machine();
        if (options.Syntax || IsSourceFile(options.Program)) {
            if (!LoadSourceFile(session, options.Program, options.Syntax.value_or(TSourceSyntax::Kelvane), options.At, err))
                return kExitInputError;
            if (!session.Trainer.Store().Stored()) return kExitInputError;
            if (options.Syntax && *options.Syntax != TSourceSyntax::Kelvane && !ProgramKept(session, options.Program, err))
                return kExitInputError;
        } else {
            const std::uint16_t at = options.At.value_or(session.Trainer.LocateAddress());
            session.Trainer.LoadMemoryImage(options.Program, at);
            m.PC = at;
        }
        if (options.PC) m.PC = *options.PC;
        for (const TRegisterAssignment& set : options.Sets) RegisterFields[set.Register].Write(m, set.Value);
        for (const TPoke& poke : options.Pokes) {
            for (std::size_t k = 0; k < poke.Bytes.size(); ++k) {
                const auto address = static_cast<std::uint16_t>(poke.Address + k);
                WriteByte(m, address, poke.Bytes[k]);
                if (ReadByte(m, address) != poke.Bytes[k])
                    Complain(err, "warning: " + IntToHex(address, 4) + " lies outside the writable windows; the poke is dropped");
            }
        }
        const TRunSummary summary = RunMachine(m, options, options.Trace ? &out : nullptr);
        const TMachineModel& model = session.Trainer.Model();
        out << FormatRunSummary(m, summary, model.CyclesPerSecond);
        for (const TDumpRequest& dump : options.Dumps) out << FormatDump(m, dump, model);
        if (options.LcdPng) WriteLcdPng(model, m, *options.LcdPng);
        return summary.Reason == TStopReason::Budget ? kExitBudget : kExitOk;
    } catch (const std::exception& e) {
        Complain(err, e.what());
        return kExitInputError;
    }
}

int RunModelsCommand(std::ostream& out)
{
    const auto range = [](const TMemoryRange& r) { return IntToHex(r.Start, 4) + "-" + IntToHex(r.End, 4); };
    for (const TMachineModel& model : MachineModels()) {
        std::string rom;
        for (const TMemoryRange& r : model.Rom) rom += (rom.empty() ? "" : ",") + range(r);
        std::string line = model.Name;
        line.resize(10, ' ');
        char clock[16];
        std::snprintf(clock, sizeof clock, "%u", static_cast<unsigned>(model.CyclesPerSecond / 1000));
        out << line << "RAM " << range(model.Ram) << "  display RAM " << range(model.DisplayRam) << "  ROM " << rom
            << "  clock " << clock << " kHz  LCD " << model.Lcd.Columns << "x" << model.Lcd.Rows() << "\n";
    }
    return kExitOk;
}

int RunDisasmCommand(const TDisasmOptions& options, std::ostream& out, std::ostream& err)
{
    std::string bytes;
    const std::size_t limit = options.Length ? std::min<std::uint64_t>(*options.Length, kAddressSpace) : kAddressSpace;
    bool truncated = false;
    try {
        bytes = ReadFileBounded(options.Image, limit, &truncated);
    } catch (const std::exception& e) {
        err << "kelvane-cli: " << e.what() << '\n';
        return kExitInputError;
    }
    if (truncated && !options.Length) {
        err << "kelvane-cli: " << options.Image.string() << ": larger than the 64 KB address space; give --length\n";
        return kExitInputError;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    TSourceText text;
    text.Org = options.At;
    text.Lines = Disassemble(std::span<const std::uint8_t>(data, bytes.size()), options.At);
    out << WriteSource(text);
    return kExitOk;
}
