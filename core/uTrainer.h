// One trainer session without a window: the machine it was given, the worksheet, the start location,
// the export values, the settings and the memory page, and the user's commands on them. A window or
// a command-line tool asks it, then shows what changed.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DebugSession.h"
#include "DialectSource.h"
#include "MachineModel.h"
#include "uCycles.h"
#include "EditCommit.h"
#include "HexText.h"
#include "Progress.h"
#include "uMemoryPage.h"
#include "uRunControl.h"
#include "uSC61860.h"
#include "uSettings.h"
#include "uSourceFile.h"
#include "uWorksheet.h"
#include "uWorksheetSource.h"

// What Store did: the program went to memory, or an invalid line stopped it before any byte was written.
struct TStoreResult {
    std::optional<int> InvalidLine;  // the first worksheet line whose M code holds "??"
    std::size_t Size = 0;            // bytes written from the start location
    std::vector<std::uint16_t> Outside;  // addresses of the program's bytes that lie outside the writable windows
    bool Stored() const { return !InvalidLine; }
};

inline constexpr int kMemoryPageRows = 16, kMemoryPageRowBytes = 8;

inline constexpr std::size_t kAddressSpaceSize = 0x10000;
inline constexpr const char* kUntitledName = "Untitled";
// What Open, Import and Save return when their progress hook stopped them; no error names a file so.
inline constexpr std::string_view kCancelled = "cancelled";

// What a program file holds, for the window and the command line alike: .bin and .img files (any
// letter case) are memory images, every other file is a source.
enum class TProgramFileKind : std::uint8_t { Source, Image };
TProgramFileKind ProgramFileKind(const std::filesystem::path& file);

// What the last step, run or step back changed: the views show these cells in a colour of their own.
struct TMachineChanges {
    std::array<bool, 21> Registers{};  // by RegisterFields index
    std::bitset<96> InternalRAM;
    std::bitset<65536> Memory;
    bool Any() const;
};

TMachineChanges CompareMachines(const TSC61860& before, const TSC61860& after);

// One entry of the breakpoint list: a worksheet line's breakpoint (it moves with its line) or one by
// address, which shows on a line whose address it is.
struct TBreakpointEntry {
    std::uint16_t Address = 0;
    bool Enabled = true;
    std::optional<int> Line;  // the line it is set on (OnLine), or the line at its address
    bool OnLine = false;
    bool operator==(const TBreakpointEntry&) const = default;
};

class TTrainer {
public:
    // settingsFile: where Initialize reads and writes the settings.
    TTrainer(TSC61860& machine, std::filesystem::path settingsFile);

    TSC61860& Machine() { return FMachine; }
    const TSC61860& Machine() const { return FMachine; }

    TWorksheet Worksheet;  // holds the start location and the export values
    TSettingsValues Settings;
    std::filesystem::path SettingsFile;
    TEditCommit InternalRAMCommit;
    TEditCommit MemoryCommit;
    std::function<std::tm()> Now;  // local time for the export name; tests give a fixed one

    std::uint16_t LocateAddress() const { return Worksheet.LocateAddress; }
    void SetLocateAddress(std::uint16_t address) { Worksheet.LocateAddress = address; }

    // Reset, the settings file read, the ROM image loaded, the settings written back (unless
    // SettingsWrite::Skip: the command-line tool only reads them), the marker placed and the memory
    // page at 0000. Every step is done whatever failed: a settings file that cannot be read gives
    // the defaults and is not written over. Then the first file that could not be read or written
    // throws std::filesystem::filesystem_error.
    enum class SettingsWrite : std::uint8_t { Back, Skip };
    void Initialize(SettingsWrite write = SettingsWrite::Back);
    // What the last Initialize could not take but went on without, one message each: settings
    // values that did not read (FILE:LINE: ...), a ROM image that could not be looked for.
    std::vector<std::string> Notices;
    // PC and the marker go to the start location even when an invalid line stops the rest. Like every
    // command that changes the machine or replaces the worksheet, refused (nothing done) while a run goes on.
    TStoreResult Store();
    std::string ProposedExportName() const;
    // After a successful Store: the program as memory kept it, as an IMG file and its CFG file.
    // Throws std::filesystem::filesystem_error; a file written before the failure stays.
    void ExportTo(const std::filesystem::path& img);
    // One instruction; a PC of 0000 starts at the start location. Nothing while a run goes on.
    void Execute();
    // An empty worksheet that belongs to no file.
    void New();
    void Relocate();
    // Double-click on a line: PC moves to the line's address; false for a line without one.
    bool MovePCToLine(int line);

    // index into RegisterFields; committing PC also moves the marker.
    void CommitRegister(std::size_t index, std::uint32_t value);
    // The internal RAM grid's edit report for a cell 0..0x5F (another cell only feeds the rule): when
    // the rule acts on a cell, the value is stored and the text the cell shows now is returned.
    std::optional<std::string> SetInternalRAMText(int cell, const std::string& value);
    // The memory grid's edit report for byte 0..7 of page row 0..15, as SetInternalRAMText; the byte
    // shown is what memory kept.
    std::optional<std::string> SetMemoryText(int row, int byte, const std::string& value);

    std::uint16_t MemoryAddress() const { return FMemoryAddress; }
    void SetMemoryAddress(std::uint16_t address) { FMemoryAddress = address; }
    void MovePage(TPageMove move) { FMemoryAddress = ::MovePage(FMemoryAddress, move); }
    void SetTypedMemoryAddress(std::uint32_t value) { FMemoryAddress = PageFromTypedAddress(value); }
    std::uint16_t PageRowAddress(int row) const
    {
        return static_cast<std::uint16_t>(FMemoryAddress + kMemoryPageRowBytes * row);
    }

    // Raw images; both throw std::filesystem::filesystem_error, and loading a pipe std::runtime_error.
    void LoadMemoryImage(const std::filesystem::path& file, std::uint16_t start);
    // An image already read (from a pipe, which gives its bytes once), up to FFFF from start.
    void LoadMemoryBytes(std::string_view bytes, std::uint16_t start);
    void SaveMemoryImage(const std::filesystem::path& file, std::uint16_t start, std::uint16_t end) const;

    // The worksheet's file: the one it was last opened from or saved to, none for a new worksheet.
    // It counts as changed while its typed texts or its start location differ from what that file
    // holds; a new or imported worksheet, while a line holds typed text or there is more than one.
    const std::optional<std::filesystem::path>& WorksheetFile() const { return FWorksheetFile; }
    bool WorksheetChanged() const;
    // The file's name without its folder, or kUntitledName.
    std::string WorksheetName() const;

    // Each returns the message of what went wrong and then leaves the worksheet as it was, or nothing
    // when it worked. A source file's start location becomes the worksheet's; the others keep it.
    // progress hears how many lines are done; when it asks to stop, the command returns kCancelled,
    // changes nothing (worksheet, its file, breakpoints, machine; Save writes no byte) and the status
    // text says so; one that worked leaves the status text empty.
    std::optional<std::string> OpenSource(const std::filesystem::path& file);
    // As OpenSource, with the file read in syntax; a pasm or YASM worksheet is never saved over its file.
    // warnings gets the reader's "FILE:LINE: warning: ..." texts.
    std::optional<std::string> OpenSourceAs(const std::filesystem::path& file, TSourceSyntax syntax,
                                            std::vector<std::string>* warnings = nullptr,
                                            const TProgress& progress = {});
    // The syntax of the worksheet's file; Kelvane's own for a new, imported or saved worksheet.
    TSourceSyntax WorksheetSyntax() const { return FWorksheetSyntax; }
    std::optional<std::string> SaveSourceTo(const std::filesystem::path& file, const TProgress& progress = {});
    // A memory image read from address on, one worksheet line per instruction, as a new worksheet
    // whose start location is address.
    std::optional<std::string> ImportImage(const std::filesystem::path& file, std::uint16_t address,
                                           const TProgress& progress = {});

    // The recent files and the last folder, as Initialize read them.
    TFileHistory Files;
    // file's folder becomes the last folder and, asRecent, file goes first in the recent files; the
    // settings file is read again and written back with them. Throws std::filesystem::filesystem_error;
    // Files holds them anyway.
    void RememberFile(const std::filesystem::path& file, bool asRecent = true);

    // ---- The machine model: its windows, its LCD and its clock. Initialize reads it from the settings
    // file (the PC-1245 when the file names none) and takes the model's windows as the defaults of the
    // file's four window keys. MachineNote tells of a model name Kelvane does not know, or of the
    // file's own bounds where they differ from the model's (they stay in effect).
    const TMachineModel& Model() const { return *FModel; }
    bool WindowsDifferFromModel() const;
    std::string MachineNote;
    // The user's choice: the model's name and windows go into the settings file, for the next
    // Initialize to take. Throws std::filesystem::filesystem_error; refused while a run goes on.
    void ChooseModel(const TMachineModel& model);
    // The model and its windows take effect on the machine as it is; no file is touched.
    void UseModel(const TMachineModel& model);

    // ---- The debugger: a session that owns every change to the machine. Initialize reads its
    // settings; Store, Initialize and an image load start a new history and (but for the load) a new
    // cycle count. Every command and edit is refused while a run goes on.
    TDebugSettings Debug;
    TRuleSet Rules() const { return FDebugger.Rules(); }
    const TDebugSession& Debugger() const { return FDebugger; }
    // For a caller that never steps back: from the next Initialize, Store or image load on, no history.
    void KeepHistory(bool keep) { FDebugger.KeepHistory = keep; }
    // Both write their key into the settings file (std::filesystem::filesystem_error on failure, the
    // value taken all the same); refused while a run goes on.
    void SetRules(TRuleSet rules, SettingsWrite write = SettingsWrite::Back);
    void SetInstructionBudget(std::uint64_t budget);
    std::uint64_t Cycles() const { return FDebugger.Cycles(); }
    double CycleSeconds() const { return static_cast<double>(Cycles()) / FModel->CyclesPerSecond; }

    // Breakpoints belong to the worksheet: New, Open and Import start without any. One on a line
    // moves with its line; one by address shows on the line at its address.
    void ToggleBreakpoint(int line);
    bool HasBreakpoint(int line) const;
    // Every breakpoint: the lines' in line order, then those by address with no line of their own.
    std::vector<TBreakpointEntry> Breakpoints() const;
    // The list as edited: a line entry keeps its line's breakpoint (a line missing from it loses
    // it); an address with a line there becomes that line's breakpoint when enabled.
    void SetBreakpoints(const std::vector<TBreakpointEntry>& list);
    const std::vector<TAddressBreakpoint>& AddressBreakpoints() const { return FDebugger.AddressBreakpoints(); }
    void SetAddressBreakpoints(std::vector<TAddressBreakpoint> list);
    // Where a run stops: the addresses of the lines with a breakpoint and the enabled addresses.
    TBreakpointSet BreakpointAddresses() const;

    // A run in slices: BeginRun notes the state, ContinueRun advances it until it stops (the reason)
    // or the slice ends (None), StopRun ends it. Edits, Execute and Step back are refused meanwhile.
    // RunTo runs to target; a PC of 0000 starts at the start location, as Execute does. A run begun
    // at the start location ends at the program's own RTN with R as it was (see TDebugSession).
    bool BeginRun(TRunKind kind, std::uint16_t target = 0);
    TStopReason ContinueRun(std::uint64_t maxSteps);
    TStopReason ContinueRunFor(std::chrono::microseconds slice);
    void StopRun();
    bool Running() const { return FDebugger.Running(); }
    std::uint64_t RunSteps() const { return FDebugger.RunSteps(); }
    const TRunReport& LastRun() const { return FDebugger.LastRun(); }
    // A whole run at once, for callers without a window to keep alive.
    TStopReason RunToEnd(TRunKind kind, std::uint16_t target = 0, const TTraceFn& trace = {});
    TStopReason RunToEnd(const TRunRequest& request, const TTraceFn& trace = {});
    // What a run of kind asks the debugger session: the worksheet's start, line breakpoints and program.
    TRunRequest RunRequest(TRunKind kind, std::uint16_t target) const;
    // Run to Cursor's target: the line's address; none, with the status text saying so, for a line without one.
    std::optional<std::uint16_t> RunToLineTarget(int line);
    // The breakpoint list's text of an entry: "C104  line 3: INCA", or "C104  no line at this address".
    std::string BreakpointText(const TBreakpointEntry& entry) const;
    // A new enabled breakpoint by address, with the line at that address.
    TBreakpointEntry BreakpointEntryFor(std::uint16_t address) const;
    // The status text becomes the model and its RAM window: "Machine: PC-1403, RAM E000-FFFF".
    void AnnounceModel();
    // The status bar's text: the run going on, the last run's report, or what the last command did.
    std::string StatusText() const;
    // The status text says why line does not assemble.
    void ExplainInvalidLine(int line);
    // The next line after current (before it, !forward) that does not assemble, round the ends; when
    // there is none, the status text says that every line assembles.
    std::optional<int> FindInvalidLine(int current, bool forward);

    // Undoes the last step or edit; false when nothing is left to undo or a run goes on.
    bool StepBack();
    std::uint64_t HistoryDepth() const { return FDebugger.HistoryDepth(); }
    const TMachineChanges& Changes() const { return FChanges; }

    // Pokes bytes into memory as one edit; returns the addresses that lie outside the writable windows.
    std::vector<std::uint16_t> Poke(std::uint16_t address, const std::vector<std::uint8_t>& bytes);
    // Where the stored program lies: the start location and the worksheet's bytes.
    TProgramRange ProgramRange() const;

private:
    // The four typed texts of every line and the start location, as the file holds them.
    struct TFileImage {
        std::vector<TSourceLine> Lines;
        std::optional<std::uint16_t> Locate;  // none while the worksheet belongs to no file
    };
    TFileImage TypedImage(bool withLocate) const;
    // The status text says that command was stopped; returns kCancelled.
    std::string Cancelled(const std::string& command, const std::string& outcome);
    // Loads the named image from 0000 into machine if a file of that name exists.
    void LoadRomImage(TSC61860& machine, const std::string& name);
    // The status text of a run that ended.
    TStopReason RunEnded(TStopReason reason);

    TSC61860& FMachine;
    const TMachineModel* FModel = &DefaultMachineModel();
    std::uint16_t FMemoryAddress = 0;
    std::optional<std::filesystem::path> FWorksheetFile;
    TSourceSyntax FWorksheetSyntax = TSourceSyntax::Kelvane;
    TFileImage FFileImage;
    TDebugSession FDebugger;
    TMachineChanges FChanges;
    std::string FStatusText;
};