// Bytes in memory as worksheet lines, read with the worksheet's own instruction table.
#pragma once

#include "uSourceFile.h"

#include <cstdint>
#include <span>
#include <vector>

// One line per instruction: its mnemonic and its operand as the worksheet writes it; a relative jump
// or a CAL carries its target address as the description. Undefined opcode bytes, and an instruction
// that would run past the end of bytes, become .DB8/.DB4/.DB2/.DB lines. Typing the lines into a
// worksheet that starts at address gives bytes back.
std::vector<TSourceLine> Disassemble(std::span<const std::uint8_t> bytes, std::uint16_t address);

// As Disassemble, and reading like a listing: every jump, call and LIDP target that is the start of
// one of the lines gets the label L_hhhh, which the operands name instead of the address; the run of
// 00 bytes at the end becomes .DB8 data lines instead of LII 00 instructions.
std::vector<TSourceLine> DisassembleListing(std::span<const std::uint8_t> bytes, std::uint16_t address);
