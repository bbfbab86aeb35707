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
#include <stdexcept>
#include <system_error>
#include <ostream>
#include <string>

namespace {

constexpr std::size_t kAddressSpace = 0x10000;

void Complain(std::ostream& err, const std::string& message) { err << "kelvane-cli: " << PlainMessage(message) << '\n'; }

std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A trainer on its own machine with the settings read as the window reads them, but never written.
// A settings file that is named must exist.
struct TSession {
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    TTrainer Trainer;

    // model: given on the command line, it wins over the settings file's model and windows.
    TSession(const std::optional<std::filesystem::path>& settings, const TMachineModel* model, std::ostream& err)
        : Trainer(*Machine, settings.value_or(std::filesystem::path()))
    {
        // The tool never steps back.
        Trainer.KeepHistory(false);
        if (settings && !std::filesystem::exists(*settings))
            throw std::runtime_error(PathText(*settings) + ": no such settings file");
        Trainer.Initialize(TTrainer::SettingsWrite::Skip);
        // What the settings or the ROM image gave that was done without: said once, then on.
        for (const std::string& notice : Trainer.Notices) Complain(err, "warning: " + notice);
        if (model) Trainer.UseModel(*model);
        if (!Trainer.MachineNote.empty()) Complain(err, "note: " + Trainer.MachineNote);
        // The window's start location before the user types one.
        Trainer.SetLocateAddress(static_cast<std::uint16_t>(Trainer.Machine().RamStart + 0x100));
    }
};

// Why a line shows "??": the assembler's reason where it gave one.
std::string LineProblem(const TWorksheetLine& l)
{
    if (!l.Problem.empty()) return l.Problem;
    if (l.RowOpcode < 0) return "unknown mnemonic '" + TrimText(l.OpCode) + "'";
    return "the operand '" + TrimText(l.Operand) + "' does not fit " + TrimText(l.OpCode);
}

// The source file read into the session's worksheet, every line assembled as typing would.
// Reports each problem as FILE:LINE: message and gives false when there was one.
bool LoadSourceFile(TSession& session, const std::filesystem::path& file, TSourceSyntax syntax,
                    std::optional<std::uint16_t> at, std::ostream& err, std::vector<TDialectListingLine>* listing = nullptr)
{
    const std::variant<TReadSource, std::string> read = ReadSourceIn(file, syntax);
    if (const auto* error = std::get_if<std::string>(&read)) {
        Complain(err, *error);
        return false;
    }
    const TReadSource& source = std::get<TReadSource>(read);
    for (const std::string& warning : source.Warnings) Complain(err, warning);
    if (listing) *listing = source.Listing;
    const TSourceText& text = source.Text;
    LoadSource(session.Trainer.Worksheet, text);
    // Kelvane's own text lines are the worksheet's; a dialect reader checks and numbers its own.
    if (syntax == TSourceSyntax::Kelvane) {
        const TOpenCheck check = CheckOpened(text, session.Trainer.Worksheet);
        for (const TSourceWarning& warning : check.Warnings)
            Complain(err, FormatSourceError(PathText(file), {warning.Line, "warning: " + warning.Message}));
        for (const TSourceError& error : check.Errors) Complain(err, FormatSourceError(PathText(file), error));
        if (!check.Errors.empty()) return false;
    }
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
        Complain(err, FormatSourceError(PathText(file), {SourceLineNumber(text, line), LineProblem(l)}));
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
        Complain(err, PathText(file) + ": the program (" + IntToHex(at, 4) + "-" +
                          IntToHex(static_cast<std::uint16_t>(at + bytes.size() - 1), 4) +
                          ") lies outside the writable memory windows; --settings can give one that holds it");
        return false;
    }
    return true;
}

// The same file, whatever the names say: both exist and are one, or both name the same place.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ec);
    if (ec) return false;
    const std::filesystem::path cb = std::filesystem::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

std::string ReasonWord(TStopReason reason)
{
    switch (reason) {
    case TStopReason::Returned: return "returned";
    case TStopReason::Reached: return "until";
    case TStopReason::Budget: return "budget";
    case TStopReason::Left: return "left";
    case TStopReason::Breakpoint: return "breakpoint";
    default: return "stopped";
    }
}

}  // namespace

std::string PlainMessage(const std::string& text)
{
    // "filesystem error: WHAT: REASON [PATH]" becomes "PATH: WHAT: REASON".
    constexpr std::string_view prefix = "filesystem error: ";
    if (text.rfind(prefix, 0) != 0) return text;
    std::string rest = text.substr(prefix.size());
    const std::size_t open = rest.find(" [");
    if (open == std::string::npos || rest.empty() || rest.back() != ']') return rest;
    std::string paths = rest.substr(open + 2, rest.size() - open - 3);
    rest.resize(open);
    // A second path follows the first as "] [".
    const std::size_t second = paths.find("] [");
    if (second != std::string::npos) paths.resize(second);
    return paths + ": " + rest;
}

std::string FormatAddressRanges(const std::vector<std::uint16_t>& addresses)
{
    constexpr std::size_t kShown = 4;
    std::string text;
    std::size_t ranges = 0;
    for (std::size_t i = 0; i < addresses.size();) {
        std::size_t j = i;
        while (j + 1 < addresses.size() && addresses[j + 1] == static_cast<std::uint16_t>(addresses[j] + 1)) ++j;
        if (ranges < kShown) {
            if (!text.empty()) text += ", ";
            text += IntToHex(addresses[i], 4);
            if (j > i) text += "-" + IntToHex(addresses[j], 4);
        }
        ++ranges;
        i = j + 1;
    }
    if (ranges > kShown) text += " and " + std::to_string(ranges - kShown) + " more ranges";
    return text;
}

TStopReason RunProgram(TTrainer& trainer, const TRunOptions& options, std::optional<TProgramRange> program,
                       std::ostream* trace)
{
    trainer.Debug.InstructionBudget = options.MaxSteps;
    TRunRequest request = trainer.RunRequest(options.Until ? TRunKind::RunTo : TRunKind::Run, options.Until.value_or(0));
    // The run enters the program where PC stands, as a caller outside it would.
    request.Start = trainer.Machine().PC;
    request.Program = program;
    TTraceFn traceFn;
    if (trace)
        traceFn = [trace](const TSC61860& m, TTracePoint point) {
            if (point == TTracePoint::Before) *trace << FormatTraceInstruction(m);
            else *trace << FormatRegisters(m);
        };
    return trainer.RunToEnd(request, traceFn);
}

std::string FormatRunSummary(const TTrainer& trainer)
{
    const TRunReport& run = trainer.LastRun();
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", trainer.CycleSeconds() * 1000.0);
    std::string line = "stop=" + ReasonWord(run.Reason) + " pc=" + IntToHex(trainer.Machine().PC, 4) +
                       " steps=" + std::to_string(run.Steps) + " cycles=" + std::to_string(trainer.Cycles()) +
                       " time_ms=" + time;
    if (run.Reason == TStopReason::Left) line += " left_from=" + IntToHex(run.LeftFrom, 4);
    return line + "\n";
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
        if (options.Output) {
            // Writing the program over its own source would lose the source.
            std::filesystem::path cfg = *options.Output;
            cfg.replace_extension(".CFG");
            for (const std::filesystem::path& written : {*options.Output, cfg})
                if (SameFile(written, options.Source)) {
                    Complain(err, PathText(written) + " is the source file itself; give another output file");
                    return kExitInputError;
                }
        }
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
            std::string row = l.Address.empty() ? std::string(4, ' ') : l.Address.str();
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
        TTrainer& trainer = session.Trainer;
        trainer.Debug.Rules = options.Rules;
        trainer.SetRules(options.Rules, TTrainer::SettingsWrite::Skip);
        std::optional<TProgramRange> program;
        // A syntax named on the command line makes the file a source, whatever its name.
        const TProgramFileKind kind =
            options.Syntax ? TProgramFileKind::Source : options.Kind.value_or(ProgramFileKind(options.Program));
        if (kind == TProgramFileKind::Source) {
            const TSourceSyntax syntax = options.Syntax.value_or(TSourceSyntax::Kelvane);
            if (!LoadSourceFile(session, options.Program, syntax, options.At, err)) return kExitInputError;
            const std::size_t size = trainer.Worksheet.ProgramBytes().size();
            const std::uint16_t at = trainer.LocateAddress();
            if (at + size > kAddressSpace) {
                Complain(err, PathText(options.Program) + ": the program's " + std::to_string(size) + " bytes from " +
                                  IntToHex(at, 4) + " run past FFFF");
                return kExitInputError;
            }
            // Store writes only inside the writable windows, as the window's Store does; say what was left out.
            const TStoreResult stored = trainer.Store();
            if (!stored.Stored()) return kExitInputError;
            // A community program must run as its assembler's bytes, or not at all.
            if (syntax != TSourceSyntax::Kelvane && !ProgramKept(session, options.Program, err)) return kExitInputError;
            if (!stored.Outside.empty())
                Complain(err, "warning: " + std::to_string(stored.Outside.size()) + " of the program's " +
                                  std::to_string(size) + " bytes lie outside the writable windows and were not stored: " +
                                  FormatAddressRanges(stored.Outside));
            program = trainer.ProgramRange();
        } else {
            const std::uint16_t at = options.At.value_or(trainer.LocateAddress());
            const std::size_t room = kAddressSpace - at;
            bool longer = false;
            const std::string bytes = ReadFileBounded(options.Program, room, &longer);
            if (longer) {
                Complain(err, PathText(options.Program) + ": longer than the " + std::to_string(room) + " bytes from " +
                                  IntToHex(at, 4) + " to FFFF; give another --at");
                return kExitInputError;
            }
            trainer.LoadMemoryImage(options.Program, at);
            trainer.SetLocateAddress(at);
            trainer.CommitRegister(kRegisterPC, at);
            program = TProgramRange{at, at + static_cast<std::uint32_t>(bytes.size())};
        }
        if (options.PC) trainer.CommitRegister(kRegisterPC, *options.PC);
        for (const TRegisterAssignment& set : options.Sets) trainer.CommitRegister(set.Register, set.Value);
        for (const TPoke& poke : options.Pokes) {
            const std::vector<std::uint16_t> dropped = trainer.Poke(poke.Address, poke.Bytes);
            if (!dropped.empty())
                Complain(err, "warning: --poke " + IntToHex(poke.Address, 4) + ": " + std::to_string(dropped.size()) +
                                  " of its " + std::to_string(poke.Bytes.size()) +
                                  " bytes lie outside the writable windows and were dropped: " +
                                  FormatAddressRanges(dropped));
        }
        RunProgram(trainer, options, program, options.Trace ? &out : nullptr);
        const TMachineModel& model = trainer.Model();
        out << FormatRunSummary(trainer);
        for (const TDumpRequest& dump : options.Dumps) out << FormatDump(trainer.Machine(), dump, model);
        if (options.LcdPng) WriteLcdPng(model, trainer.Machine(), *options.LcdPng);
        return trainer.LastRun().Reason == TStopReason::Budget ? kExitBudget : kExitOk;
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
        Complain(err, e.what());
        return kExitInputError;
    }
    if (truncated && !options.Length) {
        Complain(err, PathText(options.Image) + ": larger than the 64 KB address space; give --length");
        return kExitInputError;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    TSourceText text;
    text.Org = options.At;
    text.Lines = Disassemble(std::span<const std::uint8_t>(data, bytes.size()), options.At);
    out << WriteSource(text);
    return kExitOk;
}
