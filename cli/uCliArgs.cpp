// Arguments through CLI11: subcommands, --help and the usage messages come from it; the values are
// read by the tool's own readers so that a bad one is named with what was expected.
#include "uCliCommands.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace {

// A value that the argument parser took as text but that does not read: bad usage.
[[noreturn]] void BadValue(const std::string& message) { throw CLI::ValidationError(message); }

std::uint16_t AddressValue(const std::string& name, const std::string& text)
{
    const auto address = ParseAddressArg(text);
    if (!address) BadValue(name + ": expected a hexadecimal address of up to four digits, got '" + text + "'");
    return *address;
}

std::optional<std::uint16_t> OptionalAddress(const std::string& name, const std::string& text, const CLI::Option* option)
{
    if (option->count() == 0) return std::nullopt;
    return AddressValue(name, text);
}

std::uint64_t CountValue(const std::string& name, const std::string& text)
{
    const auto count = ParseCountArg(text);
    if (!count) BadValue(name + ": expected a decimal count, got '" + text + "'");
    return *count;
}

const TMachineModel* ModelValue(const std::string& text, const CLI::Option* option)
{
    if (option->count() == 0) return nullptr;
    const TMachineModel* model = FindMachineModel(text);
    if (!model) BadValue("--model: expected a model that kelvane-cli models lists, got '" + text + "'");
    return model;
}

template <class T, class F>
std::vector<T> EachValue(const std::string& name, const std::vector<std::string>& texts, F&& parse)
{
    std::vector<T> values;
    for (const std::string& text : texts) {
        std::string error;
        const auto value = parse(text, error);
        if (!value) BadValue(name + ": " + error);
        values.push_back(*value);
    }
    return values;
}

TSourceSyntax SyntaxValue(const std::string& text)
{
    const auto syntax = ParseSourceSyntax(text);
    if (!syntax) BadValue("--syntax: expected kelvane, pasm or yasm, got '" + text + "'");
    return *syntax;
}

}  // namespace

TParsedArgs ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app{"The SC61860 trainer without a window: assemble, run and disassemble programs.", "kelvane-cli"};
    app.require_subcommand(1);

    TAsmOptions asmOptions;
    std::string asmSource, asmOutput, asmSettings;
    auto* asmCommand = app.add_subcommand("asm", "Assemble a worksheet source file and print its listing.");
    asmCommand->add_option("PROG", asmSource, "worksheet source file (.asm)")->required();
    auto* asmOutputOption = asmCommand->add_option("-o,--output", asmOutput,
                                                   "write the program as an IMG file and its CFG file, as Export does");
    auto* asmSettingsOption = asmCommand->add_option("--settings", asmSettings, "settings file (memory windows, export values)");
    std::string asmModel, runModel, lcdPng;
    auto* asmModelOption = asmCommand->add_option("--model", asmModel, "machine model (PC-1403, pc1350 ...): its memory windows");
    std::string asmSyntax, runSyntax;
    auto* asmSyntaxOption = asmCommand->add_option("--syntax", asmSyntax, "kelvane (default), pasm or yasm: the source file's syntax");

    std::string program, at, pc, maxSteps, until, rules, runSettings;
    std::vector<std::string> sets, pokes, dumps;
    bool trace = false;
    auto* run = app.add_subcommand("run", "Store or load a program, run it and print the state it leaves.");
    run->add_option("PROGRAM", program, "worksheet source file (.asm) or raw memory image")->required();
    auto* atOption = run->add_option("--at", at, "where the program goes (hexadecimal; default: .ORG or the RAM window + 100)");
    auto* pcOption = run->add_option("--pc", pc, "where the run starts (hexadecimal; default: the program's address)");
    run->add_option("--set", sets, "set a register before the run, REG=HEX (repeatable)");
    run->add_option("--poke", pokes, "write bytes into memory before the run, ADDR=BYTES (repeatable)");
    run->add_option("--max-steps", maxSteps, "instruction budget (decimal, default 10000000); exit status 3 when used up");
    auto* untilOption = run->add_option("--until", until, "stop when PC reaches this address (hexadecimal)");
    run->add_flag("--trace", trace, "print one line per instruction: address, bytes, mnemonic, registers");
    run->add_option("--dump", dumps, "print regs, iram, mem:START-END or lcd after the run (repeatable)");
    auto* rulesOption = run->add_option("--rules", rules, "trainer (default) or chip: the real processor's rules");
    auto* runSettingsOption = run->add_option("--settings", runSettings, "settings file (memory windows, ROM image)");
    auto* runModelOption = run->add_option("--model", runModel, "machine model (PC-1403, pc1350 ...): its windows, LCD and clock");
    auto* lcdPngOption = run->add_option("--lcd-png", lcdPng, "write the LCD after the run as a PNG picture");
    auto* runSyntaxOption = run->add_option("--syntax", runSyntax, "kelvane, pasm or yasm: PROGRAM is a source file in this syntax");

    std::string image, disasmAt, length;
    auto* disasm = app.add_subcommand("disasm", "Print a memory image as a worksheet source file.");
    disasm->add_option("IMAGE", image, "raw memory image (bytes in ascending address order)")->required();
    disasm->add_option("--at", disasmAt, "address of the image's first byte (hexadecimal)")->required();
    auto* lengthOption = disasm->add_option("--length", length, "bytes to read from the start of the image (decimal)");

    auto* models = app.add_subcommand("models", "List the machine models with their memory maps.");

    std::vector<const char*> argv{"kelvane-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    TParsedArgs parsed;
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (*asmCommand) {
            asmOptions.Source = asmSource;
            if (asmOutputOption->count() != 0) asmOptions.Output = asmOutput;
            if (asmSettingsOption->count() != 0) asmOptions.Settings = asmSettings;
            asmOptions.Model = ModelValue(asmModel, asmModelOption);
            if (asmSyntaxOption->count() != 0) asmOptions.Syntax = SyntaxValue(asmSyntax);
            parsed.Command = asmOptions;
        } else if (*run) {
            TRunOptions options;
            options.Program = program;
            options.At = OptionalAddress("--at", at, atOption);
            options.PC = OptionalAddress("--pc", pc, pcOption);
            options.Sets = EachValue<TRegisterAssignment>("--set", sets, ParseRegisterAssignment);
            options.Pokes = EachValue<TPoke>("--poke", pokes, ParsePoke);
            if (!maxSteps.empty()) options.MaxSteps = CountValue("--max-steps", maxSteps);
            options.Until = OptionalAddress("--until", until, untilOption);
            options.Trace = trace;
            options.Dumps = EachValue<TDumpRequest>("--dump", dumps, ParseDumpRequest);
            if (rulesOption->count() != 0) {
                const auto set = ParseRuleSet(rules);
                if (!set) BadValue("--rules: expected trainer or chip, got '" + rules + "'");
                options.Rules = *set;
            }
            if (runSettingsOption->count() != 0) options.Settings = runSettings;
            options.Model = ModelValue(runModel, runModelOption);
            if (lcdPngOption->count() != 0) options.LcdPng = lcdPng;
            if (runSyntaxOption->count() != 0) options.Syntax = SyntaxValue(runSyntax);
            parsed.Command = options;
        } else if (*disasm) {
            TDisasmOptions options;
            options.Image = image;
            options.At = AddressValue("--at", disasmAt);
            if (lengthOption->count() != 0) options.Length = CountValue("--length", length);
            parsed.Command = options;
        } else if (*models) {
            parsed.Command = TModelsOptions{};
        }
    } catch (const CLI::ParseError& e) {
        // --help ends with status 0; everything else is bad usage.
        parsed.ExitStatus = app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
        parsed.Command.reset();
    }
    return parsed;
}
