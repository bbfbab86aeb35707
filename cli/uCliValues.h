// The values the command-line tool reads from its arguments and the texts it prints: addresses,
// register assignments, pokes, dump requests, and the register, internal RAM and memory dumps.
#pragma once

#include "MachineModel.h"
#include "uSC61860.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A hexadecimal address of one to four digits, optionally written 0x12, &12, $12 or 12H.
std::optional<std::uint16_t> ParseAddressArg(std::string_view text);

// A decimal count without sign, up to the largest 64-bit value.
std::optional<std::uint64_t> ParseCountArg(std::string_view text);

// REG=HEX: a register of the register view (any letter case) and a value that fits its digits.
struct TRegisterAssignment {
    std::size_t Register;  // index into RegisterFields
    std::uint32_t Value;
};
// On failure, the reason in error.
std::optional<TRegisterAssignment> ParseRegisterAssignment(std::string_view text, std::string& error);

// ADDR=BYTES: bytes as two-digit pairs, blanks or commas between them allowed ("C100=02 5A", "C100=025A").
struct TPoke {
    std::uint16_t Address;
    std::vector<std::uint8_t> Bytes;
};
std::optional<TPoke> ParsePoke(std::string_view text, std::string& error);

struct TDumpRegisters {};
struct TDumpInternalRAM {};
struct TDumpMemory {
    std::uint16_t Start, End;  // inclusive; End may lie below Start, the range then wraps past FFFF
};
struct TDumpLcd {};
using TDumpRequest = std::variant<TDumpRegisters, TDumpInternalRAM, TDumpMemory, TDumpLcd>;
// "regs", "iram", "mem:START-END" or "lcd".
std::optional<TDumpRequest> ParseDumpRequest(std::string_view text, std::string& error);

// One line: "PC=C100 DP=0000 P=00 ... OC=00", in the register view's order.
std::string FormatRegisters(const TSC61860& s);
// Six lines of sixteen cells: "00: 00 00 ...".
std::string FormatInternalRAM(const TSC61860& s);
// Lines of up to sixteen bytes, each starting at its address: "C100: 02 5A 37".
std::string FormatMemory(const TSC61860& s, std::uint16_t start, std::uint16_t end);
// The LCD as the model draws it from memory and port C: rows of "#" and ".", then "symbols: ...".
std::string FormatDump(const TSC61860& s, const TDumpRequest& request, const TMachineModel& model = DefaultMachineModel());

// One line of a trace, for the instruction at s.PC before it runs: address, its bytes and its
// mnemonic with the operand, in fixed columns ("C100  02 5A     LIA 5A          ").
std::string FormatTraceInstruction(const TSC61860& s);
