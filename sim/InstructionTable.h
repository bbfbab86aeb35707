// What every SC61860 opcode is, in one table: the operand bytes that follow it, its kind (what a
// debugger, a disassembler and a label reader need to know of its control flow) and its machine
// cycles. The assembler's mnemonics are kept beside it in asm/; nothing else lists opcodes by kind.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

enum class TOpKind : std::uint8_t {
    Plain,         // runs on to the next instruction
    Call,          // CALL and CAL: pushes the return address
    Return,        // RTN
    JumpForward,   // relative jump whose offset counts forward from the operand byte
    JumpBackward,  // relative jump (LOOP among them) whose offset counts backward
    JumpAbsolute,  // JP and its conditional forms: a 16-bit target
    Table,         // CASE1 and CASE2: a jump table that follows the opcode
    Block,         // repeats over internal RAM or memory by a count register
    Undefined,     // the processor defines nothing here
};

// What an instruction adds to its fixed cycles.
enum class TCycleExtra : std::uint8_t {
    None,
    PerI,         // per unit of I
    PerJ,         // per unit of J
    IfTaken,      // when the relative jump is taken
    IfLoopsBack,  // when LOOP jumps back
    PerEntry,     // per CASE2 entry compared
    PerOperand,   // per unit of WAIT's operand
};

struct TInstructionInfo {
    std::uint8_t OperandBytes = 0;  // CASE2: 8 stands for a table whose length its CASE1 count gives
    TOpKind Kind = TOpKind::Plain;
    std::uint8_t Cycles = 2;        // fixed part
    std::uint8_t ExtraCycles = 0;   // times the units Extra counts
    TCycleExtra Extra = TCycleExtra::None;
};

inline constexpr std::uint8_t kOpcodeLIDP = 0x10, kOpcodeCASE2 = 0x69, kOpcodeCASE1 = 0x7A;

namespace instruction_table_detail {
constexpr std::array<TInstructionInfo, 256> Build()
{
    std::array<TInstructionInfo, 256> t{};
    const auto bytes = [&t](std::initializer_list<int> opcodes, std::uint8_t n) {
        for (const int op : opcodes) t[static_cast<std::size_t>(op)].OperandBytes = n;
    };
    const auto kind = [&t](std::initializer_list<int> opcodes, TOpKind k) {
        for (const int op : opcodes) t[static_cast<std::size_t>(op)].Kind = k;
    };
    const auto cycles = [&t](std::initializer_list<int> opcodes, std::uint8_t fixed, std::uint8_t extra = 0,
                             TCycleExtra what = TCycleExtra::None) {
        for (const int op : opcodes) {
            t[static_cast<std::size_t>(op)].Cycles = fixed;
            t[static_cast<std::size_t>(op)].ExtraCycles = extra;
            t[static_cast<std::size_t>(op)].Extra = what;
        }
    };

    bytes({0x00, 0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x4E, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x6B,
           0x70, 0x71, 0x74, 0x75, 0xD4, 0xD5, 0xD6, 0xD7},
          1);
    bytes({0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2F, 0x38, 0x39, 0x3A, 0x3B}, 1);
    bytes({0x10, 0x78, 0x79, 0x7C, 0x7D, 0x7E, 0x7F}, 2);
    bytes({0x7A}, 3);
    bytes({0x69}, 8);
    for (int op = 0xE0; op <= 0xFF; ++op) t[static_cast<std::size_t>(op)].OperandBytes = 1;  // CAL: low target byte

    kind({0x16, 0x17, 0x2E, 0x33, 0x36, 0x3C, 0x3D, 0x3E, 0x3F, 0x5C, 0x5E, 0x68, 0x6A, 0x6C, 0x6D, 0x6E, 0x72,
          0x73, 0x76, 0x77, 0x7B, 0xCD, 0xCF, 0xD9, 0xDC, 0xDE},
         TOpKind::Undefined);
    kind({0x78}, TOpKind::Call);
    for (int op = 0xE0; op <= 0xFF; ++op) t[static_cast<std::size_t>(op)].Kind = TOpKind::Call;
    kind({0x37}, TOpKind::Return);
    kind({0x28, 0x2A, 0x2C, 0x38, 0x3A}, TOpKind::JumpForward);
    kind({0x29, 0x2B, 0x2D, 0x39, 0x3B, 0x2F}, TOpKind::JumpBackward);
    kind({0x79, 0x7C, 0x7D, 0x7E, 0x7F}, TOpKind::JumpAbsolute);
    kind({0x69, 0x7A}, TOpKind::Table);
    kind({0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x35},
         TOpKind::Block);

    // Sources: the SC61860 instruction-set notes (Sharp's published timings) for every figure but CUP
    // and CDN, which come from MAME's SC61860 core. MAME agrees with the notes on every fixed figure
    // except where a row says "MAME"; for the counted instructions it leaves out the fixed part that
    // every other instruction pays for its fetch, so the notes win there too.
    // No source times the undefined opcodes (MAME charges nothing); they count as NOPW, as LP does (2).
    for (int op = 0xE0; op <= 0xFF; ++op) t[static_cast<std::size_t>(op)].Cycles = 7;  // CAL
    cycles({0x34, 0x44, 0x45, 0x46, 0x47, 0xC4, 0xC5, 0xC6, 0xC7}, 3);  // PUSH ADM SBM ANMA ORMA ADCM SBCM TSMA CPMA
    cycles({0x53, 0x54, 0x55, 0x56, 0x57}, 3);                          // MVDM (MAME 2) MVMP MVMD LDPC LDD
    cycles({0x5D, 0x5F, 0xDA, 0xDB, 0xCE, 0x6A}, 3);                    // OUTA OUTF EXAB EXAM NOPT, NOPT's twin
    cycles({0x00, 0x01, 0x02, 0x03, 0x12, 0x13, 0x37, 0x6B}, 4);        // LII LIJ LIA LIB LIP LIQ RTN TEST
    cycles({0x40, 0x41, 0x42, 0x43, 0x48, 0x49, 0x4A, 0x4B}, 4);        // INCI..DECM
    cycles({0xC0, 0xC1, 0xC2, 0xC3, 0xC8, 0xC9, 0xCA, 0xCB}, 4);        // INCJ..DECN
    cycles({0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, 4);        // ANIM..CPIA
    cycles({0x70, 0x71, 0x74, 0x75}, 4);                                // ADIM SBIM ADIA SBIA
    cycles({0x11, 0x14, 0x15}, 5);                                      // LIDL ADB SBB
    cycles({0x04, 0x05, 0x06, 0x07}, 6);                                // IX DX IY DY
    cycles({0xD4, 0xD5, 0xD6, 0xD7}, 6);                                // ANID ORID TSID CPID
    cycles({0x79, 0x7C, 0x7D, 0x7E, 0x7F}, 6);                          // JP JPNZ JPNC JPZ JPC, taken or not
    cycles({0x24, 0x25, 0x26, 0x27}, 7);                                // IXL DXL IYS DYS
    cycles({0x10, 0x78}, 8);                                            // LIDP CALL
    cycles({0x7A}, 9);                                                  // CASE1
    cycles({0x4F, 0x6F}, 1);  // CUP CDN: MAME without a tape input (notes: 1 + 4 per pass)
    // SC RC (MAME 4) and the rest of the one-byte instructions keep the 2 they start with.

    cycles({0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x38, 0x39, 0x3A, 0x3B}, 4, 3, TCycleExtra::IfTaken);  // JR..: 7 / 4
    cycles({0x2F}, 7, 3, TCycleExtra::IfLoopsBack);                                                     // LOOP: 10 / 7
    cycles({0x69}, 5, 7, TCycleExtra::PerEntry);                                                        // CASE2 (MAME 3)
    cycles({0x4E}, 6, 1, TCycleExtra::PerOperand);  // WAIT n (MAME 9 + 2n)

    // Counted forms (MAME: MVW 2(I + 1), EXW 3(I + 1), MVWD 4(I + 1), EXWD 6(I + 1), the decimal
    // ones 10 + 3I, SRW and SLW 6 + I, FILM 6 + I, FILD 7 + 3I, RST 4(I + 1)).
    cycles({0x08}, 5, 2, TCycleExtra::PerI);                      // MVW
    cycles({0x09}, 6, 3, TCycleExtra::PerI);                      // EXW
    cycles({0x0A}, 5, 2, TCycleExtra::PerJ);                      // MVB
    cycles({0x0B}, 6, 3, TCycleExtra::PerJ);                      // EXB
    cycles({0x0C, 0x0D, 0x0E, 0x0F}, 7, 3, TCycleExtra::PerI);    // ADN SBN ADW SBW
    cycles({0x18}, 5, 4, TCycleExtra::PerI);                      // MVWD
    cycles({0x19}, 7, 6, TCycleExtra::PerI);                      // EXWD
    cycles({0x1A}, 5, 4, TCycleExtra::PerJ);                      // MVBD
    cycles({0x1B}, 7, 6, TCycleExtra::PerJ);                      // EXBD
    cycles({0x1C, 0x1D, 0x1E}, 5, 1, TCycleExtra::PerI);          // SRW SLW FILM
    cycles({0x1F}, 4, 3, TCycleExtra::PerI);                      // FILD
    cycles({0x35}, 11, 4, TCycleExtra::PerI);                     // RST
    return t;
}
}  // namespace instruction_table_detail

inline constexpr std::array<TInstructionInfo, 256> InstructionTable = instruction_table_detail::Build();

// Bytes the instruction takes in memory: the opcode and its operands (CASE2: with its placeholder 8).
constexpr int InstructionLength(std::uint8_t opcode) { return 1 + InstructionTable[opcode].OperandBytes; }
constexpr bool IsCall(std::uint8_t opcode) { return InstructionTable[opcode].Kind == TOpKind::Call; }
constexpr bool IsReturn(std::uint8_t opcode) { return InstructionTable[opcode].Kind == TOpKind::Return; }
constexpr bool IsRelativeJump(std::uint8_t opcode)
{
    return InstructionTable[opcode].Kind == TOpKind::JumpForward || InstructionTable[opcode].Kind == TOpKind::JumpBackward;
}
// The operand is a 16-bit address, high byte first: LIDP, CALL and the absolute jumps.
constexpr bool HasAddressOperand(std::uint8_t opcode)
{
    return opcode == kOpcodeLIDP || (InstructionTable[opcode].OperandBytes == 2 &&
                                     (InstructionTable[opcode].Kind == TOpKind::Call ||
                                      InstructionTable[opcode].Kind == TOpKind::JumpAbsolute));
}

// The address the instruction at `at` jumps or calls to, or (LIDP) points at, from its operand bytes;
// nothing for other instructions or too few bytes. Relative offsets count from the operand byte; CAL
// carries the high five bits of its target in the opcode.
constexpr std::optional<std::uint16_t> JumpTarget(std::uint8_t opcode, std::uint16_t at,
                                                  std::span<const std::uint8_t> operand)
{
    const TInstructionInfo& info = InstructionTable[opcode];
    if (operand.size() < info.OperandBytes || operand.empty()) return std::nullopt;
    if (info.Kind == TOpKind::JumpForward) return static_cast<std::uint16_t>(at + 1 + operand[0]);
    if (info.Kind == TOpKind::JumpBackward) return static_cast<std::uint16_t>(at + 1 - operand[0]);
    if (HasAddressOperand(opcode)) return static_cast<std::uint16_t>(operand[0] << 8 | operand[1]);
    if (info.Kind == TOpKind::Call) return static_cast<std::uint16_t>((opcode - 0xE0) << 8 | operand[0]);
    return std::nullopt;
}
