// A whole program: a counted LOOP around a CALL to a routine that copies and sums a table.
#include "StepCase.h"

#include <gtest/gtest.h>

using namespace simtest;

TEST(Program, CountedLoopWithCallsRunsToItsSentinel) {
    auto s = NewMachine();
    const std::uint8_t program[] = {
        0x02, 0x04,        // C100 LIA 04       five passes
        0x34,              // C102 PUSH         counter on top of the stack
        0x78, 0xC1, 0x20,  // C103 CALL C120
        0x2F, 0x04,        // C106 LOOP 04      back to C103
        0x5B,              // C108 POP
    };                     // C109 sentinel
    const std::uint8_t routine[] = {
        0x24,  // C120 IXL   A := next table byte
        0x26,  // C121 IYS   copy it
        0x90,  // C122 LP+10
        0x44,  // C123 ADM   add it to cell 0x10
        0x37,  // C124 RTN
    };
    std::copy(std::begin(program), std::end(program), s->Mem.begin() + 0xC100);
    std::copy(std::begin(routine), std::end(routine), s->Mem.begin() + 0xC120);
    for (int k = 0; k < 5; ++k) s->Mem[0x0200 + k] = static_cast<std::uint8_t>(k + 1);  // table in ROM
    SetWordCells(*s, XL, 0x01FF);
    SetWordCells(*s, YL, 0xC2FF);

    s->PC = 0xC100;
    int steps = 0;
    while (s->PC != 0xC109 && steps < 1000) {
        Step(*s, 0);
        ++steps;
    }
    ASSERT_EQ(s->PC, 0xC109);
    EXPECT_EQ(steps, 2 + 5 * 7 + 1);
    EXPECT_EQ(s->IRAM[0x10], 15);
    EXPECT_EQ(std::vector<std::uint8_t>(s->Mem.begin() + 0xC300, s->Mem.begin() + 0xC306),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(s->IRAM[XL] | s->IRAM[XH] << 8, 0x0204);
    EXPECT_EQ(s->IRAM[YL] | s->IRAM[YH] << 8, 0xC304);
    EXPECT_EQ(s->IRAM[A], 0xFF) << "POP returns the spent counter";
    EXPECT_EQ(s->R, 0x5B);
    EXPECT_EQ(s->C, 1);
}
