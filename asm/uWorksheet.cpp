#include "uWorksheet.h"

#include "uSC61860Const.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnreadable = "??";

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

// Bytes a line of the given instruction takes in memory; c is the running case count.
std::uint32_t LineLength(int opcode, int c)
{
    if (opcode == kOpCASE2) return 1 + 3 * c + 2;
    const auto b = static_cast<std::uint32_t>(OpcodeTable[opcode].OperandBytes);
    return opcode < kOpDB ? 1 + b : b;
}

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

std::tm LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

void SetupWorksheetGrid(TGridData& grid)
{
    static constexpr const char* kCaptions[kWorksheetColCount] = {"",        "Address", "M code",     "Label",
                                                                  "OP code", "Operand", "Description"};
    TGridUpdate update(grid);
    grid.SetColCount(kWorksheetColCount);
    grid.InitGrid();
    for (int col = 0; col < kWorksheetColCount; ++col) {
        grid.SetCell(col, 0, kCaptions[col]);
        TCellKind kind;
        kind.FixedAlignment = 18;
        kind.CellAlignment = col <= colAddress ? 18 : 17;
        kind.IsInput = col >= colLabel;
        if (col == colOpCode) {
            kind.CellKind = ikComboBox;
            kind.ListWidth = 185;
            kind.ImeMode = 1;
        } else {
            kind.Items.resize(2);  // empty edit mask and number format
        }
        grid.SetCellKind(col, kind);
    }
    grid.SetRowObjects(grid.FixedRows(), kNoOpcode);
}

void FillOpcodeList(TGridData& grid)
{
    TCellKind kind = grid.CellKind(colOpCode);
    kind.Items.clear();
    for (std::string& m : ListedMnemonics()) kind.Items.push_back({std::move(m), 0});
    grid.SetCellKind(colOpCode, kind);
}

TWorksheet::TWorksheet(TGridData& grid, TSC61860& machine, IWorksheetHost& host)
    : Now(LocalNow), FGrid(grid), FMachine(machine), FHost(host)
{
}

void TWorksheet::SetEditText(int ACol, int ARow, const std::string& Value)
{
    if (!Commit.Ready(Value)) return;
    if (ARow >= FGrid.FixedRows() && ARow <= LastRow()) {
        if (ACol == colOpCode) CommitOpCode(ARow);
        else if (ACol == colOperand) CommitOperand(ARow);
    }
    Commit.Reset();
}

void TWorksheet::CommitOpCode(int row)
{
    TGridUpdate update(FGrid);
    // An emptied OP code keeps its RowOpcode; the empty M code keeps the line out of everything else.
    if (FGrid.Cell(colOpCode, row).empty()) {
        FGrid.SetCell(colAddress, row, {});
        FGrid.SetCell(colMCode, row, {});
        FGrid.SetCell(colOperand, row, {});
        AssignAddresses();
        return;
    }
    std::string op = TrimText(UpperAscii(FGrid.Cell(colOpCode, row)));
    // Hexadecimal entry of an opcode; larger values such as "ADB" stay mnemonics.
    const std::int32_t v = HexToIntDef(op, -1);
    if (v >= 0 && v < kOpcodeCount && OpcodeTable[v].Mnemonic != kUndefinedMnemonic)
        op = std::string(OpcodeTable[v].Mnemonic);
    FGrid.SetCell(colOpCode, row, op);

    const int caseCount = PrecedingCaseCount(row);
    const int i = FindOpcode(op);
    if (i < 0) {
        FGrid.SetRowObjects(row, kNoOpcode);
        FGrid.SetCell(colAddress, row, {});
        FGrid.SetCell(colMCode, row, std::string(kUnreadable));
    } else {
        const int b = OpcodeTable[i].OperandBytes;
        if (TrimView(FGrid.Cell(colOperand, row)).empty())
            FGrid.SetCell(colOperand, row, DefaultOperand(i, b, caseCount));
        NormalizeOperand(i, b, row);
        const std::string t = " " + FGrid.Cell(colOperand, row);
        FGrid.SetCell(colMCode, row, i < kOpDB ? TrimText(IntToHex(i, 2) + t) : TrimText(t));
        if (b > 0) FGrid.SetCell(colOperand, row, TrimText(t));
        FGrid.SetRowObjects(row, i);
    }
    AssignAddresses();
}

void TWorksheet::CommitOperand(int row)
{
    TGridUpdate update(FGrid);
    const std::int64_t o = FGrid.RowObjects(row);
    // A slot holding anything but a table index counts as no instruction.
    if (IsTableIndex(o) && !TrimView(FGrid.Cell(colMCode, row)).empty()) {
        const int op = static_cast<int>(o);
        const int b = OpcodeTable[op].OperandBytes;
        if (b <= 0) {
            FGrid.SetCell(colOperand, row, {});
            FGrid.SetCell(colMCode, row, IntToHex(op, 2));
        } else {
            NormalizeOperand(op, b, row);
            const std::string& operand = FGrid.Cell(colOperand, row);
            FGrid.SetCell(colMCode, row, op >= kOpDB ? operand : IntToHex(op, 2) + " " + operand);
        }
    } else {
        FGrid.SetCell(colMCode, row, FGrid.Cell(colOpCode, row).empty() ? std::string() : std::string(kUnreadable));
        FGrid.SetCell(colOperand, row, {});
        FGrid.SetRowObjects(row, kNoOpcode);
    }
}

int TWorksheet::PrecedingCaseCount(int ARow) const
{
    for (int r = std::min(ARow, FGrid.RowCount()) - 1; r >= FGrid.FixedRows(); --r)
        if (FGrid.RowObjects(r) == kOpCASE1)
            return CaseCountOf(FGrid.Cell(colOperand, r));
    return 2;
}

void TWorksheet::NormalizeOperand(int Opcode, int Count, int ARow)
{
    if (Count <= 0) {
        FGrid.SetCell(colOperand, ARow, {});
        return;
    }
    if (Opcode == kOpCASE2) Count = PrecedingCaseCount(ARow) * 3 + 2;
    const auto count = static_cast<std::size_t>(Count);

    std::string s = TrimText(AsEditorUnits(UpperAscii(FGrid.Cell(colOperand, ARow))));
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
    FGrid.SetCell(colOperand, ARow, TrimText(out));
}

void TWorksheet::New()
{
    TGridUpdate update(FGrid);
    FGrid.InitGrid();
    FGrid.SetRowObjects(FGrid.FixedRows(), kNoOpcode);
}

void TWorksheet::AssignAddresses()
{
    TGridUpdate update(FGrid);
    std::uint32_t a = LocateAddress;
    int c = 2;  // the running case count starts afresh on every pass
    for (int r = FGrid.FixedRows(); r <= LastRow(); ++r) {
        const std::int64_t o = FGrid.RowObjects(r);
        const std::string& mcode = FGrid.Cell(colMCode, r);
        if (!IsTableIndex(o) || mcode.empty() || IsInvalid(mcode)) continue;
        FGrid.SetCell(colAddress, r, IntToHex(a, 4));
        const int op = static_cast<int>(o);
        if (op == kOpCASE1) c = CaseCountOf(FGrid.Cell(colOperand, r));
        a = (a + LineLength(op, c)) & 0xFFFF;
    }
}

bool TWorksheet::CheckMachineCode()
{
    for (int r = FGrid.FixedRows(); r <= LastRow(); ++r) {
        if (!IsInvalid(FGrid.Cell(colMCode, r))) continue;
        FHost.ShowInvalidMachineCode();
        FGrid.SetCurrent(colOpCode, r);
        FHost.FocusWorksheetCell(colOpCode, r);
        return false;
    }
    return true;
}

void TWorksheet::ShowPCMarker(std::uint16_t Address)
{
    TGridUpdate update(FGrid);
    const std::string text = IntToHex(Address, 4);
    for (int r = FGrid.FixedRows(); r <= LastRow(); ++r)
        FGrid.SetCell(colMarker, r, FGrid.Cell(colAddress, r) == text ? kPCMarker : "");
}

void TWorksheet::DoubleClick(int /*ACol*/, int ARow)
{
    if (ARow < FGrid.FixedRows() || ARow > LastRow()) return;
    const std::int32_t v = HexToIntDef(TrimText(FGrid.Cell(colAddress, ARow)), -1);
    if (v == -1) return;
    const auto address = static_cast<std::uint16_t>(v);
    FMachine.PC = address;
    ShowPCMarker(address);
    FHost.UpdateRegisterView();
}

std::vector<std::uint8_t> TWorksheet::ProgramBytes() const
{
    std::vector<std::uint8_t> bytes;
    for (int r = FGrid.FixedRows(); r <= LastRow(); ++r) {
        const std::string_view mcode = TrimView(FGrid.Cell(colMCode, r));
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

void TWorksheet::StoreProgram(bool Export)
{
    // PC and the marker move even when the worksheet turns out to be invalid; the register view then
    // shows the new PC too, so that it never shows a value the machine no longer has.
    FMachine.PC = LocateAddress;
    ShowPCMarker(LocateAddress);
    if (!CheckMachineCode()) {
        FHost.UpdateRegisterView();
        return;
    }

    const std::vector<std::uint8_t> bytes = ProgramBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        WriteByte(FMachine, static_cast<std::uint16_t>(LocateAddress + i), bytes[i]);
    FHost.UpdateRegisterView();
    FHost.UpdateMemoryView();
    if (!Export) return;

    const std::optional<fs::path> path = FHost.AskExportFileName(ProposedExportName());
    if (!path) return;
    // The file holds what memory kept, so bytes outside the writable windows are the old ones.
    std::vector<std::uint8_t> image(bytes.size());
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = ReadByte(FMachine, static_cast<std::uint16_t>(LocateAddress + i));
    WriteExportFiles(*path, image, ExportRec, LocateAddress);
}

std::string TWorksheet::ProposedExportName() const
{
    return FormatExportName(ExportRec.pc, Now ? Now() : LocalNow());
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
    WriteFileWhole(img, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    WriteFileWhole(CfgPathFor(img), ToLatin1(MakeCfgText(rec, locate, bytes.size())));
}
