// The instruction table of the worksheet assembler: mnemonic, operand length and drop-down listing for
// every SC61860 opcode, followed by the four data pseudo-instructions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TOpcodeInfo {
    std::string_view Mnemonic;
    std::int32_t OperandBytes;  // for the data rows: the number of data bytes
    std::int32_t Listed;        // 1: offered in the OP code drop-down list
};

// Marks an opcode that the processor does not define.
inline constexpr std::string_view kUndefinedMnemonic = "@@@@";

// Indices of the table rows that the assembler treats specially.
inline constexpr int kOpCASE2 = 0x69;  // operand of 3 bytes per case plus 2
inline constexpr int kOpCASE1 = 0x7A;  // first operand byte: the case count for CASE2
inline constexpr int kOpDB = 0x100;    // .DB, .DB2, .DB4, .DB8 from here on: data without opcode byte
inline constexpr int kOpcodeCount = 260;

// Indices 0x00..0xFF are the opcodes, 0x100..0x103 ".DB", ".DB2", ".DB4", ".DB8".
extern const std::array<TOpcodeInfo, kOpcodeCount> OpcodeTable;

// Index of the first row whose mnemonic equals the text exactly (case-sensitive), or -1. The
// undefined marker names no instruction.
int FindOpcode(std::string_view mnemonic);

// Other names for table rows, as printed listings spell them; never one of the table's own mnemonics.
struct TAltMnemonic {
    std::string_view Mnemonic;
    int Index;
};
extern const std::array<TAltMnemonic, 5> AltMnemonics;
// The row an alternative mnemonic names, or -1.
int FindAltMnemonic(std::string_view mnemonic);

// The mnemonics of the listed rows in index order: the OP code drop-down list.
std::vector<std::string> ListedMnemonics();
