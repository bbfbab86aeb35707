// Reset, the memory map with its two writable windows, and the internal RAM address rule.
#include "StepCase.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace simtest;
using S = TSC61860&;

TEST(Machine, ResetClearsEverythingAndSetsStackAndWindows) {
    auto s = std::make_unique<TSC61860>();
    std::memset(s.get(), 0xAB, sizeof *s);
    Reset(*s);

    auto expected = std::make_unique<TSC61860>();
    std::memset(expected.get(), 0, sizeof *expected);
    expected->R = 0x5B;
    expected->RamStart = 0xC000;
    expected->RamEnd = 0xC7FF;
    expected->VramStart = 0xF800;
    expected->VramEnd = 0xF8BF;
    EXPECT_EQ(DescribeDifferences(*s, *expected), "");
}

TEST(Machine, TheOneInstanceIsReachableThroughMachine) {
    ASSERT_NE(Machine, nullptr);
    Reset(*Machine);
    WriteByte(*Machine, 0xC000, 0x42);
    EXPECT_EQ(ReadByte(*Machine, 0xC000), 0x42);
    Reset(*Machine);
    EXPECT_EQ(ReadByte(*Machine, 0xC000), 0x00);
}

TEST(Machine, WritesLandOnlyInsideTheWindows) {
    struct Row {
        std::uint16_t address;
        bool stored;
    };
    const Row rows[] = {{0xC000, true},  {0xC7FF, true},  {0xF800, true},  {0xF8BF, true},  {0xBFFF, false},
                        {0xC800, false}, {0xF7FF, false}, {0xF8C0, false}, {0x0000, false}, {0xFFFF, false}};
    auto s = NewMachine();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        WriteByte(*s, row.address, 0x5A);
        EXPECT_EQ(ReadByte(*s, row.address), row.stored ? 0x5A : 0x00);
    }
}

TEST(Machine, AWindowWhoseStartIsAboveItsEndAcceptsNothing) {
    auto s = NewMachine();
    s->RamStart = 0xC800;
    s->RamEnd = 0xC000;
    for (std::uint16_t address : {0xC000, 0xC400, 0xC800}) {
        WriteByte(*s, address, 0x11);
        EXPECT_EQ(s->Mem[address], 0x00) << address;
    }
    WriteByte(*s, 0xF800, 0x22);
    EXPECT_EQ(s->Mem[0xF800], 0x22);
}

TEST(Machine, FetchReadsAtPcAndReadIgnoresTheWindows) {
    auto s = NewMachine();
    s->Mem[0x0123] = 0x77;
    s->PC = 0x0123;
    EXPECT_EQ(FetchByte(*s), 0x77);
    EXPECT_EQ(ReadByte(*s, 0x0123), 0x77);
}

// Internal RAM addresses keep their low 7 bits; cells 0x60..0x7F read as 0 and ignore writes.
TEST(Machine, InternalRamAddressesOutsideTheCells) {
    RunCases({
        {"LDM with P = 0x85 reads cell 0x05", 0xC100, {0x59}, [](S s) { s.P = 0x85; s.IRAM[0x05] = 0x33; },
         [](S s) { s.IRAM[A] = 0x33; }},
        {"LDM with P = 0x60 reads 0", 0xC100, {0x59}, [](S s) { s.P = 0x60; s.IRAM[A] = 0x33; s.IRAM[0] = 0x44; },
         [](S s) { s.IRAM[A] = 0; }},
        {"MVMD with P = 0x7F writes nothing", 0xC100, {0x55}, [](S s) { s.P = 0x7F; s.DP = 0x0010; s.Mem[0x10] = 9; },
         nullptr},
        {"MVMD with P = 0xDF writes cell 0x5F", 0xC100, {0x55}, [](S s) { s.P = 0xDF; s.DP = 0x0010; s.Mem[0x10] = 9; },
         [](S s) { s.IRAM[0x5F] = 9; }},
        {"PUSH with R = 0 loses the byte", 0xC100, {0x34}, [](S s) { s.R = 0; s.IRAM[A] = 0x12; },
         [](S s) { s.R = 0xFF; }},
        {"CALL with R = 1 keeps only the high byte", 0xC100, {0x78, 0x12, 0x34}, [](S s) { s.R = 1; },
         [](S s) { s.IRAM[0] = 0xC1; s.R = 0xFF; s.PC = 0x1234; }},
        {"MVW runs off the top of internal RAM", 0xC100, {0x08},
         [](S s) { s.P = 0x5E; s.Q = 0x10; s.IRAM[I] = 3; s.IRAM[0x10] = 1; s.IRAM[0x11] = 2; s.IRAM[0x12] = 3; },
         [](S s) { s.IRAM[0x5E] = 1; s.IRAM[0x5F] = 2; s.P = 0x62; s.Q = 0x14; }},
        {"ADN below cell 0 reads and writes nothing there", 0xC100, {0x0C},
         [](S s) { s.P = 0x02; s.IRAM[I] = 3; s.IRAM[A] = 0x02; s.IRAM[1] = 0; },
         [](S s) { s.IRAM[A] = 0x04; s.C = 0; s.Z = 0; }},
    });
}
