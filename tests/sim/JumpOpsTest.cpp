// Jumps, LOOP, calls, the stack and the CASE1/CASE2 table jump.
#include "StepCase.h"

#include <gtest/gtest.h>

using namespace simtest;
using S = TSC61860&;

namespace {
auto Pc(std::uint16_t pc) {
    return [=](S s) { s.PC = pc; };
}
auto Flags(std::uint8_t c, std::uint8_t z) {
    return [=](S s) { s.C = c; s.Z = z; };
}
}  // namespace

TEST(Jumps, RelativeJumpsCountFromTheOperandByte) {
    RunCases({
        {"JRNZP taken", 0xC100, {0x28, 0x05}, Flags(0, 0), Pc(0xC106)},
        {"JRNZP not taken", 0xC100, {0x28, 0x05}, Flags(0, 1), Pc(0xC102)},
        {"JRNZM taken", 0xC100, {0x29, 0x05}, Flags(1, 0), Pc(0xC0FC)},
        {"JRNZM not taken", 0xC100, {0x29, 0x05}, Flags(0, 7), Pc(0xC102)},
        {"JRNCP taken", 0xC100, {0x2A, 0x10}, Flags(0, 1), Pc(0xC111)},
        {"JRNCP not taken", 0xC100, {0x2A, 0x10}, Flags(1, 0), Pc(0xC102)},
        {"JRNCM taken", 0xC100, {0x2B, 0x10}, Flags(0, 0), Pc(0xC0F1)},
        {"JRNCM not taken", 0xC100, {0x2B, 0x10}, Flags(1, 0), Pc(0xC102)},
        {"JRP 0 lands on its operand", 0xC100, {0x2C, 0x00}, nullptr, Pc(0xC101)},
        {"JRM 1 jumps to itself", 0xC100, {0x2D, 0x01}, nullptr, Pc(0xC100)},
        {"JRZP taken", 0xC100, {0x38, 0xFF}, Flags(0, 1), Pc(0xC200)},
        {"JRZP not taken", 0xC100, {0x38, 0xFF}, Flags(1, 0), Pc(0xC102)},
        {"JRZM taken", 0xC100, {0x39, 0x02}, Flags(0, 1), Pc(0xC0FF)},
        {"JRZM not taken", 0xC100, {0x39, 0x02}, Flags(1, 0), Pc(0xC102)},
        {"JRCP taken on any non-zero C", 0xC100, {0x3A, 0x02}, Flags(2, 0), Pc(0xC103)},
        {"JRCP not taken", 0xC100, {0x3A, 0x02}, Flags(0, 1), Pc(0xC102)},
        {"JRCM taken", 0xC100, {0x3B, 0x02}, Flags(1, 0), Pc(0xC0FF)},
        {"JRCM not taken", 0xC100, {0x3B, 0x02}, Flags(0, 1), Pc(0xC102)},
        {"JRP wraps past 0xFFFF", 0xFFF0, {0x2C, 0x20}, nullptr, Pc(0x0011)},
        {"JRM wraps below 0x0000", 0x0002, {0x2D, 0x05}, nullptr, Pc(0xFFFE)},
    });
}

TEST(Jumps, AbsoluteJumps) {
    RunCases({
        {"JP", 0xC100, {0x79, 0x12, 0x34}, nullptr, Pc(0x1234)},
        {"JP to 0x0000", 0xC100, {0x79, 0x00, 0x00}, nullptr, Pc(0x0000)},
        {"JPNZ taken", 0xC100, {0x7C, 0xC2, 0x00}, Flags(1, 0), Pc(0xC200)},
        {"JPNZ not taken", 0xC100, {0x7C, 0xC2, 0x00}, Flags(0, 1), Pc(0xC103)},
        {"JPNC taken", 0xC100, {0x7D, 0xC2, 0x00}, Flags(0, 1), Pc(0xC200)},
        {"JPNC not taken", 0xC100, {0x7D, 0xC2, 0x00}, Flags(1, 0), Pc(0xC103)},
        {"JPZ taken", 0xC100, {0x7E, 0xC2, 0x00}, Flags(0, 1), Pc(0xC200)},
        {"JPZ not taken", 0xC100, {0x7E, 0xC2, 0x00}, Flags(1, 0), Pc(0xC103)},
        {"JPC taken", 0xC100, {0x7F, 0xC2, 0x00}, Flags(1, 0), Pc(0xC200)},
        {"JPC not taken", 0xC100, {0x7F, 0xC2, 0x00}, Flags(0, 1), Pc(0xC103)},
        {"JP at 0xFFFE reads across the wrap", 0xFFFE, {0x79, 0x12}, [](S s) { s.Mem[0] = 0x34; }, Pc(0x1234)},
    });
}

TEST(Jumps, LoopCountsDownTheTopOfStackAndJumpsBackward) {
    const auto counter = [](std::uint8_t c) { return [=](S s) { s.R = 0x50; s.IRAM[0x50] = c; s.Z = 1; s.C = 1; }; };
    RunCases({
        {"counter 2 jumps back", 0xC100, {0x2F, 0x03}, counter(2),
         [](S s) { s.IRAM[0x50] = 1; s.C = 0; s.Z = 0; s.PC = 0xC0FE; }},
        {"counter 1 reaches zero and still jumps", 0xC100, {0x2F, 0x03}, counter(1),
         [](S s) { s.IRAM[0x50] = 0; s.C = 0; s.Z = 1; s.PC = 0xC0FE; }},
        {"counter 0 passes below zero and falls through", 0xC100, {0x2F, 0x03}, counter(0),
         [](S s) { s.IRAM[0x50] = 0xFF; s.C = 1; s.Z = 0; s.PC = 0xC102; }},
        {"offset 1 loops onto itself", 0xC100, {0x2F, 0x01}, counter(5),
         [](S s) { s.IRAM[0x50] = 4; s.C = 0; s.Z = 0; s.PC = 0xC100; }},
    });
}

TEST(Stack, PushPopLeave) {
    RunCases({
        {"PUSH from reset writes cell 0x5A", 0xC100, {0x34}, [](S s) { s.IRAM[A] = 0x77; },
         [](S s) { s.R = 0x5A; s.IRAM[0x5A] = 0x77; }},
        {"POP", 0xC100, {0x5B}, [](S s) { s.R = 0x5A; s.IRAM[0x5A] = 0x77; }, [](S s) { s.R = 0x5B; s.IRAM[A] = 0x77; }},
        {"LEAVE clears the top of stack", 0xC100, {0xD8}, [](S s) { s.R = 0x50; s.IRAM[0x50] = 9; s.C = 1; },
         [](S s) { s.IRAM[0x50] = 0; }},
    });
}

TEST(Stack, PushThenPopRestores) {
    auto s = NewMachine();
    s->Mem[0xC100] = 0x34;  // PUSH
    s->Mem[0xC101] = 0x23;  // CLRA
    s->Mem[0xC102] = 0x5B;  // POP
    s->IRAM[A] = 0x3C;
    Step(*s, 0xC100);
    Step(*s, 0);
    EXPECT_EQ(s->IRAM[A], 0);
    Step(*s, 0);
    EXPECT_EQ(s->IRAM[A], 0x3C);
    EXPECT_EQ(s->R, 0x5B);
    EXPECT_EQ(s->PC, 0xC103);
}

TEST(Calls, CallAndReturn) {
    RunCases({
        {"CALL pushes the return address", 0xC100, {0x78, 0xC2, 0x00}, nullptr,
         [](S s) { s.IRAM[0x5A] = 0xC1; s.IRAM[0x59] = 0x03; s.R = 0x59; s.PC = 0xC200; }},
        {"RTN pops it", 0xC200, {0x37}, [](S s) { s.IRAM[0x5A] = 0xC1; s.IRAM[0x59] = 0x03; s.R = 0x59; },
         [](S s) { s.R = 0x5B; s.PC = 0xC103; }},
        {"CAL+1F reaches 0x1Fxx", 0xC100, {0xFF, 0x80}, nullptr,
         [](S s) { s.IRAM[0x5A] = 0xC1; s.IRAM[0x59] = 0x02; s.R = 0x59; s.PC = 0x1F80; }},
        {"CAL+00 to 0x0000", 0xC100, {0xE0, 0x00}, nullptr,
         [](S s) { s.IRAM[0x5A] = 0xC1; s.IRAM[0x59] = 0x02; s.R = 0x59; s.PC = 0x0000; }},
        {"CAL+05", 0xC100, {0xE5, 0x43}, [](S s) { s.R = 0x20; },
         [](S s) { s.IRAM[0x1F] = 0xC1; s.IRAM[0x1E] = 0x02; s.R = 0x1E; s.PC = 0x0543; }},
        {"CALL at 0xFFFD returns to 0x0000", 0xFFFD, {0x78, 0x12, 0x34}, nullptr,
         [](S s) { s.IRAM[0x5A] = 0x00; s.IRAM[0x59] = 0x00; s.R = 0x59; s.PC = 0x1234; }},
        {"RTN to 0x0000", 0xC100, {0x37}, [](S s) { s.R = 0x40; }, [](S s) { s.R = 0x42; s.PC = 0x0000; }},
    });
}

TEST(Calls, CaseTableJump) {
    // CASE1 0x02 0xC3 0x00 at 0xC100, then CASE2 at 0xC104 with two entries and a default.
    const std::vector<std::uint8_t> table = {0x69, 0x10, 0xC2, 0x00, 0x20, 0xC2, 0x10, 0xC2, 0x20};
    const auto selecting = [](std::uint8_t a) { return [=](S s) { s.CaseCount = 2; s.IRAM[A] = a; s.R = 0x59; }; };
    RunCases({
        {"CASE1 announces the count and pushes the return address", 0xC100, {0x7A, 0x02, 0xC3, 0x00}, nullptr,
         [](S s) { s.CaseCount = 2; s.IRAM[0x5A] = 0xC3; s.IRAM[0x59] = 0x00; s.R = 0x59; s.PC = 0xC104; }},
        {"CASE2 first entry", 0xC104, table, selecting(0x10), Pc(0xC200)},
        {"CASE2 second entry", 0xC104, table, selecting(0x20), Pc(0xC210)},
        {"CASE2 default", 0xC104, table, selecting(0x30), Pc(0xC220)},
        {"CASE2 with no entries takes the default", 0xC104, {0x69, 0x12, 0x34}, [](S s) { s.IRAM[A] = 0x12; },
         Pc(0x1234)},
        {"CASE2 entry target 0x0000", 0xC104, {0x69, 0x07, 0x00, 0x00, 0xC2, 0x20},
         [](S s) { s.CaseCount = 1; s.IRAM[A] = 0x07; }, Pc(0x0000)},
        {"CASE2 table wraps past 0xFFFF", 0xFFFE, {0x69, 0x01}, [](S s) {
             s.CaseCount = 1; s.IRAM[A] = 0x01; s.Mem[0x0000] = 0x43; s.Mem[0x0001] = 0x21; }, Pc(0x4321)},
    });
}

TEST(Calls, CaseSelectedRoutineReturnsToTheCase1Address) {
    auto s = NewMachine();
    const std::uint8_t program[] = {0x7A, 0x02, 0xC3, 0x00, 0x69, 0x10, 0xC2, 0x00, 0x20, 0xC2, 0x10, 0xC2, 0x20};
    std::copy(std::begin(program), std::end(program), s->Mem.begin() + 0xC100);
    s->Mem[0xC210] = 0x37;  // RTN
    s->IRAM[A] = 0x20;
    Step(*s, 0xC100);
    Step(*s, 0);
    EXPECT_EQ(s->PC, 0xC210);
    Step(*s, 0);
    EXPECT_EQ(s->PC, 0xC300);
    EXPECT_EQ(s->R, 0x5B);
    EXPECT_EQ(s->CaseCount, 2);
}
