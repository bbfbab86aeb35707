// The command-line tool's commands on real files: listings, export files, runs, dumps, disassembly,
// and the same program giving the same machine through the tool and through the window's commands.
#include "CliTestFixture.h"

#include "uFileIO.h"
#include "uRegisters.h"
#include "uTrainer.h"
#include "uWorksheetSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using CliCommands = TCliTest;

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
    EXPECT_EQ(r.Err, "kelvane-cli: " + source.string() + ":3: unknown mnemonic 'FOO'\nkelvane-cli: " + source.string() +
                         ":5: unknown mnemonic 'BAR'\n");
    EXPECT_FALSE(fs::exists(Dir / "OUT.IMG"));
}

// Warnings name the text line, below a header that stands above .ORG, and do not stop the output;
// an error of the whole program does.
TEST_F(CliCommands, AsmWarnsOfDroppedOperandBytesAndRefusesAProgramLongerThanMemory)
{
    const fs::path source = Write("extra.asm", "; header\n.ORG C100\n        LIA     12 34\n        RTN\n");
    Result r = Run({"asm", source.string(), "-o", (Dir / "X.IMG").string()});
    EXPECT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(r.Err, "kelvane-cli: " + source.string() + ":3: warning: 2 operand bytes given, LIA takes 1; the rest is dropped\n");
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
    EXPECT_EQ(r.Err, "kelvane-cli: " + bad.string() + ":2: unknown label: nowhere\n");
}

TEST_F(CliCommands, UnreadableInputIsAnInputError)
{
    const fs::path quote = Write("quote.asm", "        LIA 21\n\"open: RTN\n");
    Result r = Run({"asm", quote.string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_EQ(r.Err.rfind("kelvane-cli: " + quote.string() + ":2: ", 0), 0u) << r.Err;

    // Plain words: the file first, then what went wrong.
    for (const char* missing : {"missing.bin", "missing.asm"}) {
        r = Run({"run", (Dir / missing).string()});
        EXPECT_EQ(r.Status, kExitInputError);
        EXPECT_EQ(r.Err.rfind("kelvane-cli: " + (Dir / missing).string() + ": ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find("No such file or directory"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("filesystem error"), std::string::npos) << r.Err;
    }
    // A settings file that is named must be there.
    r = Run({"asm", quote.string(), "--settings", (Dir / "nosuch.env").string()});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_EQ(r.Err, "kelvane-cli: " + (Dir / "nosuch.env").string() + ": no such settings file\n");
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

    // The window's way: open the same file, Store, then Run (F5): the same run control.
    auto machine = std::make_unique<TSC61860>();
    TTrainer trainer(*machine, Dir / "settings.env");
    trainer.Initialize();
    const auto parsed = ParseSource(ReadFileBounded(source, 100000));
    LoadSource(trainer.Worksheet, std::get<TSourceText>(parsed));
    ASSERT_TRUE(trainer.Store().Stored());
    const std::size_t at = summary.find("steps=") + 6;
    EXPECT_EQ(trainer.RunToEnd(TRunKind::Run), TStopReason::Returned);
    EXPECT_EQ(trainer.LastRun().Steps, std::stoull(summary.substr(at)));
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
    EXPECT_EQ(r.Err, "kelvane-cli: warning: --poke 0000: 1 of its 1 bytes lie outside the writable windows and were dropped: 0000\n");
    // The program's RTN returns to its caller: traced too.
    EXPECT_NE(r.Out.find("\nC104  37        RTN               PC=0000 "), std::string::npos) << r.Out;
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

TEST_F(CliCommands, RunsOfTheSameProgramGiveTheSameResultAndNameAReturnThatLeavesIt)
{
    const fs::path source = Write("mul.asm", kMultiply);
    const Result first = Run({"run", source.string(), "--dump", "regs"});
    ASSERT_EQ(first.Status, kExitOk) << first.Err;
    // R stays where it was before the run: the program's RTN returns to the tool.
    EXPECT_EQ(first.Out.rfind("stop=returned pc=0000 ", 0), 0u) << first.Out;
    EXPECT_NE(first.Out.find(" R=5B "), std::string::npos) << first.Out;

    const fs::path wild = Write("wild.asm", ".ORG C100\n LIA 03\n CALL C106\n RTN\n PUSH\n PUSH\n RTN\n");
    const Result left = Run({"run", wild.string()});
    EXPECT_EQ(left.Status, kExitOk) << left.Err;
    EXPECT_EQ(left.Out.substr(0, left.Out.find(" cycles=")), "stop=left pc=0303 steps=5") << left.Out;
    EXPECT_NE(left.Out.find(" left_from=C108\n"), std::string::npos) << left.Out;
}

TEST_F(CliCommands, WhatAProgramFileIsAndWhereItMayGo)
{
    // A source is a source whatever its name; .bin and .img in any case are images; --image and --source say otherwise.
    const fs::path text = Write("double.txt", ".ORG C100\n LIA 21\n LP+02\n ADM\n RTN\n");
    Result r = Run({"run", text.string(), "--dump", "regs"});
    EXPECT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_NE(r.Out.find(" A=42 "), std::string::npos) << r.Out;
    EXPECT_EQ(ProgramFileKind("x.Img"), TProgramFileKind::Image);
    EXPECT_EQ(ProgramFileKind("x.BIN"), TProgramFileKind::Image);
    EXPECT_EQ(ProgramFileKind("x.asm"), TProgramFileKind::Source);
    EXPECT_EQ(ProgramFileKind("bin"), TProgramFileKind::Source);
    const fs::path image = Write("inc.asm", std::string("\x42\x37", 2));  // INCA / RTN
    r = Run({"run", image.string(), "--image", "--at", "C100", "--dump", "regs"});
    EXPECT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_NE(r.Out.find(" A=01 "), std::string::npos) << r.Out;

    // An image from standard input is read once: a pipe gives its bytes only the first time.
    {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const int savedInput = ::dup(0);
        ASSERT_EQ(::dup2(ends[0], 0), 0);
        ::close(ends[0]);
        ASSERT_EQ(::write(ends[1], "\x42\x37", 2), 2);
        ::close(ends[1]);
        r = Run({"run", "-", "--image", "--at", "C100", "--dump", "regs"});
        ::dup2(savedInput, 0);
        ::close(savedInput);
        EXPECT_EQ(r.Status, kExitOk) << r.Err;
        EXPECT_NE(r.Out.find("stop=returned"), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find(" A=01 "), std::string::npos) << r.Out;
    }

    // An image longer than the room up to FFFF is refused, as disasm does.
    const fs::path big = Write("big.bin", std::string(0x20, '\x42'));
    r = Run({"run", big.string(), "--at", "FFF0"});
    EXPECT_EQ(r.Status, kExitInputError);
    EXPECT_EQ(r.Err, "kelvane-cli: " + big.string() + ": longer than the 16 bytes from FFF0 to FFFF; give another --at\n");

    // Bytes that Store cannot write are counted and placed, in one line; so are a long poke's.
    const fs::path edge = Write("edge.asm", ".ORG C7FE\n LIA 21\n LIB 12\n RTN\n");
    r = Run({"run", edge.string(), "--max-steps", "5", "--poke", "C700=" + std::string(0x400, '1')});
    EXPECT_EQ(r.Err, "kelvane-cli: warning: 3 of the program's 5 bytes lie outside the writable windows and were not "
                     "stored: C800-C802\n"
                     "kelvane-cli: warning: --poke C700: 256 of its 512 bytes lie outside the writable windows and were "
                     "dropped: C800-C8FF\n");

    // The output is never the source itself, by any name.
    const fs::path prog = Write("prog.asm", ".ORG C100\n RTN\n");
    fs::create_hard_link(prog, Dir / "ALIAS.IMG");
    for (const fs::path& out : {prog, Dir / "." / "prog.asm", Dir / "ALIAS.IMG"}) {
        SCOPED_TRACE(out.string());
        r = Run({"asm", prog.string(), "-o", out.string()});
        EXPECT_EQ(r.Status, kExitInputError);
        EXPECT_NE(r.Err.find("is the source file itself"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFileBounded(prog, 100), ".ORG C100\n RTN\n");
    }
}

}  // namespace
