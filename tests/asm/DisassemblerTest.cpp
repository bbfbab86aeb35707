#include "WorksheetFixture.h"
#include "uDisassembler.h"
#include "uWorksheetSource.h"

#include <random>

namespace {

std::string Show(const std::vector<TSourceLine>& lines)
{
    std::string out;
    for (const TSourceLine& l : lines) out += l.OpCode + " [" + l.Operand + "] " + l.Description + "\n";
    return out;
}

}  // namespace

TEST(Disassembler, BytesBecomeLines)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint16_t address;
        std::string lines;
    };
    const Case cases[] = {
        {"nothing", {}, 0xC100, ""},
        {"operands as the worksheet writes them", {0x10, 0xC1, 0x0A, 0x02, 0x5A, 0x37, 0xBF},
         0xC100, "LIDP [C1 0A] \nLIA [5A] \nRTN [] \nLP+3F [] \n"},
        {"undefined opcodes grouped into data", {0x16, 0x17, 0x33, 0x37}, 0xC100, ".DB2 [16 17] \n.DB [33] \nRTN [] \n"},
        {"widest data lines first",
         {0x3C, 0x3D, 0x3E, 0x3F, 0x3C, 0x3D, 0x3E, 0x3F, 0x3C, 0x3D, 0x3E, 0x3F, 0x3C, 0x3D, 0x3E},
         0xC100, ".DB8 [3C 3D 3E 3F 3C 3D 3E 3F] \n.DB4 [3C 3D 3E 3F] \n.DB2 [3C 3D] \n.DB [3E] \n"},
        {"an instruction cut off by the end is data with what precedes it", {0x37, 0x16, 0x78, 0x12}, 0xC100,
         "RTN [] \n.DB2 [16 78] \n.DB [12] \n"},
        {"CASE2 without CASE1 has two cases",
         {0x69, 1, 0, 0, 2, 0, 0, 0xAB, 0xCD}, 0xC100, "CASE2 [01 00 00 02 00 00 AB CD] \n"},
        {"CASE2 takes its count from the CASE1 above",
         {0x7A, 3, 0xC1, 0x20, 0x37, 0x69, 1, 0xC1, 0, 2, 0xC1, 1, 3, 0xC1, 2, 0xC1, 3}, 0xC100,
         "CASE1 [03 C1 20] \nRTN [] \nCASE2 [01 C1 00 02 C1 01 03 C1 02 C1 03] \n"},
        {"CASE1 with no cases", {0x7A, 0, 0, 0, 0x69, 0x12, 0x34}, 0xC100, "CASE1 [00 00 00] \nCASE2 [12 34] \n"},
        {"CASE2 cut off by the end", {0x7A, 1, 0, 0, 0x69, 1, 0, 0}, 0xC100, "CASE1 [01 00 00] \n.DB4 [69 01 00 00] \n"},
        {"relative jumps count from their operand byte",
         {0x28, 0x05, 0x2D, 0x03, 0x2F, 0x00, 0x3A, 0xFF}, 0xC100,
         "JRNZP [05] to C106\nJRM [03] to C100\nLOOP [00] to C105\nJRCP [FF] to C206\n"},
        {"targets wrap around the address space", {0x2C, 0x01, 0x39, 0x05}, 0xFFFE, "JRP [01] to 0000\nJRZM [05] to FFFC\n"},
        {"CAL carries the high bits of its target", {0xE0, 0x12, 0xFF, 0xFF}, 0xC100, "CAL+00 [12] to 0012\nCAL+1F [FF] to 1FFF\n"},
        {"absolute jumps show their target in the operand", {0x78, 0x12, 0x34}, 0xC100, "CALL [12 34] \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(Disassemble(c.bytes, c.address)), c.lines);
        for (const TSourceLine& l : Disassemble(c.bytes, c.address)) EXPECT_EQ(l.Label, "");
    }
}

// A listing names the targets that start a line, and leaves the zeros at the end as data.
TEST(Disassembler, ListingLabelsTargetsAndKeepsTrailingZerosAsData)
{
    const std::vector<std::uint8_t> bytes{0x10, 0xC1, 0x0A, 0x28, 0x01, 0x42, 0xE0, 0x12, 0x78, 0xC1,
                                          0x05, 0x02, 0x00, 0x37, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::string shown;
    for (const TSourceLine& l : DisassembleListing(bytes, 0xC100))
        shown += l.Label + ": " + l.OpCode + " [" + l.Operand + "] " + l.Description + "\n";
    EXPECT_EQ(shown,
              ": LIDP [C1 0A] \n"  // C10A is inside CALL's operand: no line starts there
              ": JRNZP [L_C105] \n"
              "L_C105: INCA [] \n"
              ": CAL+00 [12] to 0012\n"  // outside the image
              ": CALL [L_C105] \n"
              ": LIA [00] \n"
              ": RTN [] \n"
              ": .DB4 [00 00 00 00] \n"
              ": .DB2 [00 00] \n");
    // Typed into a worksheet at the same start location, the listing gives the bytes back.
    TWorksheet sheet;
    LoadSource(sheet, {0xC100, DisassembleListing(bytes, 0xC100)});
    EXPECT_EQ(sheet.ProgramBytes(), bytes);
    EXPECT_EQ(sheet.FirstInvalidLine(), std::nullopt);
}

// Opened as a worksheet at the same start location, the lines give the bytes back, every line
// assembled and placed at the address its bytes came from.
TEST_F(WorksheetTest, DisassemblyAssemblesToTheSameBytes)
{
    std::mt19937 random(61860);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bytes(random() % 48);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        // Every opcode appears, and CASE tables with small counts get their full length often enough.
        if (!bytes.empty() && random() % 3 == 0) bytes[0] = 0x7A, bytes[random() % bytes.size()] = 0x69;
        if (bytes.size() > 1 && random() % 2) bytes[1] = static_cast<std::uint8_t>(random() % 8);
        const auto address = static_cast<std::uint16_t>(random());
        SCOPED_TRACE(::testing::PrintToString(bytes) + " at " + std::to_string(address));

        const std::vector<TSourceLine> lines = Disassemble(bytes, address);
        LoadSource(Sheet, {address, lines});
        EXPECT_EQ(Sheet.ProgramBytes(), bytes);
        std::uint16_t at = address;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const int row = static_cast<int>(k);
            EXPECT_EQ(Cell(colOpCode, row), lines[k].OpCode);
            EXPECT_EQ(Operand(row), lines[k].Operand);
            EXPECT_EQ(Address(row), IntToHex(at, 4));
            at = static_cast<std::uint16_t>(at + (MCode(row).size() + 1) / 3);
        }
    }
}
