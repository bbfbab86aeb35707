// The instruction table and the simulator's decoding are written apart: every instruction must run
// the way the table's length and kind say it does.
#include "InstructionTable.h"
#include "uSC61860.h"
#include "uSC61860Const.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr std::uint16_t kAt = 0xC100;

// A machine after Reset with opcode at kAt followed by its operand bytes; R points at a stack in RAM.
std::unique_ptr<TSC61860> MachineWith(int opcode, std::uint8_t operand)
{
    auto m = std::make_unique<TSC61860>();
    Reset(*m);
    m->Mem[kAt] = static_cast<std::uint8_t>(opcode);
    for (int k = 1; k <= InstructionTable[opcode].OperandBytes; ++k) m->Mem[kAt + k] = operand;
    m->PC = kAt;
    return m;
}

TEST(InstructionTable, EveryInstructionRunsAsItsLengthAndKindSay)
{
    for (int opcode = 0; opcode < 0x100; ++opcode) {
        const TInstructionInfo& info = InstructionTable[opcode];
        SCOPED_TRACE(std::string(OpcodeTable[opcode].Mnemonic) + " " + std::to_string(opcode));
        // Operand bytes 01 so that no count or pointer starts at zero; the jump targets stay in RAM.
        auto m = MachineWith(opcode, 0x01);
        const std::uint8_t r = m->R;
        std::uint8_t operand[2] = {0x01, 0x01};
        const std::optional<std::uint16_t> target = JumpTarget(static_cast<std::uint8_t>(opcode), kAt, operand);
        switch (info.Kind) {
        case TOpKind::Plain:
        case TOpKind::Block:
            Step(*m, 0);
            EXPECT_EQ(m->PC, kAt + InstructionLength(static_cast<std::uint8_t>(opcode)));
            break;
        case TOpKind::Call:
            Step(*m, 0);
            ASSERT_TRUE(target);
            EXPECT_EQ(m->PC, *target);
            EXPECT_EQ(static_cast<std::uint8_t>(r - m->R), 2) << "a call pushes its return address";
            break;
        case TOpKind::Return:
            Step(*m, 0);
            EXPECT_EQ(static_cast<std::uint8_t>(m->R - r), 2) << "a return pops an address";
            break;
        case TOpKind::JumpForward:
        case TOpKind::JumpBackward:
        case TOpKind::JumpAbsolute: {
            // Taken or not, by the flags: a not-taken jump falls through, a taken one lands on the target.
            ASSERT_TRUE(target);
            bool taken = false;
            for (const std::uint8_t flags : {0, 1}) {
                auto f = MachineWith(opcode, 0x01);
                f->Z = flags;
                f->C = flags;
                f->IRAM[f->R] = 2;  // LOOP's counter
                Step(*f, 0);
                taken = taken || f->PC == *target;
                EXPECT_TRUE(f->PC == *target || f->PC == kAt + InstructionLength(static_cast<std::uint8_t>(opcode)));
            }
            EXPECT_TRUE(taken);
            break;
        }
        case TOpKind::Table:
            EXPECT_TRUE(opcode == kOpcodeCASE1 || opcode == kOpcodeCASE2);
            break;
        case TOpKind::Undefined:
            EXPECT_EQ(OpcodeTable[opcode].Mnemonic, kUndefinedMnemonic);
            EXPECT_EQ(info.OperandBytes, 0);
            break;
        }
        if (info.Kind != TOpKind::Undefined) {
            EXPECT_EQ(OpcodeTable[opcode].OperandBytes, info.OperandBytes);
        }
    }
}

}  // namespace
