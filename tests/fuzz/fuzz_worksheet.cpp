// The worksheet driven the way its grid drives it: cell texts reported once while typing and twice
// when the editor closes, with the grid's row inserts and deletes, addresses, the marker, validation,
// Store and New in between, labels and the listings' spellings among the texts. After every step each
// assembled line must agree with its M code, and resolving the labels again must change nothing.
#include "FuzzCheck.h"
#include "GridData.h"
#include "uCGM.h"
#include "HexText.h"
#include "uSC61860Const.h"
#include "uSourceFile.h"
#include "uTrainer.h"
#include "uWorksheetSource.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr int kMaxRows = 50;

bool HasInvalidByte(const std::string& mcode) { return mcode.find("??") != std::string::npos; }

// Two upper-case hexadecimal digits per byte, single blanks between; returns the byte count or -1.
int OperandByteCount(const std::string& text)
{
    if (text.empty()) return 0;
    if ((text.size() + 1) % 3 != 0) return -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i % 3 == 2 ? c != ' ' : !hex) return -1;
    }
    return static_cast<int>((text.size() + 1) / 3);
}

std::vector<std::uint8_t> MCodeBytes(const TWorksheet& g)
{
    std::vector<std::uint8_t> bytes;
    for (const TWorksheetLine& line : g.Lines) {
        const std::string& mcode = line.MCode;
        for (std::size_t i = 0; i + 1 < mcode.size(); i += 3)
            bytes.push_back(static_cast<std::uint8_t>(HexToIntDef(mcode.substr(i, 2), 0)));
    }
    return bytes;
}

bool AnyInvalid(const TWorksheet& g, int* firstRow = nullptr)
{
    for (int r = 0; r < g.LineCount(); ++r)
        if (HasInvalidByte(g.Lines[r].MCode)) {
            if (firstRow) *firstRow = r;
            return true;
        }
    return false;
}

// Bytes of an M code text, "??" included; -1 when the text is no list of two-character bytes.
int MCodeByteCount(const std::string& mcode)
{
    if ((mcode.size() + 1) % 3 != 0) return -1;
    for (std::size_t i = 2; i < mcode.size(); i += 3)
        if (mcode[i] != ' ') return -1;
    return static_cast<int>((mcode.size() + 1) / 3);
}

void CheckLines(const TWorksheet& ws)
{
    FUZZ_CHECK(ws.LineCount() >= 1);
    for (int r = 0; r < ws.LineCount(); ++r) {
        const TWorksheetLine& line = ws.Lines[r];
        const std::string& mcode = line.MCode;
        const std::int64_t o = ws.RowOpcode(r);
        // A label operand's line keeps the instruction's length in bytes, resolved or not, and says why not.
        if (line.LabelOperand) {
            FUZZ_CHECK(o >= 0 && o < kOpcodeCount);
            const int n = MCodeByteCount(mcode);
            if (o != kOpCASE2) FUZZ_CHECK(n == 1 + OpcodeTable[o].OperandBytes);
            FUZZ_CHECK(HasInvalidByte(mcode) == !line.Problem.empty() || line.Problem.starts_with("label defined twice"));
        }
        if (mcode.empty() || HasInvalidByte(mcode)) continue;
        FUZZ_CHECK(o >= 0 && o < kOpcodeCount);
        const std::string& operand = line.Operand;
        const std::string opcode = IntToHex(static_cast<std::uint32_t>(o), 2);
        if (FindOpcode(line.OpCode) == o && !line.LabelOperand) {
            const std::string expected = o >= kOpDB ? operand : operand.empty() ? opcode : opcode + " " + operand;
            FUZZ_CHECK(mcode == expected);
            const int n = OperandByteCount(operand);
            if (o == kOpCASE2) FUZZ_CHECK(n >= 2 && (n - 2) % 3 == 0);
            else FUZZ_CHECK(n == OpcodeTable[o].OperandBytes);
            continue;
        }
        // Spelled otherwise (LP, CAL, another mnemonic, labels): the opcode first, then its operand bytes.
        const int n = MCodeByteCount(mcode);
        if (o >= kOpDB) FUZZ_CHECK(n == OpcodeTable[o].OperandBytes);
        else FUZZ_CHECK(mcode.substr(0, 2) == opcode && (o == kOpCASE2 || n == 1 + OpcodeTable[o].OperandBytes));
    }
}

// Resolving again, or assigning addresses again, changes nothing.
void CheckStable(const TWorksheet& ws)
{
    TWorksheet again = ws;
    again.ResolveLabels();
    const std::vector<TWorksheetLine> resolved = again.Lines;
    again.ResolveLabels();
    FUZZ_CHECK(again.Lines == resolved);
    again.AssignAddresses();
    const std::vector<TWorksheetLine> assigned = again.Lines;
    again.AssignAddresses();
    FUZZ_CHECK(again.Lines == assigned);
}

// A source file keeps every typed cell: opening what Save writes types the same texts back, and the
// labels resolve as they did on the worksheet.
void CheckOpenOfSave(const TWorksheet& ws)
{
    const TSourceResult read = ParseSource(WriteSource(SaveSource(ws)));
    FUZZ_CHECK(std::holds_alternative<TSourceText>(read));
    TWorksheet opened;
    LoadSource(opened, std::get<TSourceText>(read));
    TWorksheet resolved = ws;
    resolved.ResolveLabels();
    FUZZ_CHECK(opened.LineCount() == ws.LineCount() && opened.LocateAddress == ws.LocateAddress);
    for (int i = 0; i < ws.LineCount(); ++i) {
        const TWorksheetLine& a = resolved.Lines[i];
        const TWorksheetLine& b = opened.Lines[i];
        FUZZ_CHECK(FileLabel(a.Label) == b.Label && a.OpCode == b.OpCode && a.Operand == b.Operand && a.Description == b.Description);
        FUZZ_CHECK(a.LabelOperand == b.LabelOperand);
        if (a.LabelOperand) FUZZ_CHECK(a.MCode == b.MCode && a.Problem == b.Problem);
    }
}

// The marker stands on exactly the lines whose bytes start at the address.
void CheckMarker(const TWorksheet& g, std::uint16_t address)
{
    for (int i = 0; i < g.LineCount(); ++i)
        FUZZ_CHECK(g.Lines[static_cast<std::size_t>(i)].Marker == (g.LineAddress(i) == address ? kPCMarker : ""));
}

// Consecutive lines that take room follow each other by their M code length; CASE2 lines are left
// out, their length comes from the running case count rather than from the stored operand.
void CheckAddresses(const TWorksheet& ws)
{
    std::optional<std::uint32_t> next = ws.LocateAddress;
    for (int r = 0; r < ws.LineCount(); ++r) {
        const std::string& mcode = ws.Lines[r].MCode;
        if (ws.RowOpcode(r) == kNoOpcode || mcode.empty() || (HasInvalidByte(mcode) && !ws.Lines[r].LabelOperand))
            continue;
        const std::string& address = ws.Lines[r].Address;
        FUZZ_CHECK(address.size() == 4);
        if (next) FUZZ_CHECK(address == IntToHex(*next & 0xFFFF, 4));
        if (ws.RowOpcode(r) == kOpCASE2) next.reset();
        else next = static_cast<std::uint32_t>(HexToIntDef(address, 0)) + (mcode.size() + 1) / 3;
    }
}

// A few names, so that labels and their users meet; BEEF reads as hexadecimal.
constexpr const char* kNames[] = {"L1", "loop", "Loop:", "BEEF", "x_9", " far "};

std::string EditText(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 5: return kNames[in.ConsumeIntegralInRange<int>(0, 5)];
    case 6: {  // a listing's spelling of a number, sometimes with a name beside it
        static constexpr const char* kForms[] = {"&", "0x", "$", "0"};
        const int form = in.ConsumeIntegralInRange<int>(0, 3);
        std::string s = kForms[form] + IntToHex(in.ConsumeIntegralInRange<std::uint32_t>(0, 0x2FFFF), 1);
        if (form == 3) s += 'H';
        if (in.ConsumeBool()) s = in.ConsumeBool() ? s + " " + kNames[in.ConsumeIntegralInRange<int>(0, 5)] : "01 " + s;
        return s;
    }
    case 7: {
        static constexpr const char* kSpellings[] = {"LP", "cal", "PTC", "DTC", "JRNZP", "JRM", "LOOP", "CALL", "CASE2"};
        return kSpellings[in.ConsumeIntegralInRange<int>(0, 8)];
    }
    case 0: return in.ConsumeRandomLengthString(24);
    case 1: {  // a mnemonic as typed, case and blanks varied
        std::string m(OpcodeTable[in.ConsumeIntegralInRange<int>(0, kOpcodeCount - 1)].Mnemonic);
        if (in.ConsumeBool())
            for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (in.ConsumeBool()) m = " " + m + "\t";
        return m;
    }
    case 2: return IntToHex(in.ConsumeIntegralInRange<std::uint32_t>(0, 0x120), in.ConsumeIntegralInRange<int>(1, 3));
    default: {  // operand bytes, sometimes compact, sometimes odd
        std::string s;
        const int n = in.ConsumeIntegralInRange<int>(0, 12);
        for (int i = 0; i < n; ++i) {
            if (i > 0 && in.ConsumeIntegralInRange<int>(0, 7) != 0) s += ' ';
            s += IntToHex(in.ConsumeIntegralInRange<std::uint32_t>(0, 0x1FF), in.ConsumeIntegralInRange<int>(1, 2));
        }
        return s;
    }
    }
}

// A grid row; one past the last adds a row, as the grid's Down key does.
int PickRow(FuzzedDataProvider& in, TGridData& g)
{
    const int row = in.ConsumeIntegralInRange<int>(1, std::min(g.RowCount(), kMaxRows - 1));
    if (row >= g.RowCount()) g.SetRowCount(row + 1);
    return row;
}

// The grid stores and reports each text as it is typed, and the last one again as the editor closes.
void Edit(FuzzedDataProvider& in, TGridData& g, TWorksheet& ws)
{
    const int line = PickRow(in, g) - 1;
    static constexpr int kCols[] = {colOpCode, colOpCode, colOpCode, colOperand, colOperand, colOperand,
                                    colLabel, colDescription};
    const int col = kCols[in.ConsumeIntegralInRange<int>(0, 7)];
    const int typing = in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < typing; ++i) {
        ws.SetEditText(col, line, EditText(in));
    }
    const std::string text = EditText(in);
    // The editor reports only changes, so the final text's typing report follows a different text;
    // the grid's close report, which stores the text again, is the one the rule acts on.
    if (ws.Commit.LastEditValue == text) ws.SetEditText(col, line, text + "~");
    ws.SetEditText(col, line, text);
    // Free text is kept as typed; the assembled columns may be rewritten by the commit.
    if (col == colLabel || col == colDescription) FUZZ_CHECK(ws.Lines[line].Text(col) == text);
    // A free-text cell may be left after one report; the assembled columns always close the editor.
    if (col == colOpCode || col == colOperand || in.ConsumeBool()) ws.SetEditText(col, line, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    static TSC61860 machine;
    Reset(machine);
    TTrainer trainer(machine, "unused.env");
    TWorksheet& ws = trainer.Worksheet;
    // The rows of a worksheet grid, which the worksheet follows line for line.
    TGridData g(kWorksheetColCount, 2, 2, 1);
    g.OnRowChange = [&ws](TRowChange change, int row) {
        if (change == TRowChange::Inserted) ws.InsertLine(row - 1);
        else ws.DeleteLine(row - 1);
    };
    ws.LocateAddress = in.ConsumeIntegral<std::uint16_t>();
    FUZZ_CHECK(ws.LineCount() == 1 && ws.RowOpcode(0) == kNoOpcode);

    for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange<int>(0, 15)) {
        default: Edit(in, g, ws); break;
        case 8:
            trainer.Relocate();
            CheckAddresses(ws);
            break;
        case 9: {
            const std::uint16_t a = in.ConsumeIntegral<std::uint16_t>();
            ws.ShowPCMarker(a);
            CheckMarker(ws, a);
            break;
        }
        case 10: {
            int bad = -1;
            const bool invalid = AnyInvalid(ws, &bad);
            const std::optional<int> first = ws.FirstInvalidLine();
            // A "??" line is invalid; so is a CASE2 table that does not match the CASE1 count above it.
            if (invalid) FUZZ_CHECK(first && *first <= bad);
            if (first && (!invalid || *first != bad)) FUZZ_CHECK(ws.RowOpcode(*first) == kOpCASE2);
            break;
        }
        case 11: {
            const std::vector<std::uint8_t> before(machine.Mem.begin(), machine.Mem.end());
            // Store resolves the label operands for the start location first.
            TWorksheet resolved = ws;
            resolved.ResolveLabels();
            const bool invalid = AnyInvalid(resolved);
            if (in.ConsumeBool()) {
                ws.ExportRec.pc = in.ConsumeRandomLengthString(12);
                FUZZ_CHECK(trainer.ProposedExportName().rfind("PC", 0) == 0);
            }
            const TStoreResult result = trainer.Store();
            FUZZ_CHECK(result.Stored() == !invalid);
            FUZZ_CHECK(machine.PC == ws.LocateAddress);
            CheckMarker(ws, ws.LocateAddress);
            if (invalid) {
                FUZZ_CHECK(std::memcmp(before.data(), machine.Mem.data(), before.size()) == 0);
                break;
            }
            const std::vector<std::uint8_t> bytes = MCodeBytes(ws);
            FUZZ_CHECK(ws.ProgramBytes() == bytes && result.Size == bytes.size());
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const auto a = static_cast<std::uint16_t>(ws.LocateAddress + i);
                const bool writable = (machine.RamStart <= a && a <= machine.RamEnd) ||
                                      (machine.VramStart <= a && a <= machine.VramEnd);
                FUZZ_CHECK(machine.Mem[a] == (writable ? bytes[i] : before[a]));
            }
            break;
        }
        case 12:
            trainer.New();
            g.OnRowChange = nullptr;  // the view shows a new worksheet afresh
            g.InitGrid();
            g.OnRowChange = [&ws](TRowChange change, int row) {
                if (change == TRowChange::Inserted) ws.InsertLine(row - 1);
                else ws.DeleteLine(row - 1);
            };
            FUZZ_CHECK(ws.LineCount() == 1 && ws.RowOpcode(0) == kNoOpcode);
            for (int c = 0; c < kWorksheetColCount; ++c) FUZZ_CHECK(ws.Lines[0].Text(c).empty());
            break;
        case 13: {
            g.SetRow(PickRow(in, g));
            if (in.ConsumeBool() && g.RowCount() < kMaxRows) TAltComboGridMethod::InsertCurrentRow(g);
            else TAltComboGridMethod::DeleteCurrentRow(g);
            break;
        }
        case 14: {
            const int line = in.ConsumeIntegralInRange<int>(-1, ws.LineCount());
            const std::uint16_t pc = machine.PC;
            // A line's address is its place in the pass, whatever its Address cell still shows.
            const std::optional<std::uint16_t> address = ws.LineAddress(line);
            FUZZ_CHECK(trainer.MovePCToLine(line) == address.has_value());
            if (address) {
                FUZZ_CHECK(machine.PC == *address);
                CheckMarker(ws, machine.PC);
            } else {
                FUZZ_CHECK(machine.PC == pc);
            }
            break;
        }
        case 15: ws.LocateAddress = in.ConsumeIntegral<std::uint16_t>(); break;
        }
        FUZZ_CHECK(g.RowCount() == ws.LineCount() + 1);
        CheckLines(ws);
        CheckStable(ws);
    }
    CheckOpenOfSave(ws);
    return 0;
}
