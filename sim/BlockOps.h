// Block transfers, fills, the RST table copy, the port latches and the operand-skipping WAIT and TEST.
// None of them jumps or touches C or Z.
#pragma once

#include "SimCore.h"

namespace sim {

// The count is latched from I or J before the first byte; the pointers then move by the count
// register as the transfer left it, so a block that overwrites its own count register moves them
// by the new value.

// MVW, MVB
inline void MoveBlock(TSC61860& s, std::uint8_t countCell) {
    const int count = s.IRAM[countCell] + 1;
    for (int k = 0; k < count; ++k) SetIram(s, s.P + k, Iram(s, s.Q + k));
    const int step = s.IRAM[countCell] + 1;
    s.P = static_cast<std::uint8_t>(s.P + step);
    s.Q = static_cast<std::uint8_t>(s.Q + step);
}

// EXW, EXB
inline void ExchangeBlock(TSC61860& s, std::uint8_t countCell) {
    const int count = s.IRAM[countCell] + 1;
    for (int k = 0; k < count; ++k) {
        const std::uint8_t p = Iram(s, s.P + k);
        const std::uint8_t q = Iram(s, s.Q + k);
        SetIram(s, s.P + k, q);
        SetIram(s, s.Q + k, p);
    }
    const int step = s.IRAM[countCell] + 1;
    s.P = static_cast<std::uint8_t>(s.P + step);
    s.Q = static_cast<std::uint8_t>(s.Q + step);
}

// MVWD, MVBD: DP ends on the last memory byte, P one cell past the block.
inline void MoveFromMemory(TSC61860& s, std::uint8_t countCell) {
    const int count = s.IRAM[countCell] + 1;
    for (int k = 0; k < count; ++k) SetIram(s, s.P + k, Mem(s, s.DP + static_cast<unsigned>(k)));
    s.DP = static_cast<std::uint16_t>(s.DP + s.IRAM[countCell]);
    s.P = static_cast<std::uint8_t>(s.P + s.IRAM[countCell] + 1);
}

// EXWD, EXBD: outside the windows internal RAM still receives the memory bytes.
inline void ExchangeWithMemory(TSC61860& s, std::uint8_t countCell) {
    const int count = s.IRAM[countCell] + 1;
    for (int k = 0; k < count; ++k) {
        const unsigned address = s.DP + static_cast<unsigned>(k);
        const std::uint8_t cell = Iram(s, s.P + k);
        SetIram(s, s.P + k, Mem(s, address));
        Store(s, address, cell);
    }
}

inline void Exwd(TSC61860& s) {
    ExchangeWithMemory(s, I);
    s.DP = static_cast<std::uint16_t>(s.DP + s.IRAM[I]);
    s.P = static_cast<std::uint8_t>(s.P + s.IRAM[I] + 1);
}

// EXBD leaves DP and P where they were.
inline void Exbd(TSC61860& s) { ExchangeWithMemory(s, J); }

inline void Film(TSC61860& s) {
    const int count = s.IRAM[I] + 1;
    for (int k = 0; k < count; ++k) SetIram(s, s.P + k, s.IRAM[A]);
    s.P = static_cast<std::uint8_t>(s.P + s.IRAM[I] + 1);
}

inline void Fild(TSC61860& s) {
    const int count = s.IRAM[I] + 1;
    for (int k = 0; k < count; ++k) Store(s, s.DP + static_cast<unsigned>(k), s.IRAM[A]);
    s.DP = static_cast<std::uint16_t>(s.DP + s.IRAM[I]);
}

// RST copies I + 1 bytes from memory at BA into internal RAM at P; the source address is latched
// before the copy, and no register moves.
inline void Rst(TSC61860& s) {
    const int count = s.IRAM[I] + 1;
    const unsigned source = BA(s);
    const std::uint8_t p = s.P;
    for (int k = 0; k < count; ++k) SetIram(s, p + k, Mem(s, source + static_cast<unsigned>(k)));
}

inline void SkipOperand(TSC61860& s) { Operand(s); }

}  // namespace sim
