// The command-line tool's commands on real files: listings, export files, runs, dumps, disassembly,
// and the same program giving the same machine through the tool and through the window's commands.
#include "uCliCommands.h"

#include "uFileIO.h"
#include "uRegisters.h"
#include "uTrainer.h"
#include "uWorksheetSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CliCommands : public ::testing::Test {
protected:
    fs::path Dir;

    void SetUp() override
    {
        Dir = fs::temp_directory_path() /
              ("kelvane-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path Write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = Dir / name;
        WriteFileWhole(path, bytes);
        return path;
    }

    struct Result {
        int Status;
        std::string Out, Err;
    };
    Result Run(const std::vector<std::string>& args)
    {
        std::ostringstream out, err;
        const TParsedArgs parsed = ParseCommandLine(args, out, err);
        const int status = parsed.Command ? RunCommand(*parsed.Command, out, err) : parsed.ExitStatus;
        return {status, out.str(), err.str()};
    }
};

// A routine that multiplies A by B into the word at X by repeated addition, with a CALL.
const char* const kMultiply =
    ".ORG C100\n"
    "start:  LIA     07\n"
    "        LIB     06\n"
    "        CALL    C110\n"
    "        RTN\n"
    "        .DB8    00 00 00 00 00 00 00 00\n"
    "add:    LP+08      ; K accumulates\n"
    "        ADM\n"
    "        DECB\n"
    "        JRNZM   03\n"
    "        RTN\n";

TEST_F(CliCommands, AsmPrintsTheListingAndWritesWhatExportWrites)
{
    const fs::path source = Write("double.asm", ".ORG C100\n        LIA     21 ; load\n        LP+02\n        ADM\n        RTN\n");
    const Result r = Run({"asm", source.string(), "-o", (Dir / "OUT.IMG").string()});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')).substr(0, 11), "C100  02 21");
    EXPECT_NE(r.Out.find("C104  37"), std::string::npos);
    EXPECT_EQ(ReadFileBounded(Dir / "OUT.IMG", 100), std::string("\x02\x21\x82\x44\x37", 5));
    const std::string cfg = ReadFileBounded(Dir / "OUT.CFG", 1000);
    EXPECT_NE(cfg.find("startaddr=49408\r\n"), std::string::npos);
    EXPECT_NE(cfg.find("datasize=5\r\n"), std::string::npos);
}

TEST_F(CliCommands, AsmReportsEachLineThatDoesNotAssemble)
{
    const fs::path source = Write("bad.asm", ".ORG C100\n        LIA     21\n        FOO\n        RTN\n        BAR 12\n");
    const Result r = Run({"asm", source.string(), "-o", (Dir / "OUT.IMG").string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_EQ(r.Err, source.string() + ":3: cannot assemble 'FOO'\n" + source.string() + ":5: cannot assemble 'BAR 12'\n");
    EXPECT_FALSE(fs::exists(Dir / "OUT.IMG"));
}

// Warnings name the text line, below a header that stands above .ORG, and do not stop the output;
// an error of the whole program does.
TEST_F(CliCommands, AsmWarnsOfDroppedOperandBytesAndRefusesAProgramLongerThanMemory)
{
    const fs::path source = Write("extra.asm", "; header\n.ORG C100\n        LIA     12 34\n        RTN\n");
    Result r = Run({"asm", source.string(), "-o", (Dir / "X.IMG").string()});
    EXPECT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(r.Err, source.string() + ":3: warning: 2 operand bytes given, LIA takes 1; the rest is dropped\n");
    EXPECT_EQ(ReadFileBounded(Dir / "X.IMG", 100), std::string("\x02\x12\x37", 3));

    std::string text = ".ORG 0000\n";
    for (int k = 0; k <= 0x10000 / 8; ++k) text += "        .DB8    00 00 00 00 00 00 00 00\n";
    const fs::path huge = Write("huge.asm", text);
    r = Run({"asm", huge.string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_NE(r.Err.find("65536"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

TEST_F(CliCommands, AsmResolvesLabelsAndGivesTheReasonOfALineThatDoesNot)
{
    const fs::path good = Write("labels.asm", ".ORG C100\nloop:   DECA\n        JRNZM   loop\n        CALL    sub\n        RTN\nsub:    RTN\n");
    Result r = Run({"asm", good.string(), "-o", (Dir / "L.IMG").string()});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(ReadFileBounded(Dir / "L.IMG", 100), std::string("\x43\x29\x02\x78\xC1\x07\x37\x37", 8));

    const fs::path bad = Write("far.asm", ".ORG C100\n        JRP     nowhere\n        RTN\n");
    r = Run({"asm", bad.string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_EQ(r.Err, bad.string() + ":2: unknown label: nowhere\n");
}

TEST_F(CliCommands, UnreadableInputIsAnInputError)
{
    const fs::path quote = Write("quote.asm", "        LIA 21\n\"open: RTN\n");
    Result r = Run({"asm", quote.string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_EQ(r.Err.rfind(quote.string() + ":2: ", 0), 0u) << r.Err;

    r = Run({"run", (Dir / "missing.bin").string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_NE(r.Err.find("missing.bin"), std::string::npos);
    r = Run({"disasm", Dir.string(), "--at", "0"});
    EXPECT_EQ(r.Status, kExitInputError);
}

TEST_F(CliCommands, RunGivesTheMachineTheWindowsCommandsGive)
{
    const fs::path source = Write("mul.asm", kMultiply);
    const Result r = Run({"run", source.string(), "--dump", "regs", "--dump", "mem:C100-C101"});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    std::istringstream lines(r.Out);
    std::string summary, registers, memory;
    std::getline(lines, summary);
    std::getline(lines, registers);
    std::getline(lines, memory);
    EXPECT_EQ(summary.rfind("stop=returned ", 0), 0u) << summary;
    EXPECT_NE(registers.find(" K=2A "), std::string::npos) << registers;  // 7 * 6
    EXPECT_EQ(memory, "C100: 02 07");

    // The window's way: open the same file, Store, then Execute as often as the tool stepped.
    auto machine = std::make_unique<TSC61860>();
    TTrainer trainer(*machine, Dir / "settings.env");
    trainer.Initialize();
    const auto parsed = ParseSource(ReadFileBounded(source, 100000));
    LoadSource(trainer.Worksheet, std::get<TSourceText>(parsed));
    ASSERT_TRUE(trainer.Store().Stored());
    const std::size_t at = summary.find("steps=") + 6;
    const int steps = std::stoi(summary.substr(at));
    for (int k = 0; k < steps; ++k) trainer.Execute();
    EXPECT_EQ(FormatRegisters(trainer.Machine()), registers + "\n");
}

TEST_F(CliCommands, RunStopsAtTheBudgetOrTheUntilAddress)
{
    // C100 INCA / C101 JRM 02 (back to C100), forever.
    const fs::path image = Write("loop.bin", std::string("\x42\x2D\x02", 3));
    Result r = Run({"run", image.string(), "--at", "C100", "--max-steps", "1001"});
    EXPECT_EQ(r.Status, kExitBudget);
    EXPECT_EQ(r.Out.substr(0, r.Out.find(" cycles=")), "stop=budget pc=C101 steps=1001");

    r = Run({"run", image.string(), "--at", "C100", "--until", "C101", "--set", "A=10", "--dump", "regs"});
    EXPECT_EQ(r.Status, kExitOk);
    EXPECT_EQ(r.Out.substr(0, r.Out.find(" cycles=")), "stop=until pc=C101 steps=1");
    EXPECT_NE(r.Out.find(" A=11 "), std::string::npos);
}

TEST_F(CliCommands, RunTakesPokesAndTraces)
{
    // C100 LIDP C180 / C103 LDD / C104 RTN: A := (C180), poked before the run.
    const fs::path image = Write("load.bin", std::string("\x10\xC1\x80\x57\x37", 5));
    const Result r = Run({"run", image.string(), "--at", "C100", "--poke", "C180=5A", "--poke", "0000=01", "--trace"});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(r.Out.rfind("C100  10 C1 80  LIDP C1 80", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find("\nC103  57        LDD               PC=C104 "), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(" A=5A "), std::string::npos);
    EXPECT_NE(r.Err.find("0000 lies outside the writable windows"), std::string::npos);
}

TEST_F(CliCommands, RunUnderTheChipsRulesDiffersWhereTheRulesDo)
{
    // C100 SC / C101 LIA 02 / C103 SR / C104 RTN: the chip rotates the carry into bit 7.
    const fs::path image = Write("sr.bin", std::string("\xD0\x02\x02\xD2\x37", 5));
    const Result trainer = Run({"run", image.string(), "--at", "C100", "--dump", "regs"});
    const Result chip = Run({"run", image.string(), "--at", "C100", "--rules", "chip", "--dump", "regs"});
    EXPECT_NE(trainer.Out.find(" C=0 Z=1 I=00 J=00 A=01 "), std::string::npos) << trainer.Out;
    EXPECT_NE(chip.Out.find(" C=0 Z=1 I=00 J=00 A=81 "), std::string::npos) << chip.Out;
}

TEST_F(CliCommands, DisassemblyAssemblesBackToTheImage)
{
    const std::string bytes("\x02\x5A\x78\xC1\x20\x16\x2D\x04\x7A\x02\xC1\x30\x69\x01\xC1\x40\x02\xC1\x50\xC1\x60\x37\x10", 23);
    const fs::path image = Write("prog.bin", bytes);
    const Result listing = Run({"disasm", image.string(), "--at", "C100"});
    ASSERT_EQ(listing.Status, kExitOk) << listing.Err;
    EXPECT_EQ(listing.Out.rfind(".ORG C100\n", 0), 0u);
    const fs::path source = Write("prog.asm", listing.Out);
    const Result assembled = Run({"asm", source.string(), "-o", (Dir / "BACK.IMG").string()});
    ASSERT_EQ(assembled.Status, kExitOk) << assembled.Err;
    EXPECT_EQ(ReadFileBounded(Dir / "BACK.IMG", 1000), bytes);

    const Result cut = Run({"disasm", image.string(), "--at", "C100", "--length", "3"});
    EXPECT_EQ(cut.Status, kExitOk);
    EXPECT_NE(cut.Out.find(".DB"), std::string::npos) << cut.Out;
}

}  // namespace
