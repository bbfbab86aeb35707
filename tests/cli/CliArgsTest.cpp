// The command line read into options: what each argument sets, and which mistakes are bad usage.
#include "uCliCommands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks what ParseCommandLine makes of an argument list, without starting a process or running a
// command. Parse captures the two streams the parser writes to and returns them with its result. A
// test then either reads the option struct for the subcommand out of Command, or finds Command
// empty. Empty stands for help as well as for bad usage, so those tests also compare ExitStatus
// and look in the stream where the text belongs.
struct Parsed {
    TParsedArgs Args;
    std::string Out, Err;
};

Parsed Parse(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    // The strings start empty and are filled afterwards, because the streams hold their text only
    // once the parser has returned.
    Parsed p{ParseCommandLine(args, out, err), {}, {}};
    p.Out = out.str();
    p.Err = err.str();
    return p;
}

TEST(CliArgs, RunOptions)
{
    const Parsed p = Parse({"run", "prog.asm", "--at", "C200", "--pc", "c210", "--set", "A=5A", "--set", "x=C000",
                            "--poke", "C300=01 02", "--max-steps", "500", "--until", "C220", "--trace", "--dump",
                            "regs", "--dump", "mem:C300-C30F", "--rules", "chip", "--settings", "k.env"});
    // ASSERT ends the test here if parsing failed, since the next line dereferences Command.
    ASSERT_TRUE(p.Args.Command) << p.Err;
    const auto& run = std::get<TRunOptions>(*p.Args.Command);
    EXPECT_EQ(run.Program, "prog.asm");
    EXPECT_EQ(run.At, 0xC200);
    EXPECT_EQ(run.PC, 0xC210);
    ASSERT_EQ(run.Sets.size(), 2u);
    EXPECT_EQ(run.Sets[0].Value, 0x5Au);
    EXPECT_EQ(run.Sets[1].Value, 0xC000u);
    ASSERT_EQ(run.Pokes.size(), 1u);
    EXPECT_EQ(run.Pokes[0].Bytes, (std::vector<std::uint8_t>{1, 2}));
    // The count is read as decimal while addresses are hexadecimal: read as hex, 500 would give
    // 1280.
    EXPECT_EQ(run.MaxSteps, 500u);
    EXPECT_EQ(run.Until, 0xC220);
    EXPECT_TRUE(run.Trace);
    EXPECT_EQ(run.Dumps.size(), 2u);
    EXPECT_EQ(run.Rules, TRuleSet::Chip);
    EXPECT_EQ(run.Settings, std::filesystem::path("k.env"));
}

TEST(CliArgs, Defaults)
{
    const Parsed run = Parse({"run", "image.bin"});
    ASSERT_TRUE(run.Args.Command);
    const auto& options = std::get<TRunOptions>(*run.Args.Command);
    // An option that was not given has no value, which keeps it distinct from address 0.
    EXPECT_FALSE(options.At);
    EXPECT_FALSE(options.PC);
    EXPECT_FALSE(options.Until);
    EXPECT_EQ(options.MaxSteps, kDefaultMaxSteps);
    EXPECT_EQ(options.Rules, TRuleSet::Trainer);

    const Parsed assemble = Parse({"asm", "p.asm", "-o", "OUT.IMG"});
    ASSERT_TRUE(assemble.Args.Command);
    EXPECT_EQ(std::get<TAsmOptions>(*assemble.Args.Command).Output, std::filesystem::path("OUT.IMG"));

    const Parsed disasm = Parse({"disasm", "i.bin", "--at", "0"});
    ASSERT_TRUE(disasm.Args.Command);
    EXPECT_FALSE(std::get<TDisasmOptions>(*disasm.Args.Command).Length);
}

TEST(CliArgs, BadUsageExitsTwoWithAMessage)
{
    struct Case {
        std::vector<std::string> Args;
        std::string Message;  // part of what stderr says
    };
    // Q has no equals sign and fails on form, while W=1 is well formed and fails on the register
    // name. C1000 has five digits, more than a 16-bit address can hold.
    const std::vector<Case> cases = {
        {{}, "A subcommand is required"},
        {{"build"}, "A subcommand is required"},
        {{"run"}, "PROGRAM is required"},
        {{"run", "p.asm", "--at", "C1000"}, "--at: expected a hexadecimal address"},
        {{"run", "p.asm", "--set", "Q"}, "--set: expected REG=HEX"},
        {{"run", "p.asm", "--set", "W=1"}, "unknown register 'W'"},
        {{"run", "p.asm", "--poke", "C100=XY"}, "--poke: bytes must be"},
        {{"run", "p.asm", "--max-steps", "-5"}, "--max-steps: expected a decimal count"},
        {{"run", "p.asm", "--dump", "stack"}, "--dump: expected regs, iram, mem:START-END or lcd"},
        {{"run", "p.asm", "--rules", "fast"}, "--rules: expected trainer or chip"},
        {{"disasm", "i.bin"}, "--at is required"},
        {{"asm", "a.asm", "b.asm"}, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.Args) joined += a + ' ';
        SCOPED_TRACE(joined);
        const Parsed p = Parse(c.Args);
        EXPECT_FALSE(p.Args.Command);
        EXPECT_EQ(p.Args.ExitStatus, kExitUsage);
        EXPECT_NE(p.Err.find(c.Message), std::string::npos) << p.Err;
    }
}

TEST(CliArgs, HelpExitsZero)
{
    // The first list names its type because the element type is deduced from it alone; the other
    // braces then convert to it. "run --help" has no PROGRAM, yet help must win over the missing
    // argument.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"run", "--help"}, {"asm", "-h"}, {"disasm", "--help"}}) {
        const Parsed p = Parse(args);
        EXPECT_FALSE(p.Args.Command);
        EXPECT_EQ(p.Args.ExitStatus, kExitOk);
        EXPECT_NE(p.Out.find("Usage:"), std::string::npos);
    }
}

}  // namespace
