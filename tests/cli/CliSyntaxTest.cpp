// kelvane-cli on community sources (--syntax pasm|yasm) and the digit warning of Kelvane's own format.
#include "CliTestFixture.h"

#include "uFileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Assembles and runs small programs written in the pasm and yasm syntaxes, and checks the warnings
// and errors that come with them. Each test writes its sources under Dir, calls the tool through
// Run, and compares the exit status and streams with the files written or the final value of A.
// Tests that use kPasmProgram must also write lib/sub.lib, which it includes. The last test gives
// no --syntax and covers the tool's own format.
class CliSyntax : public TCliTest {
protected:
    void SetUp() override
    {
        // This override hides the base version, so it has to be called by hand, before Dir is
        // used.
        TCliTest::SetUp();
        fs::create_directories(Dir / "lib");
    }
};

// Five times 3 added to A in a loop, then one more in an included subroutine: A = 16 (hex 10).
const char* const kPasmProgram =
    "; pasm file\n"
    ".ORG 0xC100\n"
    ".EQU count 5\n"
    "START: LIA 0\n"
    "  LIB count\n"
    "LOOP1: ADD A, 3\n"
    "  DEC B\n"
    "  JRNZM LOOP1\n"
    "  CALL SUB\n"
    "  RTN\n"
    ".include lib/sub.lib\n";

TEST_F(CliSyntax, PasmAssemblesWithListingAndExportFiles)
{
    const fs::path source = Write("main.asm", kPasmProgram);
    Write("lib/sub.lib", "SUB: INC A ; the last one\n  RTN\n");
    const Result r = Run({"asm", "--syntax", "pasm", source.string(), "-o", (Dir / "OUT.IMG").string()});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    const std::string image = ReadFileBounded(Dir / "OUT.IMG", 100);
    // The length 15 is needed because the second byte is zero and would end a plain C string. The
    // loop's jump is 29 04: its offset byte lies at C108, and C108 - 4 = C104, the address of
    // LOOP1. SUB follows the RTN at C10C, so CALL holds C10D.
    EXPECT_EQ(image, std::string("\x02\x00\x03\x05\x74\x03\xC3\x29\x04\x78\xC1\x0D\x37\x42\x37", 15));
    EXPECT_TRUE(fs::exists(Dir / "OUT.CFG"));
    // Every source line, the included ones in place, beside its address and bytes.
    const auto row = [](std::string where, const std::string& text) {
        where.resize(24, ' ');
        // The first column is padded to 24 characters, so the source text lines up whether a row
        // shows three bytes or, like .EQU, none.
        return where + text + "\n";
    };
    EXPECT_NE(r.Out.find(row("C100  02 00", "START: LIA 0")), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(row("C109  78 C1 0D", "  CALL SUB")), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(row("C10D  42", "SUB: INC A ; the last one")), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("                        .EQU count 5\n"), std::string::npos) << r.Out;
}

TEST_F(CliSyntax, PasmRunsAndWarns)
{
    // The added line is number 12 of main.asm, as included lines do not count towards it. 300 is
    // hex 12C, of which the low byte 2C is kept. It stands after SUB's RTN and is not executed, so
    // A still ends as 10.
    const fs::path source = Write("main.asm", std::string(kPasmProgram) + "  LIA 300\n");
    Write("lib/sub.lib", "SUB: INC A\n  RTN\n");
    const Result r = Run({"run", "--syntax", "pasm", source.string(), "--dump", "regs"});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_NE(r.Out.find("stop=returned"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(" A=10 "), std::string::npos) << r.Out;
    EXPECT_EQ(r.Err, "kelvane-cli: " + source.string() + ":12: warning: value 300 does not fit 8 bits; pasm keeps 2C\n");
}

TEST_F(CliSyntax, ErrorsNameFileAndLineAndWriteNothing)
{
    const fs::path source = Write("main.asm", ".ORG 0xC100\n.include missing.lib\nRTN\n");
    const Result r = Run({"asm", "--syntax", "pasm", source.string(), "-o", (Dir / "OUT.IMG").string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_EQ(r.Err, "kelvane-cli: " + source.string() + ":2: include file 'missing.lib' not found\n");
    EXPECT_FALSE(fs::exists(Dir / "OUT.IMG"));
    EXPECT_FALSE(fs::exists(Dir / "OUT.CFG"));

    const fs::path yasm = Write("tools.asm", "  ORG $C100\n  LIA UNKNOWN\n");
    const Result y = Run({"run", "--syntax", "yasm", yasm.string()});
    EXPECT_EQ(y.Status, kExitInputError);
    EXPECT_EQ(y.Err, "kelvane-cli: " + yasm.string() + ":2: unknown symbol 'UNKNOWN'\n");

    // This source would fail on its missing include with kExitInputError, so kExitUsage shows that
    // the syntax name is refused first.
    EXPECT_EQ(Run({"asm", "--syntax", "masm", source.string()}).Status, kExitUsage);

    // LittleC's usual start address lies outside the default RAM window: memory cannot keep it.
    const fs::path outside = Write("outside.asm", ".ORG 33000\nLIA 200\nRTN\n");
    // 33000 is decimal here, hex 80E8; LIA takes two bytes and RTN one, which gives the range
    // 80E8-80EA in the message.
    const Result o = Run({"asm", "--syntax", "pasm", outside.string(), "-o", (Dir / "OUT.IMG").string()});
    EXPECT_EQ(o.Status, kExitInputError);
    EXPECT_NE(o.Err.find("outside.asm: the program (80E8-80EA) lies outside the writable memory windows"), std::string::npos) << o.Err;
    EXPECT_FALSE(fs::exists(Dir / "OUT.IMG"));
}

TEST_F(CliSyntax, YasmRuns)
{
    // LP selects internal register 2, which is A, so ADIM makes 0A into 0F and the two INCA in
    // TWICE make it 11, in hex. TWICE is called before it is defined, so forward labels must
    // resolve.
    const fs::path source = Write("tools.asm",
                                  "        ORG  $C100\n"
                                  "REG_A   EQU  $02\n"
                                  "START:  LIA  $0A\n"
                                  "        LP   REG_A\n"
                                  "        ADIM 5          ; A = $0F\n"
                                  "        CALL TWICE\n"
                                  "        RTN\n"
                                  "TWICE:  INCA\n"
                                  "        INCA\n"
                                  "        RTN\n");
    const Result r = Run({"run", "--syntax", "yasm", source.string(), "--dump", "regs"});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_NE(r.Out.find(" A=11 "), std::string::npos) << r.Out;
}

TEST_F(CliSyntax, KelvaneFormatWarnsWhereAnOperandIsCut)
{
    // Operands are hex digits in this format: LIA has room for two, so 200 becomes 00, while LIDP
    // takes all four of 1234. Comparing the whole of stderr proves that only the first one warns.
    const fs::path source = Write("prog.asm", ".ORG C100\n        LIA     200\n        LIDP    1234\n        RTN\n");
    const Result r = Run({"asm", source.string()});
    EXPECT_EQ(r.Status, kExitOk);
    EXPECT_EQ(r.Err, "kelvane-cli: " + source.string() + ":2: warning: operand '200' keeps its last two digits\n");
    EXPECT_NE(r.Out.find("C100  02 00"), std::string::npos) << r.Out;
}

}  // namespace
