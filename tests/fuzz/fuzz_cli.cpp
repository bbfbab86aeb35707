// The command-line tool's arguments: any argument vector is either read into options or answered
// with help or a usage message; the values it reads obey their own rules.
#include "FuzzCheck.h"
#include "uCliCommands.h"
#include "uRegisters.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Arguments are separated by NUL bytes, as the kernel hands them over.
    std::vector<std::string> args(1);
    for (std::size_t k = 0; k < size; ++k) {
        if (data[k] == 0) args.emplace_back();
        else args.back().push_back(static_cast<char>(data[k]));
    }

    std::ostringstream out, err;
    const TParsedArgs parsed = ParseCommandLine(args, out, err);
    if (!parsed.Command) {
        FUZZ_CHECK(parsed.ExitStatus == kExitOk || parsed.ExitStatus == kExitUsage);
        FUZZ_CHECK(parsed.ExitStatus == kExitOk ? !out.str().empty() : !err.str().empty());
    } else if (const auto* run = std::get_if<TRunOptions>(&*parsed.Command)) {
        for (const TRegisterAssignment& set : run->Sets) FUZZ_CHECK(set.Register < RegisterFields.size());
        for (const TPoke& poke : run->Pokes) FUZZ_CHECK(!poke.Bytes.empty());
    }

    // Every argument through every value reader; what they accept must be usable as it is.
    static const std::unique_ptr<TSC61860> machine = [] {
        auto m = std::make_unique<TSC61860>();
        Reset(*m);
        return m;
    }();
    for (const std::string& arg : args) {
        std::string error;
        if (const auto address = ParseAddressArg(arg)) FUZZ_CHECK(*address <= 0xFFFF);
        ParseCountArg(arg);
        if (const auto set = ParseRegisterAssignment(arg, error)) {
            const TRegisterField& field = RegisterFields[set->Register];
            FUZZ_CHECK(set->Value < (field.Digits == 1 ? 2u : 1u << (4 * field.Digits)));
        } else {
            FUZZ_CHECK(!error.empty());
        }
        if (const auto dump = ParseDumpRequest(arg, error)) FUZZ_CHECK(!FormatDump(*machine, *dump).empty());
        ParsePoke(arg, error);
        if (const TMachineModel* model = FindMachineModel(arg)) FUZZ_CHECK(FindMachineModel(model->Name) == model);
        TSC61860 copy = *machine;
        FormatTraceInstruction(copy);
    }
    return 0;
}
