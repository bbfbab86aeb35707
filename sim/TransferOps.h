// Data transfer: immediate loads, pointer loads and stores, the X and Y pointer instructions and the
// single-byte moves between A, internal RAM and memory. None of them touches C or Z.
#pragma once

#include "SimCore.h"

#include <utility>

namespace sim {

// LII, LIJ, LIA, LIB
inline void LoadImmediate(TSC61860& s, std::uint8_t cell) { s.IRAM[cell] = Operand(s); }

inline void Lidp(TSC61860& s) { s.DP = Operand16(s); }

inline void Lidl(TSC61860& s) { s.DP = static_cast<std::uint16_t>((s.DP & 0xFF00u) | Operand(s)); }

// LIP and LIQ load seven bits; bit 7 of the pointer survives.
inline void LoadPointer7(TSC61860& s, std::uint8_t& pointer) {
    pointer = static_cast<std::uint8_t>((Operand(s) & 0x7Fu) | (pointer & 0x80u));
}

// LP+00 to LP+3F
inline void LoadPShort(TSC61860& s, std::uint8_t opcode) { s.P = static_cast<std::uint8_t>(opcode - 0x80u); }

// IX, DX, IY, DY: the index register moves as a 16-bit word and becomes the data pointer.
inline void StepIndex(TSC61860& s, std::uint8_t lowCell, int delta) {
    s.Q = 0;
    const auto value = static_cast<std::uint16_t>(Word(s, lowCell) + delta);
    SetWord(s, lowCell, value);
    s.DP = value;
}

// IXL, DXL
inline void StepIndexLoad(TSC61860& s, std::uint8_t lowCell, int delta) {
    StepIndex(s, lowCell, delta);
    s.IRAM[A] = s.Mem[s.DP];
}

// IYS, DYS: Y and DP move even when the store is dropped.
inline void StepIndexStore(TSC61860& s, std::uint8_t lowCell, int delta) {
    StepIndex(s, lowCell, delta);
    Store(s, s.DP, s.IRAM[A]);
}

inline void Incp(TSC61860& s) { s.P = static_cast<std::uint8_t>(s.P + 1); }
inline void Decp(TSC61860& s) { s.P = static_cast<std::uint8_t>(s.P - 1); }

inline void Std(TSC61860& s) { Store(s, s.DP, s.IRAM[A]); }
inline void Mvdm(TSC61860& s) { Store(s, s.DP, Iram(s, s.P)); }
inline void Mvmd(TSC61860& s) { SetIram(s, s.P, s.Mem[s.DP]); }
inline void Ldd(TSC61860& s) { s.IRAM[A] = s.Mem[s.DP]; }
inline void Ldm(TSC61860& s) { s.IRAM[A] = Iram(s, s.P); }

// MVMP and LDPC read the byte after the opcode but are one byte long: that byte runs next.
inline void Mvmp(TSC61860& s) { SetIram(s, s.P, Mem(s, s.PC + 1u)); }
inline void Ldpc(TSC61860& s) { s.IRAM[A] = Mem(s, s.PC + 1u); }

inline void Exab(TSC61860& s) { std::swap(s.IRAM[A], s.IRAM[B]); }

inline void Exam(TSC61860& s) {
    const std::uint8_t cell = Iram(s, s.P);
    SetIram(s, s.P, s.IRAM[A]);
    s.IRAM[A] = cell;
}

}  // namespace sim
