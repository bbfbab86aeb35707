#include "uWorksheetSource.h"

#include "uLabels.h"
#include "uSC61860Const.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The editor's text reported once while typing and once more as the editor closes.
void Type(TWorksheet& sheet, int col, int line, const std::string& text)
{
    sheet.SetEditText(col, line, text);
    sheet.SetEditText(col, line, text);
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The number of bytes in an operand as the worksheet writes it ("12 ?? 34"), or -1 for other texts.
int NormalizedByteCount(std::string_view operand)
{
    if ((operand.size() + 1) % 3 != 0) return -1;
    for (std::size_t i = 0; i < operand.size(); i += 3) {
        if (i + 2 < operand.size() && operand[i + 2] != ' ') return -1;
        const std::string_view pair = operand.substr(i, 2);
        if (pair != "??" && !(IsUpperHex(pair[0]) && IsUpperHex(pair[1]))) return -1;
    }
    return static_cast<int>((operand.size() + 1) / 3);
}

// Runs typing on line while the CASE1 line nearest above it announces count cases: its count is typed
// for the while and typed back afterwards; without such a line, one is put in above for the while.
// typing gets the line's index at that time.
void WithCaseCount(TWorksheet& sheet, int line, int count, const std::function<void(int)>& typing)
{
    if (sheet.PrecedingCaseCount(line) == count) {
        typing(line);
        return;
    }
    const std::string countText = IntToHex(static_cast<std::uint32_t>(count), 2);
    for (int j = line - 1; j >= 0; --j) {
        if (sheet.RowOpcode(j) != kOpCASE1) continue;
        const std::string kept = sheet.Lines[j].Operand;
        Type(sheet, colOperand, j, countText + (kept.size() > 2 ? kept.substr(2) : " 00 00"));
        typing(line);
        Type(sheet, colOperand, j, kept);
        return;
    }
    sheet.InsertLine(line);
    Type(sheet, colOpCode, line, "CASE1");
    Type(sheet, colOperand, line, countText + " 00 00");
    typing(line + 1);
    sheet.DeleteLine(line);
}

// The instruction whose operand normalizes to bytes operand bytes as they stand, or -1.
int InstructionWithOperandBytes(int bytes)
{
    switch (bytes) {
    case 1: return kOpDB;
    case 2: return kOpDB + 1;
    case 3: return kOpCASE1;
    case 4: return kOpDB + 2;
    case 8: return kOpDB + 3;
    default: return (bytes - 2) % 3 == 0 && bytes <= 3 * 0xFF + 2 ? kOpCASE2 : -1;
    }
}

// Whether an LP line leaves operand as it is, so that it stays when the OP code changes.
bool LPKeeps(const std::string& operand)
{
    const std::optional<TSpelledLine> r = AssembleSpelled(*FindInstructionName("LP"), operand, 2, nullptr, 0);
    return !r || r->Operand == operand;
}

// Typing a line in order gives every operand but those that an earlier state of the worksheet left.
void RetypeKeptOperand(TWorksheet& sheet, int line, const TSourceLine& source)
{
    const TWorksheetLine& l = sheet.Lines[line];
    if (l.Operand == source.Operand) return;
    const int bytes = NormalizedByteCount(source.Operand);
    if (!FindInstructionName(l.OpCode)) {
        // The operand stayed when the OP code was changed to one that names no instruction. LP keeps
        // every text it cannot read as typed, labels and listing spellings among them.
        const int op = bytes > 0 ? InstructionWithOperandBytes(bytes) : -1;
        if (op < 0 && !LPKeeps(source.Operand)) return;
        const std::string mnemonic = op >= 0 ? std::string(OpcodeTable[op].Mnemonic) : "LP";
        // Blanks alone leave the OP code empty and the line marked "??", as the user got it.
        const std::string opcode = source.OpCode.empty() ? " " : source.OpCode;
        const auto typing = [&](int at) {
            Type(sheet, colOpCode, at, mnemonic);
            Type(sheet, colOperand, at, source.Operand);
            Type(sheet, colOpCode, at, opcode);
        };
        if (op == kOpCASE2) WithCaseCount(sheet, line, (bytes - 2) / 3, typing);
        else typing(line);
    } else if (l.RowOpcode == kOpCASE2) {
        // The table kept the length of the CASE1 count it was typed under.
        const int count = bytes > 0 ? ((bytes - 2) % 3 == 0 ? (bytes - 2) / 3 : -1) : SpelledCaseCount(source.Operand);
        if (count >= 0)
            WithCaseCount(sheet, line, count, [&](int at) { Type(sheet, colOperand, at, source.Operand); });
    }
}

}  // namespace

bool LoadSource(TWorksheet& sheet, const TSourceText& source, const TProgress& progress)
{
    const std::size_t total = source.Lines.size();
    sheet.New();
    sheet.Commit.Reset();
    if (source.Org) sheet.LocateAddress = *source.Org;
    sheet.DeferLabels(true);
    // Room for every line at once: growing line by line would copy the lines again and again.
    sheet.Lines.reserve(source.Lines.size());
    for (std::size_t i = 0; i < total; ++i) {
        if (!ReportProgressEvery(progress, i, total)) return false;
        const auto line = static_cast<int>(i);
        // The Down key adds each further line.
        if (line > 0) sheet.InsertLine(line);
        const TSourceLine& s = source.Lines[i];
        if (!s.Label.empty()) Type(sheet, colLabel, line, s.Label);
        if (!s.OpCode.empty()) Type(sheet, colOpCode, line, s.OpCode);
        if (!s.Operand.empty()) Type(sheet, colOperand, line, s.Operand);
        if (!s.Description.empty()) Type(sheet, colDescription, line, s.Description);
    }
    sheet.LinesBeforeOrg = source.Org ? std::min(source.LinesBeforeOrg, total) : 0;
    bool retyped = false;
    for (std::size_t i = 0; i < source.Lines.size(); ++i) {
        const auto line = static_cast<int>(i);
        const std::string before = sheet.Lines[i].Operand;
        RetypeKeptOperand(sheet, line, source.Lines[i]);
        retyped = retyped || sheet.Lines[i].Operand != before;
    }
    // Retyping may have moved addresses on the way; the lines as they stand decide them.
    if (retyped) sheet.AssignAddresses();
    sheet.DeferLabels(false);
    return ReportProgress(progress, total, total);
}

TSourceText SaveSource(const TWorksheet& sheet)
{
    TSourceText source{sheet.LocateAddress, {}, sheet.LinesBeforeOrg};
    source.Lines.reserve(sheet.Lines.size());
    for (const TWorksheetLine& l : sheet.Lines) source.Lines.push_back({l.Label, l.OpCode, l.Operand, l.Description});
    return source;
}

namespace {

// The blank-separated pieces of an operand as typed.
std::vector<std::string_view> OperandPieces(std::string_view operand)
{
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    while (i < operand.size()) {
        while (i < operand.size() && static_cast<unsigned char>(operand[i]) <= ' ') ++i;
        const std::size_t start = i;
        while (i < operand.size() && static_cast<unsigned char>(operand[i]) > ' ') ++i;
        if (i > start) pieces.push_back(operand.substr(start, i - start));
    }
    return pieces;
}

}  // namespace

TOpenCheck CheckOpened(const TSourceText& source, const TWorksheet& sheet)
{
    TOpenCheck check;
    const int n = std::min(sheet.LineCount(), static_cast<int>(source.Lines.size()));
    std::uint64_t total = 0;
    std::unordered_map<std::string, int> used;  // label names the operands use, upper-cased
    for (int line = 0; line < n; ++line) {
        const TSourceLine& s = source.Lines[static_cast<std::size_t>(line)];
        const TWorksheetLine& l = sheet.Lines[static_cast<std::size_t>(line)];
        const int number = SourceLineNumber(source, line);
        total += sheet.LineLength(line);
        const std::vector<std::string_view> pieces = OperandPieces(s.Operand);
        for (const std::string_view piece : pieces)
            if (IsLabelName(piece)) used.emplace(UpperAscii(piece), line);
        const std::optional<TInstructionName> name = FindInstructionName(TrimText(UpperAscii(s.OpCode)));
        if (!name || name->Form != TOpForm::Table || l.MCode.empty()) continue;
        const int op = name->Index;
        if (op == kOpCASE2 && pieces.size() > 3u * 0xFF + 2) {
            check.Errors.push_back({number, "a CASE2 table holds at most 255 entries (a CASE1 count is one byte); this one has " +
                                                std::to_string((pieces.size() - 2) / 3)});
            continue;
        }
        const std::size_t takes = op == kOpCASE2 ? 3u * static_cast<std::size_t>(sheet.PrecedingCaseCount(line)) + 2
                                                 : static_cast<std::size_t>(OpcodeTable[op].OperandBytes);
        if (pieces.size() > takes && !l.LabelOperand)
            check.Warnings.push_back({number, std::to_string(pieces.size()) + " operand bytes given, " +
                                                  std::string(OpcodeTable[op].Mnemonic) + " takes " + std::to_string(takes) +
                                                  "; the rest is dropped"});
    }
    if (total > 0x10000)
        check.Errors.push_back({SourceLineNumber(source, std::max(n - 1, 0)),
                                "the program is " + std::to_string(total) +
                                    " bytes long; the address space holds 65536, so it would overwrite itself"});
    for (int line = 0; line < n; ++line) {
        const TWorksheetLine& l = sheet.Lines[static_cast<std::size_t>(line)];
        const std::string_view label = LabelName(l.Label);
        if (label.empty() || !l.Problem.starts_with("label defined twice") || used.contains(UpperAscii(label))) continue;
        check.Warnings.push_back({SourceLineNumber(source, line), l.Problem + ", and never used"});
    }
    std::stable_sort(check.Warnings.begin(), check.Warnings.end(),
                     [](const TSourceWarning& a, const TSourceWarning& b) { return a.Line < b.Line; });
    return check;
}
