// Block transfers, fills, the RST table copy, the port latches, WAIT and TEST.
#include "StepCase.h"

#include <gtest/gtest.h>

using namespace simtest;
using S = TSC61860&;

namespace {
void Fill(S s, std::uint8_t first, std::vector<std::uint8_t> bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) s.IRAM[first + k] = bytes[k];
}
}  // namespace

TEST(Block, WithinInternalRam) {
    RunCases({
        {"MVW with I = 0 moves one byte", 0xC100, {0x08}, [](S s) { s.P = 0x20; s.Q = 0x30; s.IRAM[0x30] = 0x99; },
         [](S s) { s.IRAM[0x20] = 0x99; s.P = 0x21; s.Q = 0x31; }},
        {"MVW four bytes", 0xC100, {0x08},
         [](S s) { s.P = 0x20; s.Q = 0x30; s.IRAM[I] = 3; Fill(s, 0x30, {1, 2, 3, 4}); },
         [](S s) { Fill(s, 0x20, {1, 2, 3, 4}); s.P = 0x24; s.Q = 0x34; }},
        {"MVW into cell 0 moves the pointers by the new I", 0xC100, {0x08},
         [](S s) { s.P = 0x00; s.Q = 0x20; s.IRAM[I] = 7; Fill(s, 0x20, {3, 11, 12, 13, 14, 15, 16, 17}); },
         [](S s) { Fill(s, 0x00, {3, 11, 12, 13, 14, 15, 16, 17}); s.P = 0x04; s.Q = 0x24; }},
        {"MVW overlapping forward repeats the leading byte", 0xC100, {0x08},
         [](S s) { s.P = 0x11; s.Q = 0x10; s.IRAM[I] = 2; Fill(s, 0x10, {7, 8, 9, 10}); },
         [](S s) { Fill(s, 0x11, {7, 7, 7}); s.P = 0x14; s.Q = 0x13; }},
        {"MVW pointer update wraps modulo 256", 0xC100, {0x08}, [](S s) { s.P = 0xF0; s.Q = 0xF0; s.IRAM[I] = 0x1F; },
         [](S s) { s.P = 0x10; s.Q = 0x10; }},
        {"EXW", 0xC100, {0x09},
         [](S s) { s.P = 0x20; s.Q = 0x30; s.IRAM[I] = 1; Fill(s, 0x20, {1, 2}); Fill(s, 0x30, {3, 4}); },
         [](S s) { Fill(s, 0x20, {3, 4}); Fill(s, 0x30, {1, 2}); s.P = 0x22; s.Q = 0x32; }},
        {"MVB counts with J", 0xC100, {0x0A},
         [](S s) { s.P = 0x20; s.Q = 0x30; s.IRAM[I] = 5; s.IRAM[J] = 1; Fill(s, 0x30, {5, 6, 7}); },
         [](S s) { Fill(s, 0x20, {5, 6}); s.P = 0x22; s.Q = 0x32; }},
        {"EXB with J = 0 exchanges one pair", 0xC100, {0x0B},
         [](S s) { s.P = 0x20; s.Q = 0x30; s.IRAM[I] = 5; s.IRAM[0x20] = 1; s.IRAM[0x30] = 2; s.C = 1; s.Z = 1; },
         [](S s) { s.IRAM[0x20] = 2; s.IRAM[0x30] = 1; s.P = 0x21; s.Q = 0x31; }},
    });
}

TEST(Block, BetweenInternalRamAndMemory) {
    RunCases({
        {"MVWD", 0xC100, {0x18}, [](S s) { s.DP = 0xC000; s.P = 0x20; s.IRAM[I] = 3;
             s.Mem[0xC000] = 1; s.Mem[0xC001] = 2; s.Mem[0xC002] = 3; s.Mem[0xC003] = 4; },
         [](S s) { Fill(s, 0x20, {1, 2, 3, 4}); s.DP = 0xC003; s.P = 0x24; }},
        {"MVBD reads across 0xFFFF", 0xC100, {0x1A}, [](S s) { s.DP = 0xFFFF; s.P = 0x20; s.IRAM[J] = 1;
             s.Mem[0xFFFF] = 0xAA; s.Mem[0x0000] = 0xBB; },
         [](S s) { Fill(s, 0x20, {0xAA, 0xBB}); s.DP = 0x0000; s.P = 0x22; }},
        {"EXWD in the window", 0xC100, {0x19}, [](S s) { s.DP = 0xC010; s.P = 0x20; s.IRAM[I] = 1;
             Fill(s, 0x20, {1, 2}); s.Mem[0xC010] = 3; s.Mem[0xC011] = 4; },
         [](S s) { Fill(s, 0x20, {3, 4}); s.Mem[0xC010] = 1; s.Mem[0xC011] = 2; s.DP = 0xC011; s.P = 0x22; }},
        {"EXWD outside the windows fills internal RAM only", 0xC100, {0x19}, [](S s) { s.DP = 0x1000; s.P = 0x20;
             s.IRAM[I] = 1; Fill(s, 0x20, {1, 2}); s.Mem[0x1000] = 3; s.Mem[0x1001] = 4; },
         [](S s) { Fill(s, 0x20, {3, 4}); s.DP = 0x1001; s.P = 0x22; }},
        {"EXBD leaves DP and P", 0xC100, {0x1B}, [](S s) { s.DP = 0xC010; s.P = 0x20; s.IRAM[J] = 1;
             Fill(s, 0x20, {1, 2}); s.Mem[0xC010] = 3; s.Mem[0xC011] = 4; },
         [](S s) { Fill(s, 0x20, {3, 4}); s.Mem[0xC010] = 1; s.Mem[0xC011] = 2; }},
    });
}

TEST(Block, FillsAndTableCopy) {
    RunCases({
        {"FILM over cell 0 moves P by the new I", 0xC100, {0x1E}, [](S s) { s.P = 0x00; s.IRAM[I] = 3; s.IRAM[A] = 0x40; },
         [](S s) { Fill(s, 0x00, {0x40, 0x40, 0x40, 0x40}); s.P = 0x41; }},
        {"FILM", 0xC100, {0x1E}, [](S s) { s.P = 0x30; s.IRAM[I] = 1; s.IRAM[A] = 0x11; },
         [](S s) { Fill(s, 0x30, {0x11, 0x11}); s.P = 0x32; }},
        {"FILD drops the bytes past the window", 0xC100, {0x1F}, [](S s) { s.DP = 0xC7FE; s.IRAM[I] = 3; s.IRAM[A] = 0xAA; },
         [](S s) { s.Mem[0xC7FE] = 0xAA; s.Mem[0xC7FF] = 0xAA; s.DP = 0xC801; }},
        {"FILD wraps past 0xFFFF", 0xC100, {0x1F}, [](S s) { s.DP = 0xFFFF; s.IRAM[I] = 1; s.IRAM[A] = 0xAA; },
         [](S s) { s.DP = 0x0000; }},
        {"RST copies from BA and moves nothing", 0xC100, {0x35}, [](S s) { s.P = 0x30; s.IRAM[I] = 1;
             s.IRAM[B] = 0x01; s.IRAM[A] = 0x00; s.Mem[0x0100] = 0x12; s.Mem[0x0101] = 0x34; s.DP = 0x5555; },
         [](S s) { Fill(s, 0x30, {0x12, 0x34}); }},
    });
}

TEST(Ports, LatchesAndOperandSkippers) {
    RunCases({
        {"OUTA", 0xC100, {0x5D}, [](S s) { s.IRAM[IA] = 0x3C; }, [](S s) { s.PortA = 0x3C; }},
        {"OUTB", 0xC100, {0xDD}, [](S s) { s.IRAM[IB] = 0x3D; }, [](S s) { s.PortB = 0x3D; }},
        {"OUTC", 0xC100, {0xDF}, [](S s) { s.IRAM[OC] = 0x3E; }, [](S s) { s.PortC = 0x3E; }},
        {"OUTF", 0xC100, {0x5F}, [](S s) { s.IRAM[FO] = 0x3F; }, [](S s) { s.PortF = 0x3F; }},
        {"INA", 0xC100, {0x4C}, [](S s) { s.PortA = 0x3C; }, [](S s) { s.IRAM[A] = 0x3C; }},
        {"INB after reset", 0xC100, {0xCC}, [](S s) { s.IRAM[A] = 0x11; }, [](S s) { s.IRAM[A] = 0x00; }},
        {"WAIT skips its operand", 0xC100, {0x4E, 0x10}, [](S s) { s.C = 1; }, nullptr},
        {"TEST skips its operand and keeps Z", 0xC100, {0x6B, 0x01}, [](S s) { s.Z = 1; }, nullptr},
    });
}
