/*
 * Gives small pasm sources, held in memory, to the reader and checks the bytes, warnings, errors
 * and listing that come back. RunCases puts a header and .ORG 33000 before each source, so label
 * addresses in the expected bytes count from 80E8. Once the bytes agree, the same program goes to
 * ExpectSameInSheet, which ties the reader to the worksheet. Sources that must fail have a loop of
 * their own, without those two lines in front.
 */
#include "DialectFixture.h"
#include "PasmReader.h"

#include <vector>

namespace {

// Offers main.asm as the only file, so an .include in the source finds nothing.
TDialectProgram ReadPasm(const std::string& source)
{
    return ReadPasmSource("main.asm", MemoryFiles({{"main.asm", source}}));
}

std::string Repeat(const std::string& line, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += line;
    return s;
}

void RunCases(const std::vector<TDialectCase>& cases)
{
    for (const TDialectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDialectProgram p = ReadPasm("; pasm file\n.ORG 33000\n" + c.Source + "\n");
        // ASSERT returns from RunCases, so a source that cannot be read also ends the cases after
        // it.
        ASSERT_FALSE(p.Error) << FormatDialectMessage(*p.Error, false);
        EXPECT_EQ(HexOf(p.Bytes), c.Bytes);
        EXPECT_EQ(p.Org, 33000);
        // A case with no warning text demands that there are no warnings; otherwise it is enough
        // that the text occurs somewhere in them.
        if (c.Warning.empty()) EXPECT_EQ(WarningsText(p), "");
        else EXPECT_NE(WarningsText(p).find(c.Warning), std::string::npos) << WarningsText(p);
        ExpectSameInSheet(p);
    }
}

TEST(PasmReader, NumbersAndFormulas)
{
    // Values are worked out in full and cut to the operand's width at the end: 300 is 12C and
    // leaves 2C with a warning, while -1 becomes FF without one. In 1<<4|1 the shift comes first,
    // giving 16 | 1 = 11 in hexadecimal.
    RunCases({
        {"decimal, not hexadecimal", "LIA 200", "02 C8", ""},
        {"a full byte in decimal", "TSIA 255", "66 FF", ""},
        {"0x hexadecimal", "LIA 0x1F", "02 1F", ""},
        {"0b binary", "LIA 0b101", "02 05", ""},
        {"a character code", "LIA 'A'", "02 41", ""},
        {"& is AND", "LIA 7&3", "02 03", ""},
        {"brackets and product", "LIA (1+2)*3", "02 09", ""},
        {"shift binds closer than |", "LIA 1<<4|1", "02 11", ""},
        {"remainder", "LIA 10%4", "02 02", ""},
        {"~ inverts within the operand's width", "LIA ~0", "02 FF", ""},
        {"NOT() likewise", "LIA NOT(0x0F)", "02 F0", ""},
        {"LB() and HB()", "LIA LB(0x1234)\nLIB HB(0x1234)", "02 34 03 12", ""},
        {"a value too wide is cut", "LIA 300", "02 2C", "value 300 does not fit 8 bits; pasm keeps 2C"},
        {"a negative byte", "LIA -1", "02 FF", ""},
    });
}

TEST(PasmReader, Directives)
{
    // The .EQU case defines regB and regB2 together: replacing regB inside regB2 would spoil the
    // second name, which has to give 7 + 1 = 08.
    RunCases({
        {".DB list with formulas", ".DB 1, 2, 'A'+1", "01 02 42", ""},
        {".DW high byte first", ".DW 0x1234, 5", "12 34 00 05", ""},
        {".DS text with an escape", ".DS \"AB\\x41\"", "41 42 41", ""},
        {".EQU is a whole-word substitution, any case", ".EQU regB 3\nlp REGB\n.EQU regB2 7\nLIA regB2+1",
         "83 02 08", ""},
        {"an .EQU value may be a formula", ".EQU base 0x10\n.EQU next base+2\nLIA next", "02 12", ""},
        {".IFDEF keeps or skips up to .endif", ".EQU PC1360 1\n.IFDEF PC1360\nLIA 1\n.endif\n.IFDEF PC1403\nLIA 2\n.endif\nRTN",
         "02 01 37", ""},
        {"; and # comments", "LIA 1 ; one\nLIB 2 # two", "02 01 03 02", ""},
        {"a label is the text before ':', indented or not", "  EOP:  RTN\n JP eop", "37 79 80 E8", ""},
    });
}

TEST(PasmReader, JumpsAndCalls)
{
    // A label's distance counts from the distance byte: JRNZP at 80E8 has it at 80E9, and L behind
    // the NOP is at 80EB, so 02. In the BRLO chain L is at 80F0, and each branch is two bytes
    // nearer: 07, 05, 03, 01. JRM after 300 filler bytes is 302, or 12E, away and keeps 2E,
    // whereas RJMP changes to the absolute JP. LIDP 0 still fills three bytes.
    RunCases({
        {"a small operand is the distance itself", "JRNZP 2", "28 02", ""},
        {"to a label ahead: the distance from the distance byte", "JRNZP L\nNOP\nL: RTN", "28 02 4D 37", ""},
        {"to a label behind", "L: NOP\nJRNZM L", "4D 29 02", ""},
        {"LOOP", "L: NOP\nLOOP L", "4D 2F 02", ""},
        {"a P jump to a label behind it jumps forward", "L: NOP\nJRP L", "4D 2C 02", "jumps forward"},
        {"CALL is always 3 bytes", "CALL 100\nCALL 0x1234", "78 00 64 78 12 34", ""},
        {"an address operand of 0 gives NOPs", "LIDP 0", "4D 4D 4D", "address 0"},
        {"an address in two bytes", "LIDP 0x12, 0x34", "10 12 34", ""},
        {"LP n is LP+n", "LP 5\nLP 63", "85 BF", ""},
        {"JMP and the conditional absolute jumps", "JMP 0x1234\nJPLO 0x1234\nJPSH 0x1234\nJPNE 0x1234\nJPEQ 0x1234",
         "79 12 34 7F 12 34 7D 12 34 7C 12 34 7E 12 34", ""},
        {"RJMP ahead", "RJMP L\nL: RTN", "2C 01 37", ""},
        {"RJMP behind", "L: NOP\nRJMP L", "4D 2D 02", ""},
        {"RJMP further than 255 is JP", "L: NOP\n" + Repeat(".DB 0\n", 300) + "RJMP L",
         "4D " + Repeat("00 ", 300) + "79 80 E8", ""},
        {"BRLO, BRSH, BRNE, BREQ ahead", "BRLO L\nBRSH L\nBRNE L\nBREQ L\nL: RTN", "3A 07 2A 05 28 03 38 01 37", ""},
        {"BREQ behind", "L: NOP\nBREQ L", "4D 39 02", ""},
        {"a backward BRNE emits 28", "L: NOP\nBRNE L", "4D 28 02", "backward BRNE"},
        {"a jump distance past 255 keeps its low byte", "L: NOP\n" + Repeat(".DB 0\n", 300) + "JRM L",
         "4D " + Repeat("00 ", 300) + "2D 2E", "jump distance 302 does not fit a byte"},
    });
}

TEST(PasmReader, SpellingsAndPseudoInstructions)
{
    // Parameters joined to LP and CAL are decimal: LP10 is 80 + 0A = 8A, and CAL05 18 is E5
    // followed by 12. A plain NOP is one byte, 4D, but NOP with a number takes opcode 4E and an
    // operand byte.
    RunCases({
        {"pasm's own spellings", "RA\nDATA\nWAITI\nREADM\nREAD\nLEAVE\nLDR\nSTR", "23 35 4F 54 56 D8 22 32", ""},
        {"PTJ and DTJ alone", "PTJ\nDTJ", "7A 69", ""},
        {"LPnn and CALnn with decimal parameters", "LP10\nCAL05 18", "8A E5 12", ""},
        {"NOP and NOP n", "NOP\nNOP 5", "4D 4E 05", ""},
        {"MOV", "MOV A, [P]\nMOV [P], A\nMOV A, 5\nMOV DP, 0x1234\nMOV b, 7\nMOV A, [+X]\nMOV DPL, 3\nMOV [DP], A",
         "59 DB 59 02 05 10 12 34 03 07 24 11 03 52", ""},
        {"ADD, OR, AND", "ADD A, 5\nADD [P], A\nADD [P], 3\nOR A, 1\nOR [DP], 1\nAND [DP], 1\nAND [P], A",
         "74 05 44 70 03 65 01 D5 01 D4 01 46", ""},
        {"SUB [P]", "SUB [P], A\nSUB [P], 3", "45 71 03", ""},
        {"SUB A,n emits ADIA", "SUB A, 5", "74 05", "ADIA"},
        {"byte, word and carry arithmetic", "ADDB [P], A\nADDB [P], [Q]\nSUBB [P], A\nSUBB [P], [Q]\nADDW\nSUBW\nADDC\nSUBC",
         "0C 0E 0D 0F 14 15 C4 C5", ""},
        {"shifts and swap", "ROL\nROR\nSLB\nSRB\nSWAP", "5A D2 1D 1C 58", ""},
        {"ports", "IN A\nIN B\nOUT A\nOUT B\nOUT C\nOUT F", "4C CC 5D DD DF 5F", ""},
        {"INC and DEC by name and number", "INC A\nINC B\nINC X\nDEC Y\nINC P\nDEC 3\nINC I", "42 C2 04 07 50 C3 40", ""},
    });
}

TEST(PasmReader, CaseTables)
{
    // In the first case LIA ends at 80EC, so CASE1 takes 80ED to 80F0 and CASE2, with 1 + 2 * 3 +
    // 2 bytes, 80F1 to 80F9. CASE1 holds the count 02 and the address behind the table, 80FA.
    RunCases({
        {"CASE with labels behind it", "L1: RTN\nL2: RTN\nL3: RTN\nLIA 1\nCASE\n 1 L1\n 2 L2\n ELSE L3\nENDCASE",
         "37 37 37 02 01 7A 02 80 FA 69 01 80 E8 02 80 E9 80 EA", ""},
        {"a forward ELSE label is written one byte early", "CASE\n 1 L1\n ELSE L3\nENDCASE\nL1: RTN\nL3: RTN",
         "7A 01 80 F2 69 01 80 80 F3 4D 37 37", "before its place"},
    });
}

TEST(PasmReader, CaseTableOpensAsCase1AndCase2)
{
    const TDialectProgram p = ReadPasm(".ORG 33000\nL1: RTN\nCASE\n 1 L1\n ELSE L1\nENDCASE\n");
    ASSERT_FALSE(p.Error);
    // Rows without an OP code are passed over. OP code and operand are joined by a blank, which is
    // why RTN ends in one.
    std::vector<std::string> ops;
    for (const TSourceLine& l : p.Source.Lines)
        if (!l.OpCode.empty()) ops.push_back(l.OpCode + " " + l.Operand);
    EXPECT_EQ(ops, (std::vector<std::string>{"RTN ", "CASE1 01 80 F3", "CASE2 01 80 E8 80 E8"}));
}

TEST(PasmReader, LinesKeepLabelsAndSourceText)
{
    const TDialectProgram p =
        ReadPasm("; pasm file\n.ORG 33000\n.EQU regB 3\nSTART: LP regB ; point\nJRNZM START\nBEEF: NOP\nJP BEEF\nJRNZP BEEF\n");
    ASSERT_FALSE(p.Error);
    // Returns the first line with that OP code, or an empty line when there is none, so a missing
    // instruction fails the comparison below instead of reading past the end.
    const auto find = [&](const std::string& op) {
        for (const TSourceLine& l : p.Source.Lines)
            if (l.OpCode == op) return l;
        return TSourceLine{};
    };
    // The symbol's text and the comment stay in view.
    EXPECT_EQ(find("LP+03").Label, "START");
    EXPECT_EQ(find("LP+03").Description, "LP regB  ; point");
    // A label the worksheet reads as a label stays one; "BEEF" would read as bytes, so its operand is.
    EXPECT_EQ(find("JRNZM").Operand, "START");
    // LP takes one byte and JRNZM two, so BEEF is at 80E8 + 3 = 80EB.
    EXPECT_EQ(find("JP").Operand, "80 EB");
    EXPECT_EQ(find("JP").Description, "JP BEEF");
    EXPECT_EQ(find("NOPW").Label, "BEEF");
    ExpectSameInSheet(p);
}

TEST(PasmReader, IncludesAreReadBesideTheIncludingFile)
{
    const TDialectProgram p = ReadPasmSource(
        "prog/main.asm",
        MemoryFiles({{"prog/main.asm", ".ORG 33000\nJP MAIN\n.include lib/sl8.lib\nMAIN: CALL SUB\nRTN\n"},
                     {"prog/lib/sl8.lib", "; library\nSUB: RTN\n"}}));
    ASSERT_FALSE(p.Error) << FormatDialectMessage(*p.Error, false);
    // The included name is taken from the folder of main.asm. Its RTN lands between JP and MAIN:
    // JP fills 80E8 to 80EA, SUB is at 80EB and MAIN at 80EC.
    EXPECT_EQ(HexOf(p.Bytes), "79 80 EC 37 78 80 EB 37");
    ExpectSameInSheet(p);
    // The listing shows every line of both files, the included ones in place.
    std::vector<std::string> where;
    for (const TDialectListingLine& l : p.Listing) where.push_back(l.File + ":" + std::to_string(l.Line));
    EXPECT_EQ(where, (std::vector<std::string>{"prog/main.asm:1", "prog/main.asm:2", "prog/main.asm:3",
                                                "prog/lib/sl8.lib:1", "prog/lib/sl8.lib:2", "prog/main.asm:4",
                                                "prog/main.asm:5"}));
    // Entry 4 is the second line of the library, three bytes after 33000 because only JP comes
    // before it.
    EXPECT_EQ(p.Listing[4].Address, 33003);
    EXPECT_EQ(HexOf(p.Listing[4].Bytes), "37");
}

TEST(PasmReader, ErrorsNameFileAndLine)
{
    struct TErrorCase {
        const char* Name;
        std::string Source;
        std::string Message;
    };
    const std::vector<TErrorCase> cases = {
        {"missing include", ".ORG 100\n.include nothere.lib\nRTN", "main.asm:2: include file 'nothere.lib' not found"},
        {"unknown mnemonic", "RTN\nCLRA", "main.asm:2: unknown mnemonic 'CLRA'"},
        {"label never defined", "JP NOWHERE\nRTN", "main.asm:1: label 'NOWHERE' is not defined"},
        {"label defined twice", "A1: RTN\na1: RTN", "main.asm:2: label 'A1' defined twice"},
        {"bad formula", "LIA (1+", "main.asm:1: formula error in '(1+'"},
        {"LP beyond 63", "LP 64", "main.asm:1: LP operand exceeds 63"},
        {"a relative branch too far", ".ORG 33000\nL: NOP\n" + Repeat(".DB 0\n", 300) + "BRNE L", "main.asm:303: relative jump exceeds 255 bytes"},
        {"a forward label in .DB", ".DB L\nL: RTN", "main.asm:1: label 'L' is used before its definition"},
        {"a pseudo-instruction without its form", "MOV X, Y", "main.asm:1: MOV has no form for the operands 'X, Y'"},
        {"division by zero", "LIA 1/0", "main.asm:1: formula error in '1/0': division by zero"},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDialectProgram p = ReadPasm(c.Source);
        // The message below is read through Error, so a source that wrongly succeeds has to stop
        // here.
        ASSERT_TRUE(p.Error);
        // Only the start of the message is compared, so a case may leave out details that follow.
        EXPECT_EQ(FormatDialectMessage(*p.Error, false).substr(0, c.Message.size()), c.Message);
    }
}

TEST(PasmReader, HeaderLine)
{
    EXPECT_TRUE(HasPasmHeader("; pasm file\n.ORG 100"));
    // A byte order mark, a missing blank and more text after the words are accepted, but the
    // header has to be on the first line.
    EXPECT_TRUE(HasPasmHeader("\xEF\xBB\xBF;pasm file - generated\r\n"));
    EXPECT_FALSE(HasPasmHeader("LIA 05\n; pasm file"));
}

}  // namespace
