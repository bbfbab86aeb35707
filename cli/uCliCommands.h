// The command-line tool: its arguments read into plain options, and the three commands on the
// trainer core. Each command writes its output and messages to the given streams and returns the
// process's exit status, so that tests and the fuzzer call them without starting a process.
#pragma once

#include "DialectSource.h"
#include "uCliValues.h"
#include "uRunControl.h"
#include "uSC61860.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Exit statuses, as compilers and assemblers give them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInputError = 1;  // a file that cannot be read or written, a line that does not assemble
inline constexpr int kExitUsage = 2;       // bad arguments
inline constexpr int kExitBudget = 3;      // run: the step budget ran out

inline constexpr std::uint64_t kDefaultMaxSteps = 10'000'000;

struct TAsmOptions {
    std::filesystem::path Source;
    TSourceSyntax Syntax = TSourceSyntax::Kelvane;
    const TMachineModel* Model = nullptr;  // --model: its windows win over the settings file's
    std::optional<std::filesystem::path> Output;  // the IMG file; its CFG file goes beside it
    std::optional<std::filesystem::path> Settings;
};

struct TRunOptions {
    std::filesystem::path Program;  // a source file (.asm) or a raw memory image
    std::optional<TSourceSyntax> Syntax;  // given: Program is a source file in this syntax
    std::optional<std::uint16_t> At;
    std::optional<std::uint16_t> PC;
    std::vector<TRegisterAssignment> Sets;
    std::vector<TPoke> Pokes;
    std::uint64_t MaxSteps = kDefaultMaxSteps;
    std::optional<std::uint16_t> Until;
    bool Trace = false;
    std::vector<TDumpRequest> Dumps;
    TRuleSet Rules = TRuleSet::Trainer;
    std::optional<std::filesystem::path> Settings;
    const TMachineModel* Model = nullptr;
    std::optional<std::filesystem::path> LcdPng;  // the LCD's picture after the run, as the window draws it
};

struct TDisasmOptions {
    std::filesystem::path Image;
    std::uint16_t At = 0;
    std::optional<std::uint64_t> Length;  // bytes from the start of the file; all of it when absent
};

struct TModelsOptions {};

using TCliCommand = std::variant<TAsmOptions, TRunOptions, TDisasmOptions, TModelsOptions>;

// The arguments after the program name. Without a command, the status to exit with: 0 after --help,
// kExitUsage after a message about bad arguments.
struct TParsedArgs {
    std::optional<TCliCommand> Command;
    int ExitStatus = kExitOk;
};
TParsedArgs ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What a run did: why it ended, the instructions executed and their machine cycles.
struct TRunSummary {
    TStopReason Reason;
    std::uint64_t Steps = 0;
    std::uint64_t Cycles = 0;
};
// Runs from s.PC until a RTN returns from the starting level, PC reaches options.Until or
// options.MaxSteps instructions ran; with trace, one line per instruction.
TRunSummary RunMachine(TSC61860& s, const TRunOptions& options, std::ostream* trace);
// "stop=returned pc=C200 steps=10 cycles=84 time_ms=0.438": the reason is returned, until or budget;
// the time at the model's machine cycles a second.
std::string FormatRunSummary(const TSC61860& s, const TRunSummary& summary,
                             std::uint32_t cyclesPerSecond = DefaultMachineModel().CyclesPerSecond);

int RunCommand(const TCliCommand& command, std::ostream& out, std::ostream& err);
int RunAsmCommand(const TAsmOptions& options, std::ostream& out, std::ostream& err);
int RunRunCommand(const TRunOptions& options, std::ostream& out, std::ostream& err);
int RunDisasmCommand(const TDisasmOptions& options, std::ostream& out, std::ostream& err);
// One line per model: its name, RAM, display RAM, ROM areas, clock and LCD.
int RunModelsCommand(std::ostream& out);

// Writes the LCD's picture as the window draws it into a PNG file. Throws std::runtime_error naming
// the file when it cannot be written, or when the tool was built without Qt (kLcdPngSupported false).
extern const bool kLcdPngSupported;
void WriteLcdPng(const TMachineModel& model, const TSC61860& s, const std::filesystem::path& file);
