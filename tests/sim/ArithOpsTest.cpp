// Arithmetic, logic, tests, compares, shifts and flag instructions.
#include "StepCase.h"

#include <gtest/gtest.h>

using namespace simtest;
using S = TSC61860&;

// Z follows the result before it is cut to eight bits: INCA on 0xFF makes 0x100, so the cell reads
// 0 and C is set but Z is clear. DECA on 0x01 really reaches 0 and sets Z. Q starts at 0x33 in the
// first case so that its clearing can be seen.
TEST(Arithmetic, IncrementAndDecrementSetFlagsFromTheFullResultAndClearQ) {
    // After the instruction bytes come the function that prepares the state and the one that gives
    // the expected changes. Each decrement opcode is its increment opcode plus one.
    RunCases({
        {"INCA 0xFF wraps with carry and no zero", 0xC100, {0x42}, [](S s) { s.IRAM[A] = 0xFF; s.Q = 0x33; s.Z = 1; },
         [](S s) { s.IRAM[A] = 0x00; s.C = 1; s.Z = 0; s.Q = 0; }},
        {"DECA 0x01 gives zero", 0xC100, {0x43}, [](S s) { s.IRAM[A] = 0x01; s.C = 1; },
         [](S s) { s.IRAM[A] = 0x00; s.C = 0; s.Z = 1; }},
        {"DECA 0x00 borrows", 0xC100, {0x43}, [](S s) { s.Z = 1; }, [](S s) { s.IRAM[A] = 0xFF; s.C = 1; s.Z = 0; }},
        {"INCI", 0xC100, {0x40}, [](S s) { s.IRAM[I] = 4; }, [](S s) { s.IRAM[I] = 5; }},
        {"DECI", 0xC100, {0x41}, [](S s) { s.IRAM[I] = 4; }, [](S s) { s.IRAM[I] = 3; }},
        {"INCJ", 0xC100, {0xC0}, [](S s) { s.IRAM[J] = 4; }, [](S s) { s.IRAM[J] = 5; }},
        {"DECJ", 0xC100, {0xC1}, [](S s) { s.IRAM[J] = 4; }, [](S s) { s.IRAM[J] = 3; }},
        {"INCB", 0xC100, {0xC2}, [](S s) { s.IRAM[B] = 4; }, [](S s) { s.IRAM[B] = 5; }},
        {"DECB", 0xC100, {0xC3}, [](S s) { s.IRAM[B] = 4; }, [](S s) { s.IRAM[B] = 3; }},
        {"INCK", 0xC100, {0x48}, [](S s) { s.IRAM[K] = 4; }, [](S s) { s.IRAM[K] = 5; }},
        {"DECK", 0xC100, {0x49}, [](S s) { s.IRAM[K] = 4; }, [](S s) { s.IRAM[K] = 3; }},
        {"INCL", 0xC100, {0xC8}, [](S s) { s.IRAM[L] = 4; }, [](S s) { s.IRAM[L] = 5; }},
        {"DECL", 0xC100, {0xC9}, [](S s) { s.IRAM[L] = 4; }, [](S s) { s.IRAM[L] = 3; }},
        {"INCM", 0xC100, {0x4A}, [](S s) { s.IRAM[M] = 0x10; }, [](S s) { s.IRAM[M] = 0x11; }},
        {"DECM", 0xC100, {0x4B}, [](S s) { s.IRAM[M] = 0x10; }, [](S s) { s.IRAM[M] = 0x0F; }},
        {"INCN", 0xC100, {0xCA}, [](S s) { s.IRAM[N] = 4; }, [](S s) { s.IRAM[N] = 5; }},
        {"DECN", 0xC100, {0xCB}, [](S s) { s.IRAM[N] = 4; }, [](S s) { s.IRAM[N] = 3; }},
    });
}

// P selects the internal cell that is changed; the second operand is A or the immediate byte. As
// with the increments, a sum of exactly 0x100 leaves 0 in the cell with C set and Z clear.
TEST(Arithmetic, AddAndSubtract) {
    const auto at = [](std::uint8_t p, std::uint8_t cell, std::uint8_t a) {
        // Captures by value, because the returned function runs after the parameters are gone.
        return [=](S s) { s.P = p; s.IRAM[p] = cell; s.IRAM[A] = a; };
    };
    // The carry counts as one whatever its value: ADCM with C = 0x80 turns 1 into 2. SBCM computes
    // 0x10 - 0x0F - 1 = 0 with Z set, but 0x10 - 0x10 - 1 gives 0xFF with C set. Cases that start
    // with C = 1 and expect 0 prove that the flag is rewritten, and SBIA that the old carry is not
    // subtracted.
    RunCases({
        {"ADM wrapping to zero sets C but not Z", 0xC100, {0x44}, at(0x20, 0x80, 0x80),
         [](S s) { s.IRAM[0x20] = 0; s.C = 1; s.Z = 0; }},
        {"ADM of zeros sets Z", 0xC100, {0x44}, [](S s) { s.P = 0x20; s.C = 1; }, [](S s) { s.C = 0; s.Z = 1; }},
        {"SBM borrows", 0xC100, {0x45}, at(0x20, 0x10, 0x11), [](S s) { s.IRAM[0x20] = 0xFF; s.C = 1; s.Z = 0; }},
        {"SBM equal operands", 0xC100, {0x45}, at(0x20, 0x11, 0x11), [](S s) { s.IRAM[0x20] = 0; s.C = 0; s.Z = 1; }},
        {"ADCM adds the old carry", 0xC100, {0xC4}, [](S s) { s.P = 0x20; s.IRAM[0x20] = 0xFE; s.IRAM[A] = 1; s.C = 1; },
         [](S s) { s.IRAM[0x20] = 0; s.C = 1; s.Z = 0; }},
        {"ADCM treats any non-zero C as set", 0xC100, {0xC4}, [](S s) { s.P = 0x20; s.IRAM[0x20] = 1; s.C = 0x80; },
         [](S s) { s.IRAM[0x20] = 2; s.C = 0; s.Z = 0; }},
        {"SBCM to exactly zero", 0xC100, {0xC5}, [](S s) { s.P = 0x20; s.IRAM[0x20] = 0x10; s.IRAM[A] = 0x0F; s.C = 1; },
         [](S s) { s.IRAM[0x20] = 0; s.C = 0; s.Z = 1; }},
        {"SBCM borrows through the carry", 0xC100, {0xC5}, [](S s) { s.P = 0x20; s.IRAM[0x20] = 0x10; s.IRAM[A] = 0x10; s.C = 1; },
         [](S s) { s.IRAM[0x20] = 0xFF; s.C = 1; s.Z = 0; }},
        {"ADIM", 0xC100, {0x70, 0x05}, at(0x21, 0xFD, 0), [](S s) { s.IRAM[0x21] = 0x02; s.C = 1; s.Z = 0; }},
        {"SBIM", 0xC100, {0x71, 0x05}, at(0x21, 0x07, 0), [](S s) { s.IRAM[0x21] = 0x02; s.C = 0; s.Z = 0; }},
        {"ADIA", 0xC100, {0x74, 0x01}, [](S s) { s.IRAM[A] = 0xFF; }, [](S s) { s.IRAM[A] = 0; s.C = 1; s.Z = 0; }},
        {"SBIA to zero", 0xC100, {0x75, 0x42}, [](S s) { s.IRAM[A] = 0x42; s.C = 1; }, [](S s) { s.IRAM[A] = 0; s.C = 0; s.Z = 1; }},
    });
}

// The word at P is combined with the word that starts at cell A, and the flags describe all 16
// bits. A carry between the two bytes must not show in C: 0x12FF + 0x0101 = 0x1400 leaves it
// clear.
TEST(Arithmetic, SixteenBitAddAndSubtract) {
    const auto words = [](std::uint16_t m, std::uint16_t ba) {
        return [=](S s) { s.P = 0x30; SetWordCells(s, 0x30, m); SetWordCells(s, A, ba); };
    };
    // 0xFFFF + 1 = 0x10000 stores 0 with Z clear, just like the byte form, while 0 + 0 sets Z.
    // 0x1200 - 1 = 0x11FF borrows from the high byte only, so C stays clear.
    RunCases({
        {"ADB to 0x10000 sets C, not Z", 0xC100, {0x14}, words(0xFFFF, 0x0001),
         [](S s) { SetWordCells(s, 0x30, 0x0000); s.C = 1; s.Z = 0; }},
        {"ADB of zeros sets Z", 0xC100, {0x14}, words(0, 0), [](S s) { s.C = 0; s.Z = 1; }},
        {"ADB carries between bytes", 0xC100, {0x14}, words(0x12FF, 0x0101),
         [](S s) { SetWordCells(s, 0x30, 0x1400); s.C = 0; s.Z = 0; }},
        {"SBB borrows", 0xC100, {0x15}, words(0x0000, 0x0001), [](S s) { SetWordCells(s, 0x30, 0xFFFF); s.C = 1; s.Z = 0; }},
        {"SBB equal", 0xC100, {0x15}, words(0x1234, 0x1234), [](S s) { SetWordCells(s, 0x30, 0); s.C = 0; s.Z = 1; }},
        {"SBB borrows between bytes", 0xC100, {0x15}, words(0x1200, 0x0001),
         [](S s) { SetWordCells(s, 0x30, 0x11FF); s.C = 0; s.Z = 0; }},
    });
}

TEST(Logic, AndOrAndTestsSetZOnly) {
    const auto cell = [](std::uint8_t v, std::uint8_t a) {
        // C starts set and no expectation mentions it, so an instruction that touched C would be
        // noticed.
        return [=](S s) { s.P = 0x40; s.IRAM[0x40] = v; s.IRAM[A] = a; s.C = 1; };
    };
    // ANID on 0x0100 expects the memory unchanged, yet Z set from 0xF0 & 0x0F = 0: the write is
    // dropped but the flag is still computed. TSMA differs from the other tests: 0x0F and 0xF0
    // share no bit, so an AND would set Z, but the expected Z is 0 because the values are unequal.
    RunCases({
        {"ANMA", 0xC100, {0x46}, cell(0xF0, 0x0F), [](S s) { s.IRAM[0x40] = 0; s.Z = 1; }},
        {"ORMA", 0xC100, {0x47}, cell(0xF0, 0x0F), [](S s) { s.IRAM[0x40] = 0xFF; s.Z = 0; }},
        {"ANIM", 0xC100, {0x60, 0x3C}, cell(0xF0, 0), [](S s) { s.IRAM[0x40] = 0x30; s.Z = 0; }},
        {"ORIM", 0xC100, {0x61, 0x00}, [](S s) { s.P = 0x40; s.Z = 0; }, [](S s) { s.Z = 1; }},
        {"ANIA", 0xC100, {0x64, 0x0F}, cell(0, 0xF0), [](S s) { s.IRAM[A] = 0; s.Z = 1; }},
        {"ORIA", 0xC100, {0x65, 0x01}, cell(0, 0x80), [](S s) { s.IRAM[A] = 0x81; s.Z = 0; }},
        {"ANID in the window", 0xC100, {0xD4, 0x0F}, [](S s) { s.DP = 0xC000; s.Mem[0xC000] = 0x3C; s.Z = 1; },
         [](S s) { s.Mem[0xC000] = 0x0C; s.Z = 0; }},
        {"ANID outside sets Z from the dropped result", 0xC100, {0xD4, 0x0F},
         [](S s) { s.DP = 0x0100; s.Mem[0x0100] = 0xF0; }, [](S s) { s.Z = 1; }},
        {"ORID", 0xC100, {0xD5, 0x01}, [](S s) { s.DP = 0xF8BF; s.Mem[0xF8BF] = 0x80; s.Z = 1; },
         [](S s) { s.Mem[0xF8BF] = 0x81; s.Z = 0; }},
        {"TSIM no common bit", 0xC100, {0x62, 0x0F}, cell(0xF0, 0), [](S s) { s.Z = 1; }},
        {"TSIA common bit", 0xC100, {0x66, 0x81}, [](S s) { s.IRAM[A] = 0x80; s.Z = 1; }, [](S s) { s.Z = 0; }},
        {"TSID", 0xC100, {0xD6, 0x02}, [](S s) { s.DP = 0x0200; s.Mem[0x0200] = 0x02; s.Z = 1; }, [](S s) { s.Z = 0; }},
        {"TSMA compares bit patterns for equality", 0xC100, {0xC6}, cell(0x0F, 0xF0), [](S s) { s.Z = 0; }},
        {"TSMA equal", 0xC100, {0xC6}, cell(0x0F, 0x0F), [](S s) { s.Z = 1; }},
    });
}

// C means that the cell or A is below the operand, Z that they are equal; neither is set when it
// is above. The compared value itself must stay as it was.
TEST(Compare, UnsignedLessAndEqual) {
    const auto cell = [](std::uint8_t v) { return [=](S s) { s.P = 0x11; s.IRAM[0x11] = v; }; };
    // 0x7F against 0x80 tells the two readings apart: unsigned it is below and sets C, while as
    // signed numbers 127 is above -128. CPID starts with C set and expects no change, so its
    // operand byte is consumed without a compare.
    RunCases({
        {"CPIM below", 0xC100, {0x63, 0x07}, cell(5), [](S s) { s.C = 1; s.Z = 0; }},
        {"CPIM equal", 0xC100, {0x63, 0x05}, cell(5), [](S s) { s.C = 0; s.Z = 1; }},
        {"CPIM above", 0xC100, {0x63, 0x03}, cell(5), [](S s) { s.C = 0; s.Z = 0; }},
        {"CPIA unsigned", 0xC100, {0x67, 0x80}, [](S s) { s.IRAM[A] = 0x7F; }, [](S s) { s.C = 1; s.Z = 0; }},
        {"CPMA", 0xC100, {0xC7}, [](S s) { s.P = 0x11; s.IRAM[0x11] = 0x90; s.IRAM[A] = 0x90; s.C = 1; },
         [](S s) { s.C = 0; s.Z = 1; }},
        {"CPID only skips its operand", 0xC100, {0xD7, 0x00}, [](S s) { s.C = 1; }, nullptr},
    });
}

// The two shifts treat C differently. SL reads it but does not store the bit it pushes out, so
// 0x81 becomes 0x03 with C set and 0x02 with C clear. SR writes it but does not read it: 0x80 with
// C set becomes 0x40, not 0xC0.
TEST(Shifts, AccumulatorShiftsAndNibbleSwap) {
    RunCases({
        {"SL takes the old C into bit 0 and keeps C", 0xC100, {0x5A}, [](S s) { s.IRAM[A] = 0x81; s.C = 1; },
         [](S s) { s.IRAM[A] = 0x03; }},
        {"SL with C clear", 0xC100, {0x5A}, [](S s) { s.IRAM[A] = 0x81; }, [](S s) { s.IRAM[A] = 0x02; }},
        {"SR puts bit 0 into C and 0 into bit 7", 0xC100, {0xD2}, [](S s) { s.IRAM[A] = 0x81; s.Z = 1; },
         [](S s) { s.IRAM[A] = 0x40; s.C = 1; }},
        {"SR clears C", 0xC100, {0xD2}, [](S s) { s.IRAM[A] = 0x80; s.C = 1; }, [](S s) { s.IRAM[A] = 0x40; s.C = 0; }},
        {"SWP", 0xC100, {0x58}, [](S s) { s.IRAM[A] = 0x12; }, [](S s) { s.IRAM[A] = 0x21; }},
    });
}

TEST(Shifts, DigitShiftsOverInternalRam) {
    const auto bytes = [](std::uint8_t p, std::uint8_t i, std::vector<std::uint8_t> v) {
        return [=](S s) { s.P = p; for (std::size_t k = 0; k < v.size(); ++k) s.IRAM[p + k] = v[k]; s.IRAM[I] = i; };
    };
    RunCases({
        {"SRW with I = 0 changes nothing", 0xC100, {0x1C}, bytes(0x20, 0, {0x12, 0x34}), nullptr},
        {"SLW with I = 0 changes nothing", 0xC100, {0x1D}, bytes(0x20, 0, {0x12, 0x34}), nullptr},
        {"SRW one byte", 0xC100, {0x1C}, bytes(0x20, 1, {0x12, 0x34}), [](S s) { s.IRAM[0x20] = 0x01; }},
        {"SLW one byte", 0xC100, {0x1D}, bytes(0x20, 1, {0x12, 0x34}), [](S s) { s.IRAM[0x20] = 0x20; }},
        {"SRW two bytes", 0xC100, {0x1C}, bytes(0x20, 2, {0x12, 0x34, 0x56}),
         [](S s) { s.IRAM[0x20] = 0x41; s.IRAM[0x21] = 0x03; }},
        {"SLW two bytes", 0xC100, {0x1D}, bytes(0x20, 2, {0x12, 0x34, 0x56}),
         [](S s) { s.IRAM[0x20] = 0x23; s.IRAM[0x21] = 0x40; }},
        {"SRW over cell 0 reads the changed I", 0xC100, {0x1C}, bytes(0x00, 3, {0x03, 0x45, 0x67, 0x89}),
         [](S s) { s.IRAM[0] = 0x50; s.IRAM[1] = 0x74; s.IRAM[2] = 0x96; }},
        {"SRW over cell 0 with I dropping to 0", 0xC100, {0x1C}, bytes(0x00, 3, {0x03, 0x40, 0x67, 0x89}),
         [](S s) { s.IRAM[0] = 0x00; s.IRAM[1] = 0x04; s.IRAM[2] = 0x06; }},
        {"SLW over cell 0 reads the grown I", 0xC100, {0x1D}, bytes(0x00, 3, {0x03, 0x12, 0x34, 0x56}),
         [](S s) { s.IRAM[0] = 0x31; s.IRAM[1] = 0x23; s.IRAM[2] = 0x45; }},
    });
}

// SC and RC both set Z while they change C. The four opcodes after them clear Z, and the 0x72 case
// starts with C set to show that C is kept.
TEST(Flags, SetResetAndTheFourZClearingOpcodes) {
    RunCases({
        {"SC", 0xC100, {0xD0}, nullptr, [](S s) { s.C = 1; s.Z = 1; }},
        {"RC", 0xC100, {0xD1}, [](S s) { s.C = 1; }, [](S s) { s.C = 0; s.Z = 1; }},
        {"0x72", 0xC100, {0x72}, [](S s) { s.C = 1; s.Z = 1; }, [](S s) { s.Z = 0; }},
        {"0x73", 0xC100, {0x73}, [](S s) { s.Z = 1; }, [](S s) { s.Z = 0; }},
        {"0x76", 0xC100, {0x76}, [](S s) { s.Z = 1; }, [](S s) { s.Z = 0; }},
        {"0x77", 0xC100, {0x77}, [](S s) { s.Z = 1; }, [](S s) { s.Z = 0; }},
    });
}
