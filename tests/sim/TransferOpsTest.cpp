// The instruction cycle and the data-transfer group.
#include "StepCase.h"

#include <gtest/gtest.h>

using namespace simtest;
using S = TSC61860&;

TEST(InstructionCycle, StartAddressMovesPcFirstAndZeroContinues) {
    auto s = NewMachine();
    s->Mem[0xC100] = 0x02;  // LIA 0x11
    s->Mem[0xC101] = 0x11;
    s->Mem[0xC200] = 0x03;  // LIB 0x22
    s->Mem[0xC201] = 0x22;
    s->PC = 0xC200;
    Step(*s, 0xC100);
    EXPECT_EQ(s->IRAM[A], 0x11);
    EXPECT_EQ(s->IRAM[B], 0x00);
    EXPECT_EQ(s->PC, 0xC102);
    s->PC = 0xC200;
    Step(*s, 0);
    EXPECT_EQ(s->IRAM[B], 0x22);
    EXPECT_EQ(s->PC, 0xC202);
}

TEST(InstructionCycle, OpcodesWithoutEffectOnlyAdvancePc) {
    const std::uint8_t noEffect[] = {0x16, 0x17, 0x2E, 0x33, 0x36, 0x3C, 0x3D, 0x3E, 0x3F, 0x4D, 0x4F, 0x5C, 0x5E, 0x68,
                                     0x6A, 0x6C, 0x6D, 0x6E, 0x6F, 0x7B, 0xCD, 0xCE, 0xCF, 0xD3, 0xD9, 0xDC, 0xDE};
    std::vector<StepCase> cases;
    for (std::uint8_t op : noEffect) {
        char name[32];
        std::snprintf(name, sizeof name, "opcode 0x%02X", op);
        // A busy state, so that any stray effect shows.
        cases.push_back({name, 0xC100, {op, 0x05, 0x06}, [](S s) {
                             for (unsigned k = 0; k < s.IRAM.size(); ++k) s.IRAM[k] = static_cast<std::uint8_t>(k * 7 + 1);
                             s.P = 0x10; s.Q = 0x20; s.R = 0x50; s.C = 1; s.Z = 1; s.DP = 0xC000;
                             s.PortA = 1; s.PortB = 2; s.CaseCount = 3;
                         },
                         [](S s) { s.PC = 0xC101; }});
    }
    RunCases(cases);
}

TEST(InstructionCycle, AddressWrapAround) {
    RunCases({
        {"one-byte instruction at 0xFFFF ends at 0x0000", 0xFFFF, {0x23}, [](S s) { s.IRAM[A] = 9; },
         [](S s) { s.IRAM[A] = 0; }},
        {"LIDP at 0xFFFE reads 0xFFFF and 0x0000", 0xFFFE, {0x10, 0x12}, [](S s) { s.Mem[0x0000] = 0x34; },
         [](S s) { s.DP = 0x1234; s.PC = 0x0001; }},
        {"LIA at 0xFFFF reads its operand at 0x0000", 0xFFFF, {0x02}, [](S s) { s.Mem[0x0000] = 0x77; },
         [](S s) { s.IRAM[A] = 0x77; s.PC = 0x0001; }},
    });
}

TEST(DataTransfer, Loads) {
    RunCases({
        {"LII", 0xC100, {0x00, 0x12}, nullptr, [](S s) { s.IRAM[I] = 0x12; }},
        {"LIJ", 0xC100, {0x01, 0x34}, nullptr, [](S s) { s.IRAM[J] = 0x34; }},
        {"LIA", 0xC100, {0x02, 0x5A}, nullptr, [](S s) { s.IRAM[A] = 0x5A; }},
        {"LIB", 0xC100, {0x03, 0xA5}, nullptr, [](S s) { s.IRAM[B] = 0xA5; }},
        {"LIDP", 0xC100, {0x10, 0xC2, 0x34}, nullptr, [](S s) { s.DP = 0xC234; }},
        {"LIDL keeps the high byte", 0xC100, {0x11, 0x34}, [](S s) { s.DP = 0x12FF; }, [](S s) { s.DP = 0x1234; }},
        {"LIP keeps bit 7 set", 0xC100, {0x12, 0xC5}, [](S s) { s.P = 0x80; }, [](S s) { s.P = 0xC5; }},
        {"LIP keeps bit 7 clear", 0xC100, {0x12, 0xC5}, [](S s) { s.P = 0x7F; }, [](S s) { s.P = 0x45; }},
        {"LIQ keeps bit 7", 0xC100, {0x13, 0x7F}, [](S s) { s.Q = 0x80; }, [](S s) { s.Q = 0xFF; }},
        {"LP+3F", 0xC100, {0xBF}, [](S s) { s.P = 0xC0; }, [](S s) { s.P = 0x3F; }},
        {"LP+00 clears bit 7", 0xC100, {0x80}, [](S s) { s.P = 0xFF; }, [](S s) { s.P = 0x00; }},
        {"LDP", 0xC100, {0x20}, [](S s) { s.P = 0x81; }, [](S s) { s.IRAM[A] = 0x81; }},
        {"LDQ", 0xC100, {0x21}, [](S s) { s.Q = 0x22; }, [](S s) { s.IRAM[A] = 0x22; }},
        {"LDR", 0xC100, {0x22}, nullptr, [](S s) { s.IRAM[A] = 0x5B; }},
        {"CLRA leaves the flags", 0xC100, {0x23}, [](S s) { s.IRAM[A] = 7; s.C = 1; s.Z = 0; },
         [](S s) { s.IRAM[A] = 0; }},
        {"STP takes all eight bits", 0xC100, {0x30}, [](S s) { s.IRAM[A] = 0xF3; }, [](S s) { s.P = 0xF3; }},
        {"STQ", 0xC100, {0x31}, [](S s) { s.IRAM[A] = 0x44; }, [](S s) { s.Q = 0x44; }},
        {"STR", 0xC100, {0x32}, [](S s) { s.IRAM[A] = 0x30; }, [](S s) { s.R = 0x30; }},
        {"INCP wraps without flags", 0xC100, {0x50}, [](S s) { s.P = 0xFF; }, [](S s) { s.P = 0x00; }},
        {"DECP wraps without flags", 0xC100, {0x51}, [](S s) { s.C = 1; }, [](S s) { s.P = 0xFF; }},
    });
}

TEST(DataTransfer, IndexRegisters) {
    RunCases({
        {"IX carries into the high byte", 0xC100, {0x04}, [](S s) { SetWordCells(s, XL, 0x12FF); s.Q = 9; },
         [](S s) { SetWordCells(s, XL, 0x1300); s.DP = 0x1300; s.Q = 0; }},
        {"IX wraps and leaves C and Z", 0xC100, {0x04}, [](S s) { SetWordCells(s, XL, 0xFFFF); s.C = 1; s.Z = 1; s.Q = 3; },
         [](S s) { SetWordCells(s, XL, 0x0000); s.DP = 0; s.Q = 0; }},
        {"DX borrows from the high byte", 0xC100, {0x05}, [](S s) { SetWordCells(s, XL, 0x1300); },
         [](S s) { SetWordCells(s, XL, 0x12FF); s.DP = 0x12FF; }},
        {"IY", 0xC100, {0x06}, [](S s) { SetWordCells(s, YL, 0x00FF); s.Q = 1; },
         [](S s) { SetWordCells(s, YL, 0x0100); s.DP = 0x0100; s.Q = 0; }},
        {"DY wraps", 0xC100, {0x07}, nullptr, [](S s) { SetWordCells(s, YL, 0xFFFF); s.DP = 0xFFFF; }},
        {"IXL reads through the new X", 0xC100, {0x24}, [](S s) { SetWordCells(s, XL, 0x0FFF); s.Mem[0x1000] = 0x99; s.Q = 5; },
         [](S s) { SetWordCells(s, XL, 0x1000); s.DP = 0x1000; s.Q = 0; s.IRAM[A] = 0x99; }},
        {"DXL", 0xC100, {0x25}, [](S s) { SetWordCells(s, XL, 0x0001); s.Mem[0x0000] = 0x42; },
         [](S s) { SetWordCells(s, XL, 0x0000); s.DP = 0; s.IRAM[A] = 0x42; }},
        {"IYS stores into the RAM window", 0xC200, {0x26}, [](S s) { SetWordCells(s, YL, 0xC0FF); s.IRAM[A] = 0x5A; },
         [](S s) { SetWordCells(s, YL, 0xC100); s.DP = 0xC100; s.Mem[0xC100] = 0x5A; }},
        {"IYS outside the windows moves Y and DP only", 0xC200, {0x26},
         [](S s) { SetWordCells(s, YL, 0x0FFF); s.IRAM[A] = 0x5A; s.Q = 7; },
         [](S s) { SetWordCells(s, YL, 0x1000); s.DP = 0x1000; s.Q = 0; }},
        {"DYS", 0xC200, {0x27}, [](S s) { SetWordCells(s, YL, 0xF801); s.IRAM[A] = 0x3C; },
         [](S s) { SetWordCells(s, YL, 0xF800); s.DP = 0xF800; s.Mem[0xF800] = 0x3C; }},
    });
}

TEST(DataTransfer, MovesBetweenAInternalRamAndMemory) {
    RunCases({
        {"STD", 0xC100, {0x52}, [](S s) { s.DP = 0xC7FF; s.IRAM[A] = 0x11; }, [](S s) { s.Mem[0xC7FF] = 0x11; }},
        {"STD outside the windows is dropped", 0xC100, {0x52}, [](S s) { s.DP = 0xC800; s.IRAM[A] = 0x11; }, nullptr},
        {"MVDM", 0xC100, {0x53}, [](S s) { s.DP = 0xC010; s.P = 0x20; s.IRAM[0x20] = 0x66; },
         [](S s) { s.Mem[0xC010] = 0x66; }},
        {"MVMD reads ROM", 0xC100, {0x55}, [](S s) { s.DP = 0x0123; s.Mem[0x0123] = 0x77; s.P = 0x20; },
         [](S s) { s.IRAM[0x20] = 0x77; }},
        {"LDD", 0xC100, {0x57}, [](S s) { s.DP = 0x8000; s.Mem[0x8000] = 0x81; }, [](S s) { s.IRAM[A] = 0x81; }},
        {"LDM", 0xC100, {0x59}, [](S s) { s.P = 0x5F; s.IRAM[0x5F] = 0x12; }, [](S s) { s.IRAM[A] = 0x12; }},
        {"MVMP copies the next byte and is one byte long", 0xC100, {0x54, 0xAB}, [](S s) { s.P = 0x30; },
         [](S s) { s.IRAM[0x30] = 0xAB; s.PC = 0xC101; }},
        {"LDPC at 0xFFFF reads 0x0000", 0xFFFF, {0x56}, [](S s) { s.Mem[0x0000] = 0xCD; },
         [](S s) { s.IRAM[A] = 0xCD; s.PC = 0x0000; }},
        {"EXAB", 0xC100, {0xDA}, [](S s) { s.IRAM[A] = 1; s.IRAM[B] = 2; }, [](S s) { s.IRAM[A] = 2; s.IRAM[B] = 1; }},
        {"EXAM", 0xC100, {0xDB}, [](S s) { s.IRAM[A] = 1; s.P = 0x40; s.IRAM[0x40] = 2; },
         [](S s) { s.IRAM[A] = 2; s.IRAM[0x40] = 1; }},
        {"EXAM with P at A", 0xC100, {0xDB}, [](S s) { s.IRAM[A] = 0x21; s.P = A; }, nullptr},
    });
}
