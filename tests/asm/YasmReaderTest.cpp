/*
 * Feeds short YASM programs to ReadYasmSource as a file held in memory and checks the bytes, the
 * start location, the resulting worksheet lines or the error. Programs that read without error are
 * also passed to ExpectSameInSheet. ReadYasm names the file tools.asm, and the expected messages
 * begin with that name.
 */
#include "DialectFixture.h"
#include "YasmReader.h"

#include <vector>

namespace {

TDialectProgram ReadYasm(const std::string& source)
{
    return ReadYasmSource("tools.asm", MemoryFiles({{"tools.asm", source}}));
}

TEST(YasmReader, Rules)
{
    // Relative distances count from the operand byte. JRP at 8030 has it at 8031 and jumps to
    // 8034, so the byte is 03; LOOP at 8032 has it at 8033 and goes back 3 to 8030. A label alone
    // on its line takes the address of the next instruction, so L1 and L2 are both 8030. LP
    // carries its number in the opcode itself: 80 + 03 = 83.
    const std::vector<TDialectCase> cases = {
        {"ORG indented, EQU in the label column", "REG_B\tEQU  $03\n        LP   REG_B", "83", ""},
        {"decimal and $ hexadecimal", "  LIA 60\n  LIB $3C", "02 3C 03 3C", ""},
        {"DB is data, not EXAM", "  DB $01\n  DB 1, 2", "01 01 02", ""},
        {"DW high byte first", "  DW $080F", "08 0F", ""},
        {"a symbol as a value", "CAL_LSB EQU $E8\n  LIA CAL_LSB\n  DB CAL_LSB", "02 E8 E8", ""},
        {"name + number", "DISPAD: LIB $10\n  LIDP DISPAD+1", "03 10 10 80 31", ""},
        {"name - number", "REG_B EQU 3\n  LIA REG_B-1", "02 02", ""},
        {"CAL is the 2-byte call below $2000", "  CAL $04B4", "E4 B4", ""},
        {"CALL is always 3 bytes", "  CALL $04B4", "78 04 B4", ""},
        {"YASM's spellings", "  RA\n  DATA\n  ADCM\n  TEST 8\n  WAIT $FF", "23 35 C4 6B 08 4E FF", ""},
        {"labels alone and before an instruction", "L1:\nL2:  JRM L1\n  JRNZM L2", "2D 01 29 03", ""},
        {"a relative jump ahead", "  JRP JR1E\n  LIA 1\nJR1E: RTN", "2C 03 02 01 37", ""},
        {"LOOP back", "L2S:    WAIT $FF\nL2E:    LOOP L2S", "4E FF 2F 03", ""},
        {"a symbol defined below its use", "  LIA LATER\nLATER EQU 7", "02 07", ""},
        {"comments", "; header\n  NOPW ; reserve", "4D", ""},
    };
    for (const TDialectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same ORG heads every case, so the addresses in the expected bytes, such as 80 31 for
        // DISPAD+1, are known.
        const TDialectProgram p = ReadYasm("        ORG  $8030              ; start\n" + c.Source + "\n");
        ASSERT_FALSE(p.Error) << FormatDialectMessage(*p.Error, false);
        EXPECT_EQ(HexOf(p.Bytes), c.Bytes);
        EXPECT_EQ(p.Org, 0x8030);
        EXPECT_EQ(WarningsText(p), "");
        ExpectSameInSheet(p);
    }
}

TEST(YasmReader, LabelsStayLabelsAndSymbolsStayInView)
{
    const TDialectProgram p = ReadYasm("  ORG $8030\nREG_B EQU $03\nSTART: LP REG_B ; B\n  JRNZM START\n  CALL START\n");
    ASSERT_FALSE(p.Error);
    std::vector<std::string> lines;
    for (const TSourceLine& l : p.Source.Lines) lines.push_back(l.Label + "|" + l.OpCode + "|" + l.Operand + "|" + l.Description);
    // ORG and EQU have no instruction to fill, so they are kept as descriptions. LP REG_B becomes
    // LP+03, with its original text in the description ahead of the typed comment, so the symbol's
    // name is not lost. Jump and call targets stay labels.
    EXPECT_EQ(lines, (std::vector<std::string>{"|||ORG $8030", "|||REG_B EQU $03", "START|LP+03||LP REG_B  ; B",
                                                "|JRNZM|START|", "|CALL|START|"}));
    ExpectSameInSheet(p);
}

TEST(YasmReader, ErrorsNameFileAndLine)
{
    struct TErrorCase {
        const char* Name;
        std::string Source;
        std::string Message;
    };
    // Line numbers count from the first line of each case, as no ORG is put in front here. Without
    // ORG, code starts at 0000, which is why the jump target is $0000; JRP only goes forward, and
    // L lies behind it. For the circle of EQU values only the file name is fixed, leaving line and
    // wording open.
    const std::vector<TErrorCase> cases = {
        {"unknown symbol", "  ORG $8030\n  LIA NOTHING", "tools.asm:2: unknown symbol 'NOTHING'"},
        {"unknown mnemonic", "  ORG $8030\n  FOO 1", "tools.asm:2: unknown mnemonic 'FOO'"},
        {"byte too wide", "  LIA 256", "tools.asm:1: value 256 does not fit a byte"},
        {"jump out of reach", "L: NOPW\n  JRP L", "tools.asm:2: jump target $0000 is out of reach of JRP"},
        {"CAL above $1FFF", "  CAL $2000", "tools.asm:1: CAL target $2000 is above 1FFF"},
        {"label defined twice", "L: NOPW\nL: NOPW", "tools.asm:2: 'L' defined twice"},
        {"EQU values in a circle", "A EQU B\nB EQU A\n  LIA A", "tools.asm:"},
        {"ORG after code", "  NOPW\n  ORG $9000", "tools.asm:2: ORG after code"},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDialectProgram p = ReadYasm(c.Source);
        ASSERT_TRUE(p.Error);
        // Only as much of the message as the case gives is compared, so a case may state just its
        // beginning.
        EXPECT_EQ(FormatDialectMessage(*p.Error, false).substr(0, c.Message.size()), c.Message);
    }
}

}  // namespace
