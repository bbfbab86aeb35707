#include "uSettings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "uFileIO.h"
#include "HexText.h"
#include "uSC61860.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// A value written with a line break in it would split into lines of its own on the next read.
std::string SingleLine(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

[[noreturn]] void ThrowFileError(const char* what, const std::filesystem::path& p, int err)
{
    throw std::filesystem::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

}  // namespace

TIniFile TIniFile::Parse(std::string_view text)
{
    TIniFile ini;
    // Some editors start a UTF-8 file with a byte-order mark; it is no part of the first line. The text
    // written back has none, so a second one must not become the first line's start when read again.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    TIniSection* current = nullptr;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        // CR LF, LF and a lone CR each end one line.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(pos, end - pos);
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        ++number;
        const std::string_view line = TrimRight(TrimLeft(raw));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            ini.FSections.push_back({TrimText(line.substr(1, line.size() - 2)), {}});
            current = &ini.FSections.back();
            continue;
        }
        TIniEntry entry;
        entry.Line = number;
        if (current == nullptr || line.empty() || line.front() == ';') {
            // An empty line is kept empty, whatever blanks it held.
            entry.Key = line.empty() ? std::string() : std::string(raw);
            entry.Comment = true;
            (current ? current->Entries : ini.FPreamble).push_back(std::move(entry));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            entry.Key = std::string(line);
        } else {
            entry.Key = std::string(TrimRight(line.substr(0, eq)));
            entry.Value = std::string(TrimLeft(line.substr(eq + 1)));
            entry.HasValue = true;
        }
        current->Entries.push_back(std::move(entry));
    }
    return ini;
}

namespace {
bool IsEmptyLine(const TIniEntry& e) { return e.Comment && e.Key.empty(); }
}  // namespace

std::string TIniFile::Text() const
{
    std::string out;
    const auto line = [&out](const TIniEntry& e) {
        out += e.Key;
        if (e.HasValue) out.append("=").append(e.Value);
        out += "\r\n";
    };
    for (const TIniEntry& e : FPreamble) line(e);
    for (const TIniSection& s : FSections) {
        out.append("[").append(s.Name).append("]\r\n");
        // The empty line that ends a section goes before the comments that close it, which speak of
        // the next section; a section that ends in an empty line gets none.
        std::size_t closing = s.Entries.size();
        while (closing > 0 && s.Entries[closing - 1].Comment && !IsEmptyLine(s.Entries[closing - 1])) --closing;
        const bool endsEmpty = closing > 0 && IsEmptyLine(s.Entries[closing - 1]);
        const std::size_t gap = endsEmpty ? std::string::npos : closing == 0 ? s.Entries.size() : closing;
        for (std::size_t i = 0; i <= s.Entries.size(); ++i) {
            if (i == gap) out += "\r\n";
            if (i < s.Entries.size()) line(s.Entries[i]);
        }
    }
    return out;
}

TIniEntry* TIniFile::FindEntry(std::string_view section, std::string_view key)
{
    for (TIniSection& s : FSections) {
        if (!SameText(s.Name, section)) continue;
        for (TIniEntry& e : s.Entries)
            if (!e.Comment && SameText(e.Key, key)) return &e;
    }
    return nullptr;
}

const TIniEntry* TIniFile::FindEntry(std::string_view section, std::string_view key) const
{
    return const_cast<TIniFile*>(this)->FindEntry(section, key);
}

std::optional<std::string> TIniFile::ReadValue(std::string_view section, std::string_view key) const
{
    const TIniEntry* e = FindEntry(section, key);
    if (e == nullptr || !e->HasValue) return std::nullopt;
    return e->Value;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    return ReadValue(section, key).value_or(std::string(def));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    const std::optional<std::string> text = ReadValue(section, key);
    if (!text) return def;
    const std::optional<std::int32_t> value = ParseIniInteger(*text);
    if (!value) ReportValue(section, key, "a number");
    return value.value_or(def);
}

namespace {
// Enough of a value to recognise it; control characters shown as "?".
std::string Shown(std::string_view text)
{
    constexpr std::size_t kMost = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMost; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += c < ' ' || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (text.size() > kMost) out += "...";
    return out;
}
}  // namespace

void TIniFile::ReportValue(std::string_view section, std::string_view key, std::string_view expected) const
{
    const TIniEntry* e = FindEntry(section, key);
    if (e == nullptr) return;
    std::string message = "[" + Shown(section) + "] " + Shown(e->Key) + ": '" + Shown(e->Value) +
                          "' does not read as " + std::string(expected) + "; its default is used";
    if (e->Value.find(';') != std::string::npos) message += " (a comment belongs on a line of its own)";
    TIniProblem problem{e->Line, std::move(message)};
    if (std::find(FProblems.begin(), FProblems.end(), problem) != FProblems.end()) return;
    // In the order of the file, whichever reader found them first.
    const auto at = std::upper_bound(FProblems.begin(), FProblems.end(), problem.Line,
                                     [](int line, const TIniProblem& p) { return line < p.Line; });
    FProblems.insert(at, std::move(problem));
}

std::string FormatIniProblem(const std::filesystem::path& file, const TIniProblem& problem)
{
    const std::u8string name = file.u8string();
    return std::string(name.begin(), name.end()) + ":" + std::to_string(problem.Line) + ": " + problem.Message;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (TIniEntry* e = FindEntry(section, key)) {
        e->Value = SingleLine(value);
        e->HasValue = true;
        return;
    }
    TIniEntry entry{std::string(key), SingleLine(value), true};
    for (TIniSection& s : FSections) {
        if (!SameText(s.Name, section)) continue;
        // After the section's last entry, or, in a section of comments only, after its last comment;
        // the empty lines that close the section stay after it.
        auto at = s.Entries.end();
        while (at != s.Entries.begin() && std::prev(at)->Comment && std::prev(at)->Key.empty()) --at;
        for (auto it = at; it != s.Entries.begin(); --it) {
            if (!std::prev(it)->Comment) {
                at = it;
                break;
            }
        }
        s.Entries.insert(at, std::move(entry));
        return;
    }
    FSections.push_back({std::string(section), {std::move(entry)}});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n) return std::nullopt;
    const std::uint64_t base = hex ? 16 : 10;
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        std::uint64_t d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return std::nullopt;
        value = value * base + d;
        if (value > limit) return std::nullopt;
    }
    // Hexadecimal fills all 32 bits, so 0xFFFFFFFF reads as -1.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& executable)
{
    std::filesystem::path p = executable;
    p.replace_extension(".env");
    return p;
}

TIniFile ReadIniFile(const std::filesystem::path& fileName)
{
    bool truncated = false;
    std::string text;
    try {
        text = ReadFileBounded(fileName, kMaxSettingsFileSize, &truncated);
    } catch (const std::filesystem::filesystem_error& e) {
        // A missing file reads as empty.
        if (e.code() == std::errc::no_such_file_or_directory || e.code() == std::errc::not_a_directory) return {};
        throw;
    }
    // Reading part of it and writing that back would lose the rest.
    if (truncated) ThrowFileError("settings file too large", fileName, EFBIG);
    return TIniFile::Parse(text);
}

void SaveIniFile(const TIniFile& ini, const std::filesystem::path& fileName)
{
    WriteFileWhole(fileName, ini.Text(), "cannot write settings file");
}

namespace {
constexpr std::string_view kRom = "ROM", kRam = "RAM", kExport = "Export";

std::uint16_t ReadWindow(const TIniFile& ini, std::string_view key, std::uint16_t current)
{
    return static_cast<std::uint16_t>(ini.ReadInteger(kRam, key, current));
}
}  // namespace

TSettingsValues ReadSettings(const TIniFile& ini, const TSC61860& afterReset)
{
    TSettingsValues v;
    v.RomFileName = ini.ReadString(kRom, "FileName", kDefaultRomFileName);
    v.RamStart = ReadWindow(ini, "RamStart", afterReset.RamStart);
    v.RamEnd = ReadWindow(ini, "RamEnd", afterReset.RamEnd);
    v.VramStart = ReadWindow(ini, "VramStart", afterReset.VramStart);
    v.VramEnd = ReadWindow(ini, "VramEnd", afterReset.VramEnd);
    const TExportRec def;
    TExportRec& x = v.ExportRec;
    x.ident = ini.ReadInteger(kExport, "ident", def.ident);
    x.pc = ini.ReadString(kExport, "pc", def.pc);
    x.pcid = ini.ReadInteger(kExport, "pcid", def.pcid);
    x.basefreq = ini.ReadInteger(kExport, "basefreq", def.basefreq);
    x.realfreq = ini.ReadInteger(kExport, "realfreq", def.realfreq);
    x._type = ini.ReadString(kExport, "type", def._type);
    x._typew = ini.ReadString(kExport, "typew", def._typew);
    return v;
}

void WriteSettings(TIniFile& ini, const TSettingsValues& v)
{
    ini.WriteString(kRom, "FileName", v.RomFileName);
    ini.WriteString(kRam, "RamStart", "0x" + IntToHex(v.RamStart, 4));
    ini.WriteString(kRam, "RamEnd", "0x" + IntToHex(v.RamEnd, 4));
    ini.WriteString(kRam, "VramStart", "0x" + IntToHex(v.VramStart, 4));
    ini.WriteString(kRam, "VramEnd", "0x" + IntToHex(v.VramEnd, 4));
    const TExportRec& x = v.ExportRec;
    ini.WriteInteger(kExport, "ident", x.ident);
    ini.WriteString(kExport, "pc", x.pc);
    ini.WriteInteger(kExport, "pcid", x.pcid);
    ini.WriteInteger(kExport, "basefreq", x.basefreq);
    ini.WriteInteger(kExport, "realfreq", x.realfreq);
    ini.WriteString(kExport, "type", x._type);
    ini.WriteString(kExport, "typew", x._typew);
}

TFileHistory ReadFileHistory(const TIniFile& ini)
{
    TFileHistory h;
    for (std::size_t i = 1; i <= kMaxRecentFiles; ++i) {
        std::string file = ini.ReadString(kFilesSection, "Recent" + std::to_string(i), {});
        if (file.empty() || std::find(h.Recent.begin(), h.Recent.end(), file) != h.Recent.end()) continue;
        h.Recent.push_back(std::move(file));
    }
    h.LastFolder = ini.ReadString(kFilesSection, "LastFolder", {});
    return h;
}

void WriteFileHistory(TIniFile& ini, const TFileHistory& h)
{
    const auto write = [&ini](const std::string& key, const std::string& value) {
        if (!value.empty() || ini.ReadValue(kFilesSection, key)) ini.WriteString(kFilesSection, key, value);
    };
    for (std::size_t i = 1; i <= kMaxRecentFiles; ++i)
        write("Recent" + std::to_string(i), i <= h.Recent.size() ? h.Recent[i - 1] : std::string());
    write("LastFolder", h.LastFolder);
}

namespace {
// The settings reader trims blanks and control characters and ends a line at CR or LF.
bool KeptAsWritten(std::string_view value)
{
    if (value.find_first_of("\r\n") != std::string_view::npos) return false;
    return value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()));
}
}  // namespace

void RememberFile(TFileHistory& h, const std::string& file, const std::string& folder)
{
    if (KeptAsWritten(folder)) h.LastFolder = folder;
    if (file.empty() || !KeptAsWritten(file)) return;
    std::erase(h.Recent, file);
    h.Recent.insert(h.Recent.begin(), file);
    if (h.Recent.size() > kMaxRecentFiles) h.Recent.resize(kMaxRecentFiles);
}

TDebugSettings ReadDebugSettings(const TIniFile& ini)
{
    TDebugSettings d;
    if (const std::optional<std::string> rules = ini.ReadValue(kDebugSection, "Rules")) {
        const std::optional<TRuleSet> set = ParseRuleSet(TrimText(*rules));
        if (!set) ini.ReportValue(kDebugSection, "Rules", "trainer or chip");
        d.Rules = set.value_or(d.Rules);
    }
    if (const std::optional<std::string> budget = ini.ReadValue(kDebugSection, "InstructionBudget")) {
        const std::string text = TrimText(*budget);
        std::uint64_t n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && end == text.data() + text.size() && n > 0) d.InstructionBudget = n;
        else ini.ReportValue(kDebugSection, "InstructionBudget", "a count above 0");
    }
    return d;
}

void WriteRules(TIniFile& ini, TRuleSet rules) { ini.WriteString(kDebugSection, "Rules", RuleSetName(rules)); }

void WriteInstructionBudget(TIniFile& ini, std::uint64_t budget)
{
    ini.WriteString(kDebugSection, "InstructionBudget", std::to_string(budget));
}
