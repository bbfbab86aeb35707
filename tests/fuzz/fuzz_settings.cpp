// The settings file: any text read, its values taken, written back and read again must give the same
// values and the same document; the integer reader is checked against its plain rules on slices.
#include "FuzzCheck.h"
#include "HexText.h"
#include "MachineSettings.h"
#include "uSC61860.h"
#include "uSettings.h"
#include "uWorksheet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool SameValues(const TSettingsValues& a, const TSettingsValues& b)
{
    const TExportRec& x = a.ExportRec;
    const TExportRec& y = b.ExportRec;
    return a.RomFileName == b.RomFileName && a.RamStart == b.RamStart && a.RamEnd == b.RamEnd &&
           a.VramStart == b.VramStart && a.VramEnd == b.VramEnd && x.name == y.name && x.ident == y.ident &&
           x.pc == y.pc && x.pcid == y.pcid && x.basefreq == y.basefreq && x.realfreq == y.realfreq &&
           x._type == y._type && x._typew == y._typew && x.startaddr == y.startaddr &&
           x.entryaddr == y.entryaddr && x.datasize == y.datasize && x.total == y.total;
}

// The same sections, keys and values, and the same comments in the same order; the empty lines that
// end a section may differ.
bool SameDocument(const TIniFile& a, const TIniFile& b)
{
    const auto kept = [](const std::vector<TIniEntry>& entries) {
        std::vector<const TIniEntry*> out;
        for (const TIniEntry& e : entries)
            if (!e.Comment || !e.Key.empty()) out.push_back(&e);
        return out;
    };
    const auto same = [&](const std::vector<TIniEntry>& x, const std::vector<TIniEntry>& y) {
        const auto p = kept(x), q = kept(y);
        if (p.size() != q.size()) return false;
        for (std::size_t j = 0; j < p.size(); ++j) {
            const TIniEntry& e = *p[j];
            const TIniEntry& f = *q[j];
            if (e.Comment != f.Comment || e.Key != f.Key || e.HasValue != f.HasValue || (e.HasValue && e.Value != f.Value))
                return false;
        }
        return true;
    };
    if (a.Sections().size() != b.Sections().size() || !same(a.Preamble(), b.Preamble())) return false;
    for (std::size_t i = 0; i < a.Sections().size(); ++i) {
        const TIniSection& s = a.Sections()[i];
        const TIniSection& t = b.Sections()[i];
        if (s.Name != t.Name || !same(s.Entries, t.Entries)) return false;
    }
    return true;
}

// Every comment line of the text read is in the text written, in the same order.
bool KeepsComments(std::string_view read, std::string_view written)
{
    std::size_t from = 0, pos = 0;
    while (pos < read.size()) {
        std::size_t end = read.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = read.size();
        const std::string_view raw = read.substr(pos, end - pos);
        pos = end + 1;
        std::size_t first = 0;
        while (first < raw.size() && static_cast<unsigned char>(raw[first]) <= ' ') ++first;
        if (first == raw.size() || raw[first] != ';') continue;
        const std::size_t at = written.find(raw, from);
        if (at == std::string_view::npos) return false;
        from = at + raw.size();
    }
    return true;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The integer rules where they leave no doubt. Sets unsure for a signed hexadecimal number and for
// control characters in front, whose reading the rules leave open.
std::optional<std::int32_t> ExpectedInteger(std::string_view t, bool& unsure)
{
    unsure = false;
    std::size_t i = 0;
    while (i < t.size() && static_cast<unsigned char>(t[i]) <= ' ') {
        if (t[i] != ' ') unsure = true;
        ++i;
    }
    bool negative = false, sign = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        sign = true;
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (t.substr(i, 2) == "0x" || t.substr(i, 2) == "0X") {
        base = 16;
        i += 2;
    } else if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        base = 16;
        i += 1;
    }
    if (i == t.size()) return std::nullopt;
    std::uint64_t v = 0;
    for (; i < t.size(); ++i) {
        const int d = DigitValue(t[i]);
        if (d >= base) return std::nullopt;
        v = std::min<std::uint64_t>(v * base + d, std::uint64_t{1} << 40);
    }
    if (base == 16) {
        if (v > 0xFFFFFFFFu) return std::nullopt;
        if (sign) unsure = true;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    const std::int64_t s = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    if (s < INT32_MIN || s > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(s);
}

void CheckInteger(std::string_view text)
{
    bool unsure = false;
    const std::optional<std::int32_t> expected = ExpectedInteger(text, unsure);
    const std::optional<std::int32_t> got = ParseIniInteger(text);
    if (!unsure) FUZZ_CHECK(got == expected);
    else if (got) FUZZ_CHECK(expected.has_value());  // never accepts what the rules reject
}

std::int32_t ExpectedExportInt(const TIniFile& ini, std::string_view key, std::int32_t def)
{
    const std::optional<std::string> v = ini.ReadValue("Export", key);
    if (!v) return def;
    return ParseIniInteger(*v).value_or(def);
}

std::uint16_t ExpectedWindow(const TIniFile& ini, std::string_view key, std::uint16_t def)
{
    const std::optional<std::string> v = ini.ReadValue("RAM", key);
    if (!v) return def;
    const std::optional<std::int32_t> n = ParseIniInteger(*v);
    return n ? static_cast<std::uint16_t>(*n) : def;
}

// What ReadSettings takes must be what the document holds under the twelve keys.
void CheckRead(const TIniFile& ini, const TSC61860& m, const TSettingsValues& v)
{
    FUZZ_CHECK(v.RomFileName == ini.ReadValue("ROM", "FileName").value_or(std::string(kDefaultRomFileName)));
    FUZZ_CHECK(v.RamStart == ExpectedWindow(ini, "RamStart", m.RamStart));
    FUZZ_CHECK(v.RamEnd == ExpectedWindow(ini, "RamEnd", m.RamEnd));
    FUZZ_CHECK(v.VramStart == ExpectedWindow(ini, "VramStart", m.VramStart));
    FUZZ_CHECK(v.VramEnd == ExpectedWindow(ini, "VramEnd", m.VramEnd));
    const TExportRec& e = v.ExportRec;
    FUZZ_CHECK(e.ident == ExpectedExportInt(ini, "ident", 38));
    FUZZ_CHECK(e.pcid == ExpectedExportInt(ini, "pcid", 1245));
    FUZZ_CHECK(e.basefreq == ExpectedExportInt(ini, "basefreq", 4000));
    FUZZ_CHECK(e.realfreq == ExpectedExportInt(ini, "realfreq", 4009));
    FUZZ_CHECK(e.pc == ini.ReadValue("Export", "pc").value_or("1245"));
    FUZZ_CHECK(e._type == ini.ReadValue("Export", "type").value_or("bin"));
    FUZZ_CHECK(e._typew == ini.ReadValue("Export", "typew").value_or("img"));
    FUZZ_CHECK(e.name.empty() && e.startaddr == 0 && e.entryaddr == 0 && e.datasize == 0 && e.total == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The windows before the read are the defaults of the RAM keys.
    static TSC61860 machine;
    Reset(machine);
    if (size >= 4) {
        machine.RamStart = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
        machine.VramEnd = static_cast<std::uint16_t>(data[2] << 8 | data[3]);
    }

    TIniFile ini = TIniFile::Parse(text);
    const TSettingsValues first = ReadSettings(ini, machine);
    CheckRead(ini, machine, first);
    WriteSettings(ini, first);
    FUZZ_CHECK(ini.ReadValue("RAM", "RamStart") == "0x" + IntToHex(first.RamStart, 4));
    FUZZ_CHECK(ini.ReadValue("Export", "ident") == std::to_string(first.ExportRec.ident));

    // The recent files: at most eight, each once; a file remembered comes back first after a write
    // and a read, and the rest keep their order.
    TFileHistory files = ReadFileHistory(ini);
    FUZZ_CHECK(files.Recent.size() <= kMaxRecentFiles);
    for (std::size_t i = 0; i < files.Recent.size(); ++i) {
        FUZZ_CHECK(!files.Recent[i].empty());
        for (std::size_t j = i + 1; j < files.Recent.size(); ++j) FUZZ_CHECK(files.Recent[i] != files.Recent[j]);
    }
    const std::string remembered = size >= 6 ? std::string(text.substr(size / 2, 12)) : std::string("/a.asm");
    RememberFile(files, remembered, remembered);
    WriteFileHistory(ini, files);
    FUZZ_CHECK(ReadFileHistory(TIniFile::Parse(ini.Text())) == files);

    // The debugger's keys: any text reads as a rule set and a budget above 0, which read back as written.
    const TDebugSettings debug = ReadDebugSettings(ini);
    FUZZ_CHECK(debug.InstructionBudget > 0);
    TIniFile debugIni = ini;
    WriteRules(debugIni, debug.Rules);
    WriteInstructionBudget(debugIni, debug.InstructionBudget);
    const TDebugSettings debugAgain = ReadDebugSettings(TIniFile::Parse(debugIni.Text()));
    FUZZ_CHECK(debugAgain.Rules == debug.Rules && debugAgain.InstructionBudget == debug.InstructionBudget);

    // The machine model: a name read is a model or a message; a model written reads back as itself,
    // with its windows as the RAM keys.
    const TMachineSetting setting = ReadMachineModel(ini);
    FUZZ_CHECK(setting.Model == nullptr || setting.Problem.empty());
    TIniFile machineIni = ini;
    const TMachineModel& model = setting.Model ? *setting.Model : MachineModels()[size % MachineModels().size()];
    WriteMachineModel(machineIni, model);
    const TIniFile machineAgain = TIniFile::Parse(machineIni.Text());
    FUZZ_CHECK(ReadMachineModel(machineAgain).Model == &model);
    FUZZ_CHECK(ReadSettings(machineAgain, machine).RamStart == model.Ram.Start);

    const std::string written = ini.Text();
    const TIniFile again = TIniFile::Parse(written);
    FUZZ_CHECK(SameDocument(ini, again));
    FUZZ_CHECK(again.Text() == written);
    // A file that does not start with a byte-order mark keeps its comments, whatever else it holds.
    if (!text.starts_with("\xEF\xBB\xBF")) FUZZ_CHECK(KeepsComments(text, written));
    // A problem names a line of the text, in file order.
    int lastLine = 0;
    for (const TIniProblem& problem : ini.Problems()) {
        FUZZ_CHECK(problem.Line >= lastLine && problem.Line >= 1);
        lastLine = problem.Line;
    }
    const TSettingsValues second = ReadSettings(again, machine);
    FUZZ_CHECK(SameValues(first, second));

    // The CFG description keeps one line per key whatever the texts hold.
    const TExportRec& rec = first.ExportRec;
    const std::string cfg = MakeCfgText(rec, machine.RamStart, size);
    std::size_t lines = 0;
    for (std::size_t at = cfg.find("\r\n"); at != std::string::npos; at = cfg.find("\r\n", at + 2)) ++lines;
    const std::size_t emptyTexts = rec.pc.empty() + rec._type.empty() + rec._typew.empty();
    FUZZ_CHECK(lines == 12 - emptyTexts);
    FUZZ_CHECK(cfg.rfind("name=\r\n", 0) == 0 && cfg.size() >= 2 && cfg.compare(cfg.size() - 2, 2, "\r\n") == 0);

    // The integer reader on every line of the input and on a few slices of it.
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        CheckInteger(text.substr(pos, end - pos));
        pos = end + 1;
    }
    FuzzedDataProvider in(data, size);
    for (int i = 0; i < 8 && in.remaining_bytes() > 0; ++i) CheckInteger(in.ConsumeRandomLengthString(24));
    // Numbers written back by the program must read as themselves.
    const std::int32_t n = in.ConsumeIntegral<std::int32_t>();
    FUZZ_CHECK(ParseIniInteger(std::to_string(n)) == n);
    FUZZ_CHECK(ParseIniInteger("0x" + IntToHex(static_cast<std::uint32_t>(n), 8)) == n);
    return 0;
}
