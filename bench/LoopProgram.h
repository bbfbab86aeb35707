// The loop the step, history, run and command-line benchmarks share: a counted LOOP around a CALL to
// a routine with memory and internal RAM traffic, which never returns to the level it started at.
#pragma once

#include "uSC61860.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace bench {

inline constexpr std::uint16_t kLoopStart = 0xC100;

// Each pass of the outer loop puts X and Y back at the start of their blocks, so that the copy in the
// routine stays inside the RAM window however long a run goes on. The chip's LOOP pops its own
// counter, so under its rules the POP gives way to a NOPW.
inline std::unique_ptr<TSC61860> LoopMachine(TRuleSet rules = TRuleSet::Trainer)
{
    auto s = std::make_unique<TSC61860>();
    Reset(*s);
    const std::uint8_t dropCounter = rules == TRuleSet::Chip ? 0x4D : 0x5B;
    const std::uint8_t program[] = {
        0x12, 0x04,        // C100 LIP 04
        0x60, 0x00,        // C102 ANIM 00      XL := 00
        0x12, 0x06,        // C104 LIP 06
        0x60, 0x00,        // C106 ANIM 00      YL := 00
        0x10, 0x02, 0x00,  // C108 LIDP 0200
        0x02, 0x0F,        // C10B LIA 0F       sixteen passes
        0x34,              // C10D PUSH
        0x78, 0xC1, 0x20,  // C10E CALL C120
        0x2F, 0x04,        // C111 LOOP 04      back to C10E
        dropCounter,       // C113 POP
        0x79, 0xC1, 0x00,  // C114 JP C100
    };
    const std::uint8_t routine[] = {
        0x24,        // C120 IXL        A := Mem[++X]
        0x26,        // C121 IYS        Mem[++Y] := A
        0x90,        // C122 LP+10
        0x44,        // C123 ADM        cell 0x10 += A
        0x57,        // C124 LDD
        0x48,        // C125 INCK
        0x67, 0x80,  // C126 CPIA 80
        0x3A, 0x01,  // C128 JRCP 01    skip the next byte when A < 0x80
        0xD1,        // C12A RC
        0x37,        // C12B RTN
    };
    // Data for the copy first, so that it does not scramble the program.
    for (int k = 0; k < 0x800; ++k) s->Mem[0xC000 + k] ^= static_cast<std::uint8_t>(k * 7);
    std::copy(std::begin(program), std::end(program), s->Mem.begin() + kLoopStart);
    std::copy(std::begin(routine), std::end(routine), s->Mem.begin() + 0xC120);
    s->IRAM[IramCell::XH] = 0xC0;
    s->IRAM[IramCell::YH] = 0xC4;
    s->PC = kLoopStart;
    return s;
}

// Wherever a run of the loop stops, it is inside the program with the stack at most three bytes deep
// and the program as it was written.
inline bool LoopRanAsWritten(const TSC61860& s, TRuleSet rules = TRuleSet::Trainer)
{
    const auto fresh = LoopMachine(rules);
    return s.R >= 0x58 && s.R <= 0x5B && s.PC >= kLoopStart && s.PC < 0xC130 &&
           std::equal(s.Mem.begin() + kLoopStart, s.Mem.begin() + 0xC130, fresh->Mem.begin() + kLoopStart);
}

}  // namespace bench
