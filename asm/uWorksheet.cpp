#include "uWorksheet.h"

#include <utility>

#include "uFileIO.h"
#include "uSC61860Const.h"

#include <algorithm>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnreadable = "??";
constexpr std::string_view kTwiceNote = "label defined twice";
constexpr std::string_view kTableNote = "the table has";

bool IsInvalid(std::string_view mcode) { return mcode.find(kUnreadable) != std::string_view::npos; }

// Length in bytes of the well-formed UTF-8 sequence at text[i], or 0 when it is malformed.
std::size_t Utf8Length(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n;
    if (c < 0x80) { cp = c; return 1; }
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (cc & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The editor counts text in UTF-16 units; the operand's compact form depends on that length. Each unit
// of a non-ASCII character becomes '~', which like the character itself is neither blank nor digit.
std::string AsEditorUnits(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t n = Utf8Length(text, i, cp);
        if (n == 1) out.push_back(text[i]);
        else out.append(n == 4 ? 2 : 1, '~');
        i += n == 0 ? 1 : n;
    }
    return out;
}

// Bytes in an M code text: its blank-separated pieces, "??" among them.
std::uint32_t MCodeByteCount(std::string_view mcode)
{
    mcode = TrimView(mcode);
    if (mcode.empty()) return 0;
    return 1 + static_cast<std::uint32_t>(std::count(mcode.begin(), mcode.end(), ' '));
}

// A CASE2 table's bytes for a case count: opcode, three per case, two for the default.
std::uint32_t TableLength(int caseCount) { return 1 + 3 * static_cast<std::uint32_t>(caseCount) + 2; }

bool IsTableIndex(std::int64_t o) { return o >= 0 && o < kOpcodeCount; }

// A CASE1 operand's first byte is its case count; an unreadable one counts as 2.
int CaseCountOf(const std::string& operand) { return HexToIntDef(std::string_view(operand).substr(0, 2), 2); }

std::string DefaultOperand(int opcode, int bytes, int caseCount)
{
    std::string s;
    if (opcode == kOpCASE2) {
        for (int k = 1; k <= caseCount; ++k) s += IntToHex(k, 2) + " 00 00 ";
        s += "00 00";
    } else if (opcode == kOpCASE1) {
        s = "02 00 00";
    } else {
        for (int k = 0; k < bytes; ++k) s += k == 0 ? "00" : " 00";
    }
    return TrimText(s);
}


}  // namespace

const TCellText& TWorksheetLine::Text(int col) const
{
    return const_cast<TWorksheetLine*>(this)->Text(col);
}

TCellText& TWorksheetLine::Text(int col)
{
    switch (col) {
    case colMarker: return Marker;
    case colAddress: return Address;
    case colMCode: return MCode;
    case colLabel: return Label;
    case colOpCode: return OpCode;
    case colOperand: return Operand;
    default: return Description;
    }
}

TWorksheet::TWorksheet() { New(); }

std::int64_t TWorksheet::RowOpcode(int line) const
{
    return line >= 0 && line < LineCount() ? Lines[line].RowOpcode : 0;
}

void TWorksheet::SetText(int line, int col, std::string text)
{
    TCellText& cell = Lines[line].Text(col);
    if (cell == text) return;
    cell = std::move(text);
    Changed(line);
}

void TWorksheet::SetEditText(int col, int line, const std::string& value)
{
    const bool inside = line >= 0 && line < LineCount();
    if (inside && col >= 0 && col < kWorksheetColCount) SetText(line, col, value);
    if (!Commit.Ready(value)) return;
    if (inside) {
        if (col == colOpCode) CommitOpCode(line);
        else if (col == colOperand) CommitOperand(line);
        // A new operand or label may resolve names elsewhere; a line that turned "??" frees its room.
        if (col == colOperand || col == colLabel) AssignAddresses();
    }
    Commit.Reset();
}

void TWorksheet::InsertLine(int line)
{
    line = std::clamp(line, 0, LineCount());
    Lines.insert(Lines.begin() + line, TWorksheetLine{});
    if (static_cast<std::size_t>(line) < LinesBeforeOrg) ++LinesBeforeOrg;
    FPassValid = std::min(FPassValid, line);
    FCellsValid = std::min(FCellsValid, line);
    for (int& i : FChanges.Lines)
        if (i >= line) ++i;
    AssignAddresses();
}

void TWorksheet::DeleteLine(int line)
{
    if (line < 0 || line >= LineCount()) return;
    if (LineCount() == 1) {
        Lines[0] = TWorksheetLine{};
        Changed(0);
        return;
    }
    Lines.erase(Lines.begin() + line);
    if (static_cast<std::size_t>(line) < LinesBeforeOrg) --LinesBeforeOrg;
    FPassValid = std::min(FPassValid, line);
    FCellsValid = std::min(FCellsValid, line);
    std::erase(FChanges.Lines, line);
    for (int& i : FChanges.Lines)
        if (i > line) --i;
    AssignAddresses();
}

void TWorksheet::CommitOpCode(int line)
{
    TWorksheetLine& l = Lines[line];
    SetSpelled(line, false, {});
    // An emptied OP code keeps its RowOpcode; the empty M code keeps the line out of everything else.
    if (l.OpCode.empty()) {
        SetText(line, colAddress, {});
        SetText(line, colMCode, {});
        SetText(line, colOperand, {});
        AssignAddresses();
        return;
    }
    std::string op = TrimText(UpperAscii(l.OpCode));
    // A listing's spelling in the OP code cell alone ("LP 20", "LIA &5A"): the words after the
    // mnemonic are the operand.
    if (const std::size_t blank = op.find_first_of(" \t"); blank != std::string::npos && !FindInstructionName(op)) {
        std::string mnemonic = op.substr(0, blank);
        const std::int32_t hex = HexToIntDef(mnemonic, -1);
        if (FindInstructionName(mnemonic) ||
            (hex >= 0 && hex < kOpcodeCount && OpcodeTable[hex].Mnemonic != kUndefinedMnemonic)) {
            SetText(line, colOperand, TrimText(std::string_view(l.OpCode).substr(l.OpCode.find_first_of(" \t", l.OpCode.find_first_not_of(" \t")))));
            op = std::move(mnemonic);
        }
    }
    // Hexadecimal entry of an opcode; larger values such as "ADB" stay mnemonics.
    const std::int32_t v = HexToIntDef(op, -1);
    if (v >= 0 && v < kOpcodeCount && OpcodeTable[v].Mnemonic != kUndefinedMnemonic)
        op = std::string(OpcodeTable[v].Mnemonic);
    SetText(line, colOpCode, op);

    const std::optional<TInstructionName> name = FindInstructionName(op);
    // Only a CASE2 table reads the count; looking it up for every line made opening quadratic.
    const int caseCount = name && name->Form == TOpForm::Table && name->Index == kOpCASE2 ? PrecedingCaseCount(line) : 2;
    if (name && name->Form != TOpForm::Table) {
        if (TrimView(l.Operand).empty()) SetText(line, colOperand, name->Form == TOpForm::LP ? "00" : "00 00");
        if (!ApplySpelled(*name, line, caseCount)) MarkUnreadable(line);
    } else if (!name) {
        MarkUnreadable(line);
    } else {
        const int i = name->Index;
        const int b = OpcodeTable[i].OperandBytes;
        if (TrimView(l.Operand).empty()) SetText(line, colOperand, DefaultOperand(i, b, caseCount));
        std::string operand = NormalizedOperand(i, b, line);
        if (!IsInvalid(operand) || !ApplySpelled(*name, line, caseCount)) {
            SetText(line, colOperand, std::move(operand));
            const std::string t = " " + l.Operand;
            SetText(line, colMCode, i < kOpDB ? TrimText(IntToHex(i, 2) + t) : TrimText(t));
            if (b > 0) SetText(line, colOperand, TrimText(t));
            SetRowOpcode(line, i);
        }
    }
    AssignAddresses();
}

void TWorksheet::MarkUnreadable(int line)
{
    SetRowOpcode(line, kNoOpcode);
    SetText(line, colAddress, {});
    SetText(line, colMCode, std::string(kUnreadable));
}

void TWorksheet::CommitOperand(int line)
{
    const TWorksheetLine& l = Lines[line];
    const std::int64_t o = l.RowOpcode;
    SetSpelled(line, false, {});
    // LP and CAL read their parameter from the operand whatever the line held before.
    const std::optional<TInstructionName> name = FindInstructionName(l.OpCode);
    if (name && name->Form != TOpForm::Table) {
        // An emptied parameter reads as unknown bytes, as a table instruction's does.
        if (TrimView(l.Operand).empty()) SetText(line, colOperand, name->Form == TOpForm::LP ? "??" : "?? ??");
        if (!ApplySpelled(*name, line, 2)) MarkUnreadable(line);
        return;
    }
    // A slot holding anything but a table index counts as no instruction.
    if (IsTableIndex(o) && !TrimView(l.MCode).empty()) {
        const int op = static_cast<int>(o);
        const int b = OpcodeTable[op].OperandBytes;
        if (b <= 0) {
            SetText(line, colOperand, {});
            SetText(line, colMCode, IntToHex(op, 2));
        } else {
            std::string operand = NormalizedOperand(op, b, line);
            if (IsInvalid(operand) && ApplySpelled({op, TOpForm::Table}, line, PrecedingCaseCount(line))) return;
            SetText(line, colOperand, std::move(operand));
            SetText(line, colMCode, op >= kOpDB ? l.Operand.str() : IntToHex(op, 2) + " " + l.Operand);
        }
    } else {
        SetText(line, colMCode, l.OpCode.empty() ? std::string() : std::string(kUnreadable));
        SetText(line, colOperand, {});
        SetRowOpcode(line, kNoOpcode);
    }
}

bool TWorksheet::ApplySpelled(TInstructionName name, int line, int caseCount)
{
    std::optional<TSpelledLine> r = AssembleSpelled(name, Lines[line].Operand, caseCount, nullptr, 0);
    if (!r) return false;
    SetText(line, colOperand, std::move(r->Operand));
    SetText(line, colMCode, std::move(r->MCode));
    SetRowOpcode(line, r->Opcode);
    if (r->Opcode == kNoOpcode) SetText(line, colAddress, {});
    SetSpelled(line, r->UsesLabels, std::move(r->Problem));
    return true;
}

void TWorksheet::SetSpelled(int line, bool labelOperand, std::string problem)
{
    TWorksheetLine& l = Lines[line];
    if (l.LabelOperand == labelOperand && l.Problem == problem) return;
    l.LabelOperand = labelOperand;
    l.Problem = std::move(problem);
    Changed(line);
}

void TWorksheet::SetRowOpcode(int line, std::int64_t opcode)
{
    if (Lines[line].RowOpcode == opcode) return;
    Lines[line].RowOpcode = opcode;
    Changed(line);
}

int TWorksheet::PrecedingCaseCount(int line) const
{
    // The pass keeps the count before every line up to the first line changed since.
    if (line >= 0 && line <= FPassValid && static_cast<std::size_t>(line) < FPass.size()) return FPass[line].CaseCount;
    for (int i = std::min(line, LineCount()) - 1; i >= 0; --i)
        if (Lines[i].RowOpcode == kOpCASE1) return CaseCountOf(Lines[i].Operand);
    return 2;
}

void TWorksheet::NormalizeOperand(int Opcode, int Count, int line)
{
    SetText(line, colOperand, NormalizedOperand(Opcode, Count, line));
}

std::string TWorksheet::NormalizedOperand(int Opcode, int Count, int line) const
{
    if (Count <= 0) return {};
    if (Opcode == kOpCASE2) Count = PrecedingCaseCount(line) * 3 + 2;
    const auto count = static_cast<std::size_t>(Count);

    std::string s = TrimText(AsEditorUnits(UpperAscii(Lines[line].Operand)));
    // Compact form: the length alone decides, blanks inside or not.
    if (s.size() == 2 * count) {
        std::string spaced;
        spaced.reserve(3 * count);
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0) spaced.push_back(' ');
            spaced.append(s, 2 * k, 2);
        }
        s = TrimText(spaced);
    }

    // Split at every blank, empty pieces included, cut or padded to count pieces.
    std::string out;
    out.reserve(3 * count);
    const std::string_view text(s);
    std::size_t pos = 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::string_view piece;
        if (pos <= text.size()) {
            std::size_t end = text.find(' ', pos);
            if (end == std::string_view::npos) end = text.size();
            piece = text.substr(pos, end - pos);
            pos = end + 1;
        }
        const std::int32_t v = HexToIntDef(piece, -1);
        if (v == -1) out += "?? ";
        else out += IntToHex(static_cast<std::uint32_t>(v) & 0xFF, 2) + ' ';
    }
    return TrimText(out);
}

void TWorksheet::New()
{
    Lines.assign(1, TWorksheetLine{});
    LinesBeforeOrg = 0;
    FPassValid = FCellsValid = 0;
    Lines[0].RowOpcode = kNoOpcode;
    FChanges = {};
    FChanges.Shape = true;
}

void TWorksheet::AssignAddresses()
{
    WriteAddresses();
    ResolveLabels();
}

void TWorksheet::ResolveLabels()
{
    if (FDeferLabels) {
        FPendingLabels = true;
        return;
    }
    UpdatePass();
    Resolve();
}

void TWorksheet::DeferLabels(bool defer)
{
    FDeferLabels = defer;
    if (defer || !FPendingLabels) return;
    FPendingLabels = false;
    ResolveLabels();
}

void TWorksheet::UpdatePass() const
{
    if (FPassLocate != LocateAddress) FPassValid = FCellsValid = 0;
    const int n = LineCount();
    if (FPassValid >= n && FPass.size() == Lines.size() + 1) return;
    // Lines above the first one changed since the last pass would get the same addresses again.
    const int from = std::min(FPassValid, n);
    FPass.resize(Lines.size() + 1);
    if (from == 0) FPass[0] = {LocateAddress, 2, false, false};
    std::uint32_t a = FPass[from].Address;
    int c = FPass[from].CaseCount;
    for (int i = from; i < n; ++i) {
        const TWorksheetLine& l = Lines[i];
        // A label operand's length does not depend on its value, so its line takes room resolved or not.
        const bool room = IsTableIndex(l.RowOpcode) && !l.MCode.empty() && (!IsInvalid(l.MCode) || l.LabelOperand);
        const std::uint32_t length = room ? MCodeByteCount(l.MCode) : 0;
        // The table's length must be the one its CASE1 count gives, or the jump lands elsewhere.
        const bool mismatch = room && l.RowOpcode == kOpCASE2 && !IsInvalid(l.MCode) && length != TableLength(c);
        FPass[i] = {a, c, room, mismatch};
        a = (a + length) & 0xFFFF;
        // The count applies from the line after a CASE1 line, whatever that line's M code holds.
        if (l.RowOpcode == kOpCASE1) c = CaseCountOf(l.Operand);
    }
    FPass[Lines.size()] = {a, c, false, false};
    FPassValid = n;
    FPassLocate = LocateAddress;
}

void TWorksheet::WriteAddresses()
{
    UpdatePass();
    const int n = LineCount();
    // A line that holds an instruction shows where it stands, "??" or not, so that its cell does not
    // depend on the order the lines were typed in; it takes room only when its bytes are known.
    for (int i = std::min(FCellsValid, n); i < n; ++i) {
        const TWorksheetLine& l = Lines[i];
        if (FPass[i].Room || (IsTableIndex(l.RowOpcode) && !l.MCode.empty()))
            SetText(i, colAddress, IntToHex(FPass[i].Address, 4));
    }
    // An Address cell takes no part in the pass.
    FPassValid = n;
    FCellsValid = n;
}

void TWorksheet::Resolve()
{
    const int n = LineCount();
    // Resolving never changes a line's length, so the pass stays valid through the cells it sets.
    const int passValid = FPassValid, cellsValid = FCellsValid;
    bool labels = false, users = false;
    for (int i = 0; i < n; ++i) {
        const TWorksheetLine& l = Lines[i];
        labels = labels || !l.Label.empty();
        users = users || l.LabelOperand;
        // Notes on labels defined twice are given afresh below.
        if (!l.LabelOperand && l.Problem.starts_with(kTwiceNote)) SetSpelled(i, false, {});
        if (FPass[i].Mismatch && (l.Problem.empty() || l.Problem.starts_with(kTableNote))) {
            const std::uint32_t entries = (MCodeByteCount(l.MCode) - 3) / 3;
            SetSpelled(i, l.LabelOperand,
                       std::string(kTableNote) + " " + std::to_string(entries) + " entries; the CASE1 line above gives " +
                           std::to_string(FPass[i].CaseCount) + ": type the operand again");
        } else if (!FPass[i].Mismatch && l.Problem.starts_with(kTableNote)) {
            SetSpelled(i, l.LabelOperand, {});
        }
    }
    if (labels || users) {
        FLabels.Clear();
        std::vector<std::pair<int, std::string>> twice;
        for (int i = 0; i < n; ++i) {
            const std::string_view name = LabelName(Lines[i].Label);
            if (name.empty() || FLabels.Add(name, static_cast<std::uint16_t>(FPass[i].Address), i)) continue;
            twice.emplace_back(i, std::string(kTwiceNote) + ": " + std::string(name) + ", first on line " +
                                      std::to_string(FLabels.Find(name)->Line + 1));
        }
        for (int i = 0; i < n && users; ++i) {
            const TWorksheetLine& l = Lines[i];
            if (!l.LabelOperand) continue;
            const bool cal = l.RowOpcode >= 0xE0 && l.RowOpcode <= 0xFF;
            const TInstructionName name{cal ? 0xE0 : static_cast<int>(l.RowOpcode),
                                        cal ? TOpForm::CAL : TOpForm::Table};
            const int caseCount = l.RowOpcode == kOpCASE2 ? FPass[i].CaseCount : 2;
            std::optional<TSpelledLine> r =
                AssembleSpelled(name, l.Operand, caseCount, &FLabels, static_cast<std::uint16_t>(FPass[i].Address));
            // Resolving keeps every line's length, so that no other line moves: a table that no longer
            // reads under its case count keeps its bytes' number as unknown bytes.
            const std::uint32_t length = MCodeByteCount(l.MCode);
            if (!r || MCodeByteCount(r->MCode) != length) {
                std::string unknown = IntToHex(static_cast<std::uint32_t>(l.RowOpcode), 2);
                for (std::uint32_t k = 1; k < length; ++k) unknown += " ??";
                SetText(i, colMCode, std::move(unknown));
                SetSpelled(i, true, "the operand does not fit the case count");
                continue;
            }
            SetText(i, colMCode, std::move(r->MCode));
            SetRowOpcode(i, r->Opcode);
            SetSpelled(i, true, std::move(r->Problem));
        }
        for (auto& [i, note] : twice)
            if (Lines[i].Problem.empty()) SetSpelled(i, Lines[i].LabelOperand, std::move(note));
    }
    FPassValid = passValid;
    FCellsValid = cellsValid;
}

std::optional<int> TWorksheet::FirstInvalidLine() const
{
    UpdatePass();
    for (int i = 0; i < LineCount(); ++i)
        if (IsInvalid(Lines[i].MCode) || FPass[i].Mismatch) return i;
    return std::nullopt;
}

std::optional<int> TWorksheet::NextInvalidLine(int from, bool forward) const
{
    const int count = LineCount();
    int start = from;
    if (start < 0 || start >= count) start = forward ? -1 : count;
    for (int step = 1; step <= count; ++step) {
        const int i = ((forward ? start + step : start - step) % count + count) % count;
        if (IsInvalid(Lines[i].MCode)) return i;
    }
    return std::nullopt;
}

std::string TWorksheet::InvalidLineText(int line) const
{
    std::string text = "Line " + std::to_string(line + 1) + " does not assemble";
    const std::string& reason = Lines[line].Problem;
    if (!reason.empty()) text += ": " + reason;
    return text;
}

void TWorksheet::ShowPCMarker(std::uint16_t Address)
{
    UpdatePass();
    const int n = LineCount();
    for (int i = 0; i < n; ++i) {
        const bool at = FPass[i].Room && FPass[i].Address == Address;
        SetText(i, colMarker, at ? kPCMarker : "");
    }
    FPassValid = n;  // the marker takes no part in the pass
}

std::optional<std::uint16_t> TWorksheet::LineAddress(int line) const
{
    if (line < 0 || line >= LineCount()) return std::nullopt;
    UpdatePass();
    if (!FPass[line].Room) return std::nullopt;
    return static_cast<std::uint16_t>(FPass[line].Address);
}

std::uint32_t TWorksheet::LineLength(int line) const
{
    if (line < 0 || line >= LineCount()) return 0;
    UpdatePass();
    return FPass[line].Room ? MCodeByteCount(Lines[line].MCode) : 0;
}

std::vector<std::uint8_t> TWorksheet::ProgramBytes() const
{
    std::vector<std::uint8_t> bytes;
    for (const TWorksheetLine& l : Lines) {
        const std::string_view mcode = TrimView(l.MCode);
        if (mcode.empty()) continue;
        std::size_t pos = 0;
        while (pos <= mcode.size()) {
            std::size_t end = mcode.find(' ', pos);
            if (end == std::string_view::npos) end = mcode.size();
            const std::int32_t v = HexToIntDef(TrimView(mcode.substr(pos, end - pos)), 0);
            bytes.push_back(static_cast<std::uint8_t>(v));
            pos = end + 1;
        }
    }
    return bytes;
}

TLineChanges TWorksheet::TakeChanges()
{
    TLineChanges taken = std::move(FChanges);
    FChanges = {};
    std::sort(taken.Lines.begin(), taken.Lines.end());
    taken.Lines.erase(std::unique(taken.Lines.begin(), taken.Lines.end()), taken.Lines.end());
    return taken;
}

void TWorksheet::MarkAllChanged()
{
    FPassValid = FCellsValid = 0;
    FChanges.All = true;
    FChanges.Lines.clear();
}

void TWorksheet::Changed(int line)
{
    FPassValid = std::min(FPassValid, line);
    FCellsValid = std::min(FCellsValid, line);
    if (FChanges.Shape || FChanges.All) return;
    FChanges.Lines.push_back(line);
    // A pass over the whole sheet (new addresses) is shown whole rather than listed.
    if (FChanges.Lines.size() > 64 && FChanges.Lines.size() > Lines.size() / 4) {
        FChanges.All = true;
        FChanges.Lines.clear();
    }
}

std::string MakeCfgText(const TExportRec& rec, std::uint16_t locate, std::size_t size)
{
    std::string text;
    const auto line = [&text](std::string_view key, const std::string& value) {
        text.append(key).append("=").append(value).append("\r\n");
    };
    // Empty text values are left out; "name=" is always written without one.
    const auto textLine = [&line](std::string_view key, const std::string& value) {
        if (!value.empty()) line(key, value);
    };
    line("name", {});
    line("ident", std::to_string(rec.ident));
    textLine("pc", rec.pc);
    line("pcid", std::to_string(rec.pcid));
    line("basefreq", std::to_string(rec.basefreq));
    line("realfreq", std::to_string(rec.realfreq));
    textLine("type", rec._type);
    textLine("typew", rec._typew);
    line("startaddr", std::to_string(locate));
    line("; entryaddr", "0");
    line("datasize", std::to_string(size));
    line("total", std::to_string(size));
    return text;
}

std::string ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        const std::size_t n = Utf8Length(utf8, i, cp);
        out.push_back(n != 0 && cp <= 0xFF ? static_cast<char>(cp) : '?');
        i += n == 0 ? 1 : n;
    }
    return out;
}

std::string FormatExportName(std::string_view pc, const std::tm& time)
{
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "_%04lld%02d%02d%02d%02d%02d.IMG", static_cast<long long>(time.tm_year) + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    std::string name = "PC";
    name.append(pc).append(stamp);
    return name;
}

fs::path CfgPathFor(const fs::path& img)
{
    fs::path cfg = img;
    std::string ext = UpperAscii(img.extension().string());
    // A chosen name ending in .CFG would otherwise be overwritten by its own description.
    if (ext == ".CFG") return cfg += ".CFG";
    return cfg.replace_extension(".CFG");
}

void WriteExportFiles(const fs::path& img, const std::vector<std::uint8_t>& bytes, const TExportRec& rec,
                      std::uint16_t locate)
{
    // Neither file is written while the other could not be: no new IMG beside an old CFG.
    const fs::path cfg = CfgPathFor(img);
    CheckReplaceable(img);
    CheckReplaceable(cfg);
    WriteFileWhole(img, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    WriteFileWhole(cfg, ToLatin1(MakeCfgText(rec, locate, bytes.size())));
}
