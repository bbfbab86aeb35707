// Arguments through CLI11: subcommands, --help and the usage messages come from it; the values are
// read by the tool's own readers so that a bad one is named with what was expected.
#include "uCliCommands.h"

#include <CLI/CLI.hpp>

#include "uFileIO.h"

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

// "-" names standard input, as it does for compilers and assemblers.
std::filesystem::path InputPath(const std::string& text)
{
    return text == "-" ? StandardInputPath() : std::filesystem::path(text);
}

}  // namespace

TParsedArgs ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app{"The SC61860 trainer without a window: assemble, run and disassemble programs.", "kelvane-cli"};
    app.require_subcommand(1);

    TAsmOptions asmOptions;
    std::string asmSource, asmOutput, asmSettings;
    auto* asmCommand = app.add_subcommand("asm", "Assemble a worksheet source file and print its listing.");
    asmCommand->add_option("PROG", asmSource, "worksheet source file (.asm); - reads standard input")->required()->type_name("FILE");
    auto* asmOutputOption = asmCommand->add_option("-o,--output", asmOutput,
                                                   "write the program as an IMG file and its CFG file, as Export does")
                                ->type_name("OUT.IMG");
    auto* asmSettingsOption = asmCommand->add_option("--settings", asmSettings, "settings file (memory windows, export values)")
                                  ->type_name("FILE");
    std::string asmModel, runModel, lcdPng;
    auto* asmModelOption = asmCommand->add_option("--model", asmModel, "machine model (PC-1403, pc1350 ...): its memory windows")
                               ->type_name("MODEL");
    std::string asmSyntax, runSyntax;
    auto* asmSyntaxOption = asmCommand->add_option("--syntax", asmSyntax, "kelvane (default), pasm or yasm: the source file's syntax")
                                ->type_name("SYNTAX");

    std::string program, at, pc, maxSteps, until, rules, runSettings;
    std::vector<std::string> sets, pokes, dumps;
    bool trace = false, asImage = false, asSource = false;
    auto* run = app.add_subcommand("run", "Store or load a program, run it and print the state it leaves.");
    run->add_option("PROGRAM", program, "source file, or raw memory image when it ends in .bin or .img; - reads an image from standard input")
        ->required()
        ->type_name("FILE");
    auto* imageFlag = run->add_flag("--image", asImage, "PROGRAM is a raw memory image, whatever its name");
    run->add_flag("--source", asSource, "PROGRAM is a source file, whatever its name")->excludes(imageFlag);
    auto* atOption = run->add_option("--at", at, "where the program goes (hexadecimal; default: .ORG or the RAM window + 100)")
                         ->type_name("ADDR");
    auto* pcOption = run->add_option("--pc", pc, "where the run starts (hexadecimal; default: the program's address)")
                         ->type_name("ADDR");
    run->add_option("--set", sets, "set a register before the run (repeatable)")->type_name("REG=HEX");
    run->add_option("--poke", pokes, "write bytes into memory before the run (repeatable)")->type_name("ADDR=BYTES");
    auto* maxStepsOption = run->add_option("--max-steps", maxSteps,
                                           "instruction budget (decimal, default 10000000); exit status 3 when used up")
                               ->type_name("N");
    auto* untilOption = run->add_option("--until", until, "stop when PC reaches this address (hexadecimal)")->type_name("ADDR");
    run->add_flag("--trace", trace, "print one line per instruction: address, bytes, mnemonic, registers");
    run->add_option("--dump", dumps, "print regs, iram, mem:START-END or lcd after the run (repeatable)")->type_name("WHAT");
    auto* rulesOption = run->add_option("--rules", rules, "trainer (default) or chip: the real processor's rules")
                            ->type_name("RULES");
    auto* runSettingsOption = run->add_option("--settings", runSettings, "settings file (memory windows, ROM image)")
                                  ->type_name("FILE");
    auto* runModelOption = run->add_option("--model", runModel, "machine model (PC-1403, pc1350 ...): its windows, LCD and clock")
                               ->type_name("MODEL");
    auto* lcdPngOption = run->add_option("--lcd-png", lcdPng, "write the LCD after the run as a PNG picture")->type_name("FILE");
    auto* runSyntaxOption = run->add_option("--syntax", runSyntax, "kelvane, pasm or yasm: PROGRAM is a source file in this syntax")
                                ->type_name("SYNTAX");

    std::string image, disasmAt, length;
    auto* disasm = app.add_subcommand("disasm", "Print a memory image as a worksheet source file.");
    disasm->add_option("IMAGE", image, "raw memory image (bytes in ascending address order); - reads standard input")->required()->type_name("FILE");
    disasm->add_option("--at", disasmAt, "address of the image's first byte (hexadecimal)")->required()->type_name("ADDR");
    auto* lengthOption = disasm->add_option("--length", length, "bytes to read from the start of the image (decimal)")
                             ->type_name("N");

    // Before CLI11's own words: no subcommand, or one it does not know.
    const char* kSubcommands = "asm, run, disasm or models";
    if (args.empty()) {
        err << "kelvane-cli: no subcommand given; use " << kSubcommands << " (kelvane-cli --help shows them)\n";
        return {std::nullopt, kExitUsage};
    }
    if (!args[0].empty() && args[0][0] != '-' && args[0] != "asm" && args[0] != "run" && args[0] != "disasm" &&
        args[0] != "models") {
        err << "kelvane-cli: unknown subcommand " << args[0] << "; use " << kSubcommands << '\n';
        return {std::nullopt, kExitUsage};
    }

    auto* models = app.add_subcommand("models", "List the machine models with their memory maps.");

    std::vector<const char*> argv{"kelvane-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    TParsedArgs parsed;
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (*asmCommand) {
            asmOptions.Source = InputPath(asmSource);
            if (asmOutputOption->count() != 0) asmOptions.Output = asmOutput;
            if (asmSettingsOption->count() != 0) asmOptions.Settings = asmSettings;
            asmOptions.Model = ModelValue(asmModel, asmModelOption);
            if (asmSyntaxOption->count() != 0) asmOptions.Syntax = SyntaxValue(asmSyntax);
            parsed.Command = asmOptions;
        } else if (*run) {
            TRunOptions options;
            options.Program = InputPath(program);
            if (asImage) options.Kind = TProgramFileKind::Image;
            if (asSource) options.Kind = TProgramFileKind::Source;
            options.At = OptionalAddress("--at", at, atOption);
            options.PC = OptionalAddress("--pc", pc, pcOption);
            options.Sets = EachValue<TRegisterAssignment>("--set", sets, ParseRegisterAssignment);
            options.Pokes = EachValue<TPoke>("--poke", pokes, ParsePoke);
            if (maxStepsOption->count() != 0) options.MaxSteps = CountValue("--max-steps", maxSteps);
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
            options.Image = InputPath(image);
            options.At = AddressValue("--at", disasmAt);
            if (lengthOption->count() != 0) options.Length = CountValue("--length", length);
            parsed.Command = options;
        } else if (*models) {
            parsed.Command = TModelsOptions{};
        }
    } catch (const CLI::ParseError& e) {
        // --help ends with status 0; everything else is bad usage, said once with the tool's name.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            parsed.ExitStatus = app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
        } else {
            err << "kelvane-cli: " << e.what() << "\nkelvane-cli --help shows the subcommands and their options\n";
            parsed.ExitStatus = kExitUsage;
        }
        parsed.Command.reset();
    }
    return parsed;
}
