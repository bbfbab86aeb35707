#include "uTrainer.h"

#include "MachineSettings.h"
#include "SourceReading.h"

#include "uDisassembler.h"
#include "uFileIO.h"
#include "uRegisters.h"
#include "uWorksheetSource.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <span>

namespace fs = std::filesystem;

namespace {
std::tm LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string Range(std::uint16_t start, std::uint16_t end) { return IntToHex(start, 4) + "-" + IntToHex(end, 4); }

// Nothing while the machine's windows are the model's.
std::string WindowsNote(const TMachineModel& model, const TSC61860& m)
{
    if (m.RamStart == model.Ram.Start && m.RamEnd == model.Ram.End && m.VramStart == model.DisplayRam.Start &&
        m.VramEnd == model.DisplayRam.End)
        return {};
    return "The settings file's windows (RAM " + Range(m.RamStart, m.RamEnd) + ", display RAM " +
           Range(m.VramStart, m.VramEnd) + ") differ from the " + model.Name + "'s (RAM " +
           Range(model.Ram.Start, model.Ram.End) + ", display RAM " + Range(model.DisplayRam.Start, model.DisplayRam.End) +
           "); the settings file's windows are in effect";
}

std::string Utf8Path(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
// A name as a message can show it: a settings file may hold one of any length.
std::string ShortName(const fs::path& path)
{
    constexpr std::size_t kMost = 200;
    std::string name = Utf8Path(path);
    if (name.size() > kMost) name = name.substr(0, kMost) + "...";
    return name;
}

// A named pipe's reader waits for a writer and then for its end of file, which may never come: the
// session's file commands take files only. kelvane-cli reads pipes, where waiting is what a pipe means.
std::optional<std::string> RefusePipe(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !(fs::is_fifo(status) || fs::is_socket(status))) return std::nullopt;
    return Utf8Path(file) + ": a pipe, not a file; Kelvane opens files (kelvane-cli reads pipes)";
}
}  // namespace

TProgramFileKind ProgramFileKind(const fs::path& file)
{
    const std::string extension = UpperAscii(file.extension().string());
    return extension == ".BIN" || extension == ".IMG" ? TProgramFileKind::Image : TProgramFileKind::Source;
}

TTrainer::TTrainer(TSC61860& machine, fs::path settingsFile)
    : SettingsFile(std::move(settingsFile)), Now(LocalNow), FMachine(machine), FFileImage(TypedImage(false)),
      FDebugger(machine)
{
    FDebugger.CommandEnded = [this](const TSC61860& before, const TSC61860& after) {
        FChanges = CompareMachines(before, after);
        Worksheet.ShowPCMarker(after.PC);
    };
}

void TTrainer::Initialize(SettingsWrite write)
{
    if (Running()) return;
    Notices.clear();
    // Every step runs whatever failed before it, so that the machine and the values always agree;
    // the first failure is thrown at the end.
    std::exception_ptr failure;
    const auto note = [&failure] {
        if (!failure) failure = std::current_exception();
    };
    TIniFile ini;
    TSettingsValues values;
    // A settings file that cannot be read gives the defaults and is not written over.
    bool readable = true;
    FChanges = {};
    // One replacement of the machine: whatever step fails, the history holds the machine as it is
    // then, and a failed settings write later cannot undo the ROM image or the windows.
    FDebugger.Replace(
        [&](TSC61860& m) {
            Reset(m);
            try {
                ini = ReadIniFile(SettingsFile);
            } catch (const fs::filesystem_error&) {
                note();
                readable = false;
            }
            const TMachineSetting machine = ReadMachineModel(ini);
            FModel = machine.Model ? machine.Model : &DefaultMachineModel();
            MachineNote = machine.Problem;
            // The model's windows are what the file's window keys default to.
            m.RamStart = FModel->Ram.Start;
            m.RamEnd = FModel->Ram.End;
            m.VramStart = FModel->DisplayRam.Start;
            m.VramEnd = FModel->DisplayRam.End;
            values = ReadSettings(ini, m);
            Debug = ReadDebugSettings(ini);
            FDebugger.SetRules(Debug.Rules);
            try {
                LoadRomImage(m, values.RomFileName);
            } catch (const fs::filesystem_error&) {
                note();
            }
            m.RamStart = values.RamStart;
            m.RamEnd = values.RamEnd;
            m.VramStart = values.VramStart;
            m.VramEnd = values.VramEnd;
            if (MachineNote.empty()) MachineNote = WindowsNote(*FModel, m);
        },
        TCycleCount::Restart);
    FStatusText.clear();
    Worksheet.ExportRec = values.ExportRec;
    Settings = values;
    Files = ReadFileHistory(ini);
    for (const TIniProblem& problem : ini.Problems()) Notices.push_back(FormatIniProblem(SettingsFile, problem));
    FMemoryAddress = 0x0000;
    Worksheet.ShowPCMarker(FMachine.PC);
    if (write == SettingsWrite::Back && readable) {
        WriteSettings(ini, values);
        try {
            SaveIniFile(ini, SettingsFile);
        } catch (const fs::filesystem_error&) {
            note();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void TTrainer::LoadRomImage(TSC61860& machine, const std::string& name)
{
    if (name.empty()) return;
    // A relative ROM name is taken from the working folder, as written.
    const fs::path rom(name);
    std::error_code error;
    const fs::file_status status = fs::status(rom, error);
    if (status.type() == fs::file_type::not_found) return;
    // The image is optional: one that cannot even be looked for is done without.
    if (error) {
        Notices.push_back("ROM image " + ShortName(rom) + " cannot be checked (" + error.message() +
                          "); going on without it");
        return;
    }
    // A folder under that name is no ROM image: start-up goes on as without one.
    if (fs::is_directory(status)) return;
    // A pipe would hold the start until some writer came.
    if (fs::is_fifo(status) || fs::is_socket(status)) {
        Notices.push_back("ROM image " + ShortName(rom) + " is a pipe, not a file; going on without it");
        return;
    }
    ::LoadMemoryImage(machine, rom, 0x0000, 0xFFFF);
}

bool TTrainer::WindowsDifferFromModel() const { return !WindowsNote(*FModel, FMachine).empty(); }

void TTrainer::ChooseModel(const TMachineModel& model)
{
    if (Running()) return;
    TIniFile ini = ReadIniFile(SettingsFile);
    WriteMachineModel(ini, model);
    SaveIniFile(ini, SettingsFile);
}

void TTrainer::UseModel(const TMachineModel& model)
{
    if (Running()) return;
    FModel = &model;
    // The windows change as a whole: the history starts from them.
    FDebugger.Replace(
        [&](TSC61860& m) {
            m.RamStart = model.Ram.Start;
            m.RamEnd = model.Ram.End;
            m.VramStart = model.DisplayRam.Start;
            m.VramEnd = model.DisplayRam.End;
        },
        TCycleCount::Keep);
    MachineNote.clear();
}

TStoreResult TTrainer::Store()
{
    if (Running()) return {};
    const std::uint16_t locate = Worksheet.LocateAddress;
    // Label operands follow the start location the program goes to now.
    Worksheet.ResolveLabels();
    TStoreResult result;
    result.InvalidLine = Worksheet.FirstInvalidLine();
    // History and cycles start here even when an invalid line stops the rest: PC moved.
    FDebugger.Replace(
        [&](TSC61860& m) {
            m.PC = locate;
            if (result.InvalidLine) return;
            const std::vector<std::uint8_t> bytes = Worksheet.ProgramBytes();
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const auto address = static_cast<std::uint16_t>(locate + i);
                WriteByte(m, address, bytes[i]);
                if (ReadByte(m, address) != bytes[i]) result.Outside.push_back(address);
            }
            result.Size = bytes.size();
        },
        TCycleCount::Restart);
    FChanges = {};
    FStatusText.clear();
    Worksheet.ShowPCMarker(locate);
    return result;
}

std::string TTrainer::ProposedExportName() const
{
    return FormatExportName(Worksheet.ExportRec.pc, Now ? Now() : LocalNow());
}

void TTrainer::ExportTo(const fs::path& img)
{
    const std::uint16_t locate = Worksheet.LocateAddress;
    // The file holds what memory kept, so bytes outside the writable windows are the old ones.
    std::vector<std::uint8_t> image(Worksheet.ProgramBytes().size());
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = ReadByte(FMachine, static_cast<std::uint16_t>(locate + i));
    WriteExportFiles(img, image, Worksheet.ExportRec, locate);
}

void TTrainer::Execute()
{
    if (FDebugger.Execute(Worksheet.LocateAddress)) FStatusText = "Stepped";
}

void TTrainer::New()
{
    if (Running()) return;
    FDebugger.SetAddressBreakpoints({});
    Worksheet.New();
    FWorksheetFile.reset();
    FWorksheetSyntax = TSourceSyntax::Kelvane;
    FFileImage = TypedImage(false);
}

void TTrainer::Relocate() { Worksheet.AssignAddresses(); }

bool TTrainer::MovePCToLine(int line)
{
    const std::optional<std::uint16_t> address = Worksheet.LineAddress(line);
    if (!address || Running()) return false;
    FDebugger.Edit([&](TSC61860& m) {
        const bool moved = m.PC != *address;
        m.PC = *address;
        return moved;
    });
    Worksheet.ShowPCMarker(*address);
    return true;
}

void TTrainer::CommitRegister(std::size_t index, std::uint32_t value)
{
    if (index >= RegisterFields.size() || Running()) return;
    const TRegisterField& field = RegisterFields[index];
    FDebugger.Edit([&](TSC61860& m) {
        const std::uint32_t old = field.Read(m);
        field.Write(m, value);
        return field.Read(m) != old;
    });
    if (index == kRegisterPC) Worksheet.ShowPCMarker(FMachine.PC);
}

std::optional<std::string> TTrainer::SetInternalRAMText(int cell, const std::string& value)
{
    if (Running() || !InternalRAMCommit.Ready(value)) return std::nullopt;
    std::optional<std::string> shown;
    if (cell >= 0 && cell < static_cast<int>(FMachine.IRAM.size())) {
        const auto byte = static_cast<std::uint8_t>(HexToIntDef(TrimText(value), 0));
        FDebugger.Edit([&](TSC61860& m) {
            const bool changed = m.IRAM[cell] != byte;
            m.IRAM[cell] = byte;
            return changed;
        });
        shown = IntToHex(byte, 2);
    }
    InternalRAMCommit.Reset();
    return shown;
}

std::optional<std::string> TTrainer::SetMemoryText(int row, int byte, const std::string& value)
{
    if (Running() || !MemoryCommit.Ready(value)) return std::nullopt;
    std::optional<std::string> shown;
    if (row >= 0 && row < kMemoryPageRows && byte >= 0 && byte < kMemoryPageRowBytes) {
        const std::int32_t v = HexToIntDef(TrimText(value), 0);
        const auto address = static_cast<std::uint16_t>(PageRowAddress(row) + byte);
        FDebugger.Edit([&](TSC61860& m) {
            const std::uint8_t old = ReadByte(m, address);
            WriteByte(m, address, static_cast<std::uint8_t>(v));
            return ReadByte(m, address) != old;
        });
        shown = IntToHex(ReadByte(FMachine, address), 2);
    }
    MemoryCommit.Reset();
    return shown;
}

void TTrainer::LoadMemoryImage(const fs::path& file, std::uint16_t start)
{
    if (const std::optional<std::string> pipe = RefusePipe(file)) throw std::runtime_error(*pipe);
    // A read that fails half way may have changed memory already; the history starts over either way.
    FChanges = {};
    FDebugger.Replace([&](TSC61860& m) { ::LoadMemoryImage(m, file, start, 0xFFFF); }, TCycleCount::Keep);
}

void TTrainer::LoadMemoryBytes(std::string_view bytes, std::uint16_t start)
{
    FChanges = {};
    const std::size_t n = std::min<std::size_t>(bytes.size(), kAddressSpaceSize - start);
    FDebugger.Replace([&](TSC61860& m) { std::copy_n(bytes.begin(), n, m.Mem.begin() + start); }, TCycleCount::Keep);
}

void TTrainer::SaveMemoryImage(const fs::path& file, std::uint16_t start, std::uint16_t end) const
{
    ::SaveMemoryImage(FMachine, file, start, end);
}

TTrainer::TFileImage TTrainer::TypedImage(bool withLocate) const
{
    TFileImage image;
    image.Lines.reserve(Worksheet.Lines.size());
    for (const TWorksheetLine& l : Worksheet.Lines) image.Lines.push_back({l.Label, l.OpCode, l.Operand, l.Description});
    if (withLocate) image.Locate = Worksheet.LocateAddress;
    return image;
}

// A full comparison stops at the first difference; when nothing differs it costs one pass over the
// typed texts, which stays far below what one committed OP code costs.
bool TTrainer::WorksheetChanged() const
{
    if (FFileImage.Locate && *FFileImage.Locate != Worksheet.LocateAddress) return true;
    const std::vector<TWorksheetLine>& lines = Worksheet.Lines;
    if (lines.size() != FFileImage.Lines.size()) return true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TWorksheetLine& l = lines[i];
        const TSourceLine& f = FFileImage.Lines[i];
        if (l.OpCode != f.OpCode || l.Operand != f.Operand || l.Label != f.Label || l.Description != f.Description)
            return true;
    }
    return false;
}

std::string TTrainer::WorksheetName() const
{
    return FWorksheetFile ? Utf8Path(FWorksheetFile->filename()) : std::string(kUntitledName);
}

std::string TTrainer::Cancelled(const std::string& command, const std::string& outcome)
{
    FStatusText = command + " cancelled: " + outcome;
    return std::string(kCancelled);
}

std::optional<std::string> TTrainer::OpenSource(const fs::path& file) { return OpenSourceAs(file, TSourceSyntax::Kelvane); }

std::optional<std::string> TTrainer::OpenSourceAs(const fs::path& file, TSourceSyntax syntax, std::vector<std::string>* warnings,
                                                  const TProgress& progress)
{
    if (std::optional<std::string> pipe = RefusePipe(file)) return pipe;
    std::variant<TReadSource, std::string> read = ReadSourceIn(file, syntax);
    if (const auto* error = std::get_if<std::string>(&read)) return *error;
    if (Running()) return "a run goes on";
    TReadSource& source = std::get<TReadSource>(read);
    // Opened beside the worksheet, so that a refused or stopped file leaves it as it was.
    TWorksheet opened;
    opened.LocateAddress = Worksheet.LocateAddress;
    opened.ExportRec = Worksheet.ExportRec;
    if (!LoadSource(opened, source.Text, progress)) return Cancelled("Open", "nothing changed");
    // Kelvane's own text lines are the worksheet's; a dialect reader numbers its own.
    if (syntax == TSourceSyntax::Kelvane) {
        const TOpenCheck check = CheckOpened(source.Text, opened);
        if (!check.Errors.empty()) return FormatSourceError(Utf8Path(file), check.Errors.front());
        for (const TSourceWarning& w : check.Warnings)
            source.Warnings.push_back(FormatSourceError(Utf8Path(file), {w.Line, "warning: " + w.Message}));
    }
    FDebugger.SetAddressBreakpoints({});
    Worksheet = std::move(opened);
    Worksheet.ShowPCMarker(FMachine.PC);
    FWorksheetFile = file;
    FWorksheetSyntax = syntax;
    FFileImage = TypedImage(true);
    if (warnings) *warnings = std::move(source.Warnings);
    FStatusText.clear();
    return std::nullopt;
}

std::optional<std::string> TTrainer::SaveSourceTo(const fs::path& file, const TProgress& progress)
{
    // The whole text is made before the file is touched, so a stop leaves the file as it was.
    const std::optional<std::string> text = WriteSource(SaveSource(Worksheet), progress);
    if (!text) return Cancelled("Save", "nothing written");
    try {
        WriteFileWhole(file, *text, "cannot write source file");
    } catch (const fs::filesystem_error& e) {
        return e.what();
    }
    FWorksheetFile = file;
    FWorksheetSyntax = TSourceSyntax::Kelvane;
    FFileImage = TypedImage(true);
    FStatusText.clear();
    return std::nullopt;
}

std::optional<std::string> TTrainer::ImportImage(const fs::path& file, std::uint16_t address, const TProgress& progress)
{
    if (std::optional<std::string> pipe = RefusePipe(file)) return pipe;
    std::string bytes;
    bool truncated = false;
    try {
        bytes = ReadFileBounded(file, kAddressSpaceSize, &truncated);
    } catch (const fs::filesystem_error& e) {
        return e.what();
    }
    if (truncated) return Utf8Path(file) + ": larger than the 64 KB address space";
    if (Running()) return "a run goes on";
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    TSourceText text;
    text.Org = address;
    text.Lines = DisassembleListing(std::span<const std::uint8_t>(data, bytes.size()), address);
    // Imported beside the worksheet, as Open does, so that a stopped import leaves it as it was.
    TWorksheet imported;
    imported.ExportRec = Worksheet.ExportRec;
    if (!LoadSource(imported, text, progress)) return Cancelled("Import", "nothing changed");
    FDebugger.SetAddressBreakpoints({});
    Worksheet = std::move(imported);
    Worksheet.ShowPCMarker(FMachine.PC);
    FWorksheetFile.reset();
    FWorksheetSyntax = TSourceSyntax::Kelvane;
    Worksheet.LocateAddress = address;
    FFileImage = {{TSourceLine{}}, std::nullopt};  // what New leaves
    FStatusText.clear();
    return std::nullopt;
}

void TTrainer::RememberFile(const fs::path& file, bool asRecent)
{
    const fs::path absolute = fs::absolute(file).lexically_normal();
    ::RememberFile(Files, asRecent ? Utf8Path(absolute) : std::string(), Utf8Path(absolute.parent_path()));
    TIniFile ini = ReadIniFile(SettingsFile);
    WriteFileHistory(ini, Files);
    SaveIniFile(ini, SettingsFile);
}
