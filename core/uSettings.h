// The settings file beside the executable: an INI document kept in file order, and the values that
// Initialize takes from it and writes back. No Qt here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uExportRec.h"
#include "uSC61860.h"

struct TIniEntry {
    std::string Key;        // spelled as read; matched without regard to letter case
    std::string Value;
    bool HasValue = false;  // false for a line without "=", which is written back as the bare key
    // A comment or empty line, or a line before the first section, kept where it was and written back as read (Key holds the line); no
    // reader sees it.
    bool Comment = false;
    int Line = 0;           // the line number in the text read; 0 for an entry the program added
};

struct TIniSection {
    std::string Name;       // spelled as read
    std::vector<TIniEntry> Entries;
};

// A value in the text read that its reader could not take, with the line it stands on.
struct TIniProblem {
    int Line = 0;
    std::string Message;
    bool operator==(const TIniProblem&) const = default;
};

// A section that a hand-edited file repeats counts as one, its parts in file order; of a repeated key
// the first occurrence is the one read and updated, later ones are written back unchanged. Comment
// lines, empty lines and the lines before the first section stay where they were.
class TIniFile {
public:
    static TIniFile Parse(std::string_view text);
    // Every section followed by one empty line unless it ends in one (before the comments that close
    // it); lines end in CR LF.
    std::string Text() const;

    // The value after "=", or nothing when the section or key is absent or the line has no "=".
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // A value present that does not read as a number gives def and is noted in Problems.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // Notes that the value of key does not read as what is expected; a comment after the value is named.
    void ReportValue(std::string_view section, std::string_view key, std::string_view expected) const;
    // What the readers could not take, in file order, each once.
    const std::vector<TIniProblem>& Problems() const { return FProblems; }

    // Replaces the value of an existing key (its spelling kept) or appends the key to the first
    // section of that name, appending the section at the end when missing. Line breaks in the value become blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

    const std::vector<TIniSection>& Sections() const { return FSections; }
    // The lines before the first section, each a Comment entry.
    const std::vector<TIniEntry>& Preamble() const { return FPreamble; }

private:
    TIniEntry* FindEntry(std::string_view section, std::string_view key);
    const TIniEntry* FindEntry(std::string_view section, std::string_view key) const;

    std::vector<TIniEntry> FPreamble;
    std::vector<TIniSection> FSections;
    mutable std::vector<TIniProblem> FProblems;
};

// "FILE:LINE: message", the value's text shortened to what a message can show.
std::string FormatIniProblem(const std::filesystem::path& file, const TIniProblem& problem);

// Optional leading blanks and sign, then decimal digits fitting a signed 32-bit integer, or after
// "$", "x", "X", "0x" or "0X" hexadecimal digits fitting 32 bits; nothing may follow.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// The executable's path with its extension replaced by (or, without one, extended by) ".env".
std::filesystem::path SettingsFilePath(const std::filesystem::path& executable);

// A missing file reads as empty. A file that exists but cannot be read throws
// std::filesystem::filesystem_error with the system's message.
TIniFile ReadIniFile(const std::filesystem::path& fileName);

// Whole or not at all: a temporary file in the same folder is renamed into place. On failure throws
// std::filesystem::filesystem_error with the system's message; the old file stays as it was.
void SaveIniFile(const TIniFile& ini, const std::filesystem::path& fileName);

// Far beyond any hand-written settings file; a larger file is refused rather than read in part.
inline constexpr std::size_t kMaxSettingsFileSize = 16u << 20;

inline constexpr std::string_view kDefaultRomFileName = "pc1245mem.bin";

struct TSettingsValues {
    std::string RomFileName{kDefaultRomFileName};
    std::uint16_t RamStart = 0xC000;
    std::uint16_t RamEnd = 0xC7FF;
    std::uint16_t VramStart = 0xF800;
    std::uint16_t VramEnd = 0xF8BF;
    TExportRec ExportRec;  // name empty and the four counters 0
};

// Missing or unreadable values take their defaults; the RAM windows default to the ones the machine
// has now (after Reset) and keep only their low 16 bits.
TSettingsValues ReadSettings(const TIniFile& ini, const TSC61860& afterReset);

// The twelve keys in the order ROM, RAM, Export: windows as "0x" and four hexadecimal digits,
// integers in decimal, texts unchanged.
void WriteSettings(TIniFile& ini, const TSettingsValues& values);

// The files the user worked on, kept in a section of their own beside the twelve keys.
inline constexpr std::string_view kFilesSection = "Files";
inline constexpr std::size_t kMaxRecentFiles = 8;

struct TFileHistory {
    std::vector<std::string> Recent;  // newest first, each once, at most kMaxRecentFiles
    std::string LastFolder;           // of the last file opened or saved; empty when none yet

    bool operator==(const TFileHistory&) const = default;
};

// "Recent1" to "Recent8" in that order, empty values and repeats skipped, and "LastFolder".
TFileHistory ReadFileHistory(const TIniFile& ini);
// Writes only keys that have something to keep or that the document already holds, so that a
// settings file without the section stays without it until a file is opened or saved.
void WriteFileHistory(TIniFile& ini, const TFileHistory& history);
// Puts file first in the list, dropping an older mention of it and the ninth entry, and keeps its
// folder. A name the settings file cannot hold as written (a line break, blanks at either end) is
// left out of the list.
void RememberFile(TFileHistory& history, const std::string& file, const std::string& folder);

// The debugger's settings live in a section of their own, which Initialize reads but never writes:
// only a change the user makes writes its key, so a fresh settings file stays as it was.
inline constexpr std::string_view kDebugSection = "Debug";
inline constexpr std::uint64_t kDefaultInstructionBudget = 100'000'000;

struct TDebugSettings {
    TRuleSet Rules = TRuleSet::Trainer;
    std::uint64_t InstructionBudget = kDefaultInstructionBudget;  // instructions one run may execute
};

// "Rules" is "trainer" or "chip"; "InstructionBudget" a positive decimal number. Anything else, or a
// missing key, gives the default.
TDebugSettings ReadDebugSettings(const TIniFile& ini);
void WriteRules(TIniFile& ini, TRuleSet rules);
void WriteInstructionBudget(TIniFile& ini, std::uint64_t budget);
