// The command line read into options: what each argument sets, and which mistakes are bad usage.
#include "uCliCommands.h"
#include "uFileIO.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Parsed {
    TParsedArgs Args;
    std::string Out, Err;
};

Parsed Parse(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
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
    EXPECT_EQ(run.MaxSteps, 500u);
    EXPECT_EQ(run.Until, 0xC220);
    EXPECT_TRUE(run.Trace);
    EXPECT_EQ(run.Dumps.size(), 2u);
    EXPECT_EQ(run.Rules, TRuleSet::Chip);
    EXPECT_EQ(run.Settings, std::filesystem::path("k.env"));
}

// "-" is standard input for every file the tool reads; "./-" is still a file of that name.
TEST(CliArgs, DashReadsStandardInput)
{
    const auto input = [](const TCliCommand& c) {
        if (const auto* a = std::get_if<TAsmOptions>(&c)) return a->Source;
        if (const auto* r = std::get_if<TRunOptions>(&c)) return r->Program;
        return std::get<TDisasmOptions>(c).Image;
    };
    const std::vector<std::vector<std::string>> lines{{"asm", "-"}, {"run", "-", "--at", "C100"}, {"disasm", "-", "--at", "0"}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.front());
        const Parsed p = Parse(line);
        ASSERT_TRUE(p.Args.Command) << p.Err;
        EXPECT_EQ(input(*p.Args.Command), StandardInputPath());
    }
    const Parsed file = Parse({"asm", "./-"});
    ASSERT_TRUE(file.Args.Command) << file.Err;
    EXPECT_EQ(input(*file.Args.Command), "./-");
}

TEST(CliArgs, Defaults)
{
    const Parsed run = Parse({"run", "image.bin"});
    ASSERT_TRUE(run.Args.Command);
    const auto& options = std::get<TRunOptions>(*run.Args.Command);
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
    const std::vector<Case> cases = {
        {{}, "kelvane-cli: no subcommand given; use asm, run, disasm or models"},
        {{"frob"}, "kelvane-cli: unknown subcommand frob; use asm, run, disasm or models"},
        {{"run", "p.asm", "--max-steps", ""}, "--max-steps: expected a decimal count, got ''"},
        {{"run", "p.asm", "--at", ""}, "--at: expected a hexadecimal address"},
        {{"run", "p.asm", "--poke", "C1OO=12"}, "--poke: the address 'C1OO' in 'C1OO=12' is not a hexadecimal address"},
        {{"run", "p.asm", "--dump", "mem:C110-C100"}, "the start C110 lies above the end C100"},
        {{"run", "p.asm", "--image", "--source"}, "excludes"},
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
        // One prefix, once.
        EXPECT_EQ(p.Err.rfind("kelvane-cli: ", 0), 0u) << p.Err;
        EXPECT_EQ(p.Err.find("kelvane-cli: ", 1), std::string::npos) << p.Err;
    }
}

TEST(CliArgs, HelpExitsZero)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"run", "--help"}, {"asm", "-h"}, {"disasm", "--help"}}) {
        const Parsed p = Parse(args);
        EXPECT_FALSE(p.Args.Command);
        EXPECT_EQ(p.Args.ExitStatus, kExitOk);
        EXPECT_NE(p.Out.find("Usage:"), std::string::npos);
    }
    // Values are named by what they hold.
    const Parsed run = Parse({"run", "--help"});
    for (const char* name : {"--at ADDR", "--set REG=HEX", "--poke ADDR=BYTES", "--max-steps N", "--settings FILE"})
        EXPECT_NE(run.Out.find(name), std::string::npos) << name << "\n" << run.Out;
    EXPECT_EQ(run.Out.find("TEXT"), std::string::npos) << run.Out;
}

}  // namespace
