// The worksheet driven the way its grid drives it: cell texts reported once while typing and twice
// when the editor closes, with row inserts and deletes, addresses, the marker, validation, Store and
// New in between. After every step each assembled line must agree with its M code.
#include "FuzzCheck.h"
#include "uCGM.h"
#include "uHexText.h"
#include "uSC61860Const.h"
#include "uWorksheet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kMaxRows = 50;

class FakeHost : public IWorksheetHost {
public:
    int InvalidShown = 0;
    int FocusCol = -1, FocusRow = -1;
    void ShowInvalidMachineCode() override { ++InvalidShown; }
    void FocusWorksheetCell(int col, int row) override
    {
        FocusCol = col;
        FocusRow = row;
    }
    int ExportAsked = 0;
    std::optional<std::filesystem::path> AskExportFileName(const std::string& proposed) override
    {
        FUZZ_CHECK(proposed.rfind("PC", 0) == 0);
        ++ExportAsked;
        return std::nullopt;
    }
    void UpdateRegisterView() override {}
    void UpdateMemoryView() override {}
};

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

std::vector<std::uint8_t> MCodeBytes(const TGridData& g)
{
    std::vector<std::uint8_t> bytes;
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string& mcode = g.Cell(colMCode, r);
        for (std::size_t i = 0; i + 1 < mcode.size(); i += 3)
            bytes.push_back(static_cast<std::uint8_t>(HexToIntDef(mcode.substr(i, 2), 0)));
    }
    return bytes;
}

bool AnyInvalid(const TGridData& g, int* firstRow = nullptr)
{
    for (int r = 1; r < g.RowCount(); ++r)
        if (HasInvalidByte(g.Cell(colMCode, r))) {
            if (firstRow) *firstRow = r;
            return true;
        }
    return false;
}

void CheckLines(const TGridData& g, const TWorksheet& ws)
{
    FUZZ_CHECK(g.RowCount() >= 2 && g.ColCount() == kWorksheetColCount);
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string& mcode = g.Cell(colMCode, r);
        if (mcode.empty() || HasInvalidByte(mcode)) continue;
        const std::int64_t o = ws.RowOpcode(r);
        FUZZ_CHECK(o >= 0 && o < kOpcodeCount);
        FUZZ_CHECK(FindOpcode(g.Cell(colOpCode, r)) == o);
        const std::string& operand = g.Cell(colOperand, r);
        const std::string opcode = IntToHex(static_cast<std::uint32_t>(o), 2);
        const std::string expected = o >= kOpDB ? operand : operand.empty() ? opcode : opcode + " " + operand;
        FUZZ_CHECK(mcode == expected);
        const int n = OperandByteCount(operand);
        if (o == kOpCASE2) FUZZ_CHECK(n >= 2 && (n - 2) % 3 == 0);
        else FUZZ_CHECK(n == OpcodeTable[o].OperandBytes);
    }
}

void CheckMarker(const TGridData& g, std::uint16_t address)
{
    const std::string hex = IntToHex(address, 4);
    for (int r = 1; r < g.RowCount(); ++r)
        FUZZ_CHECK(g.Cell(colMarker, r) == (g.Cell(colAddress, r) == hex ? kPCMarker : ""));
}

// Consecutive lines that take room follow each other by their M code length; CASE2 lines are left
// out, their length comes from the running case count rather than from the stored operand.
void CheckAddresses(const TGridData& g, const TWorksheet& ws)
{
    std::optional<std::uint32_t> next = ws.LocateAddress;
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string& mcode = g.Cell(colMCode, r);
        if (ws.RowOpcode(r) == kNoOpcode || mcode.empty() || HasInvalidByte(mcode)) continue;
        const std::string& address = g.Cell(colAddress, r);
        FUZZ_CHECK(address.size() == 4);
        if (next) FUZZ_CHECK(address == IntToHex(*next & 0xFFFF, 4));
        if (ws.RowOpcode(r) == kOpCASE2) next.reset();
        else next = static_cast<std::uint32_t>(HexToIntDef(address, 0)) + (mcode.size() + 1) / 3;
    }
}

std::string EditText(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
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

int PickRow(FuzzedDataProvider& in, TGridData& g)
{
    const int row = in.ConsumeIntegralInRange<int>(1, std::min(g.RowCount(), kMaxRows - 1));
    if (row >= g.RowCount()) g.SetRowCount(row + 1);
    return row;
}

// The grid stores each text in the cell and then reports it; the last text is reported twice.
void Edit(FuzzedDataProvider& in, TGridData& g, TWorksheet& ws)
{
    const int row = PickRow(in, g);
    static constexpr int kCols[] = {colOpCode, colOpCode, colOpCode, colOperand, colOperand, colOperand,
                                    colLabel, colDescription};
    const int col = kCols[in.ConsumeIntegralInRange<int>(0, 7)];
    const int typing = in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < typing; ++i) {
        const std::string partial = EditText(in);
        g.SetCell(col, row, partial);
        ws.SetEditText(col, row, partial);
    }
    const std::string text = EditText(in);
    g.SetCell(col, row, text);
    ws.SetEditText(col, row, text);
    // A free-text cell may be left after one report; the assembled columns always close the editor.
    if (col == colOpCode || col == colOperand || in.ConsumeBool()) ws.SetEditText(col, row, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    static TSC61860 machine;
    Reset(machine);
    TGridData g(kWorksheetColCount, 2, 2, 1);
    SetupWorksheetGrid(g);
    FakeHost host;
    TWorksheet ws(g, machine, host);
    ws.LocateAddress = in.ConsumeIntegral<std::uint16_t>();
    FUZZ_CHECK(g.RowCount() == 2 && ws.RowOpcode(1) == kNoOpcode);

    for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange<int>(0, 15)) {
        default: Edit(in, g, ws); break;
        case 8:
            ws.AssignAddresses();
            CheckAddresses(g, ws);
            break;
        case 9: {
            const std::uint16_t a = in.ConsumeIntegral<std::uint16_t>();
            ws.ShowPCMarker(a);
            CheckMarker(g, a);
            break;
        }
        case 10: {
            const int shown = host.InvalidShown;
            int bad = -1;
            const bool invalid = AnyInvalid(g, &bad);
            FUZZ_CHECK(ws.CheckMachineCode() == !invalid);
            FUZZ_CHECK(host.InvalidShown == shown + (invalid ? 1 : 0));
            if (invalid) FUZZ_CHECK(host.FocusCol == colOpCode && host.FocusRow == bad);
            break;
        }
        case 11: {
            const std::vector<std::uint8_t> before(machine.Mem.begin(), machine.Mem.end());
            const bool invalid = AnyInvalid(g);
            const int asked = host.ExportAsked;
            // Export stores the same way; the host cancels its dialog, so no file is written.
            const bool exportToo = in.ConsumeBool();
            if (exportToo) ws.ExportRec.pc = in.ConsumeRandomLengthString(12);
            ws.StoreProgram(exportToo);
            FUZZ_CHECK(host.ExportAsked == (exportToo && !invalid ? asked + 1 : asked));
            FUZZ_CHECK(machine.PC == ws.LocateAddress);
            CheckMarker(g, ws.LocateAddress);
            if (invalid) {
                FUZZ_CHECK(std::memcmp(before.data(), machine.Mem.data(), before.size()) == 0);
                break;
            }
            const std::vector<std::uint8_t> bytes = MCodeBytes(g);
            FUZZ_CHECK(ws.ProgramBytes() == bytes);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const auto a = static_cast<std::uint16_t>(ws.LocateAddress + i);
                const bool writable = (machine.RamStart <= a && a <= machine.RamEnd) ||
                                      (machine.VramStart <= a && a <= machine.VramEnd);
                FUZZ_CHECK(machine.Mem[a] == (writable ? bytes[i] : before[a]));
            }
            break;
        }
        case 12:
            ws.New();
            FUZZ_CHECK(g.RowCount() == 2 && ws.RowOpcode(1) == kNoOpcode);
            for (int c = 0; c < kWorksheetColCount; ++c) FUZZ_CHECK(g.Cell(c, 1).empty());
            break;
        case 13: {
            g.SetRow(PickRow(in, g));
            if (in.ConsumeBool() && g.RowCount() < kMaxRows) TAltComboGridMethod::InsertCurrentRow(g);
            else TAltComboGridMethod::DeleteCurrentRow(g);
            break;
        }
        case 14: {
            const int row = in.ConsumeIntegralInRange<int>(0, g.RowCount());
            const std::uint16_t pc = machine.PC;
            const std::int32_t v = HexToIntDef(TrimText(g.Cell(colAddress, row)), -1);
            ws.DoubleClick(in.ConsumeIntegralInRange<int>(0, kWorksheetColCount - 1), row);
            if (row >= 1 && row < g.RowCount() && v != -1) {
                FUZZ_CHECK(machine.PC == static_cast<std::uint16_t>(v));
                CheckMarker(g, machine.PC);
            } else {
                FUZZ_CHECK(machine.PC == pc);
            }
            break;
        }
        case 15: ws.LocateAddress = in.ConsumeIntegral<std::uint16_t>(); break;
        }
        CheckLines(g, ws);
    }
    return 0;
}
