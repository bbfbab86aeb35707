// Arithmetic, logic, tests, compares, shifts, flag instructions and the decimal (BCD) instructions.
#pragma once

#include "SimCore.h"

namespace sim {

// INCI..DECN: every register increment or decrement also clears Q.
inline void IncDec(TSC61860& s, std::uint8_t cell, int delta) {
    const std::uint8_t r = Arith(s, s.IRAM[cell] + delta);
    s.Q = 0;
    s.IRAM[cell] = r;
}

// ADM, SBM, ADCM, SBCM, ADIM, SBIM: x := x + sign * (y + carry) on the cell P points at.
inline void AddToCell(TSC61860& s, int amount) { SetIram(s, s.P, Arith(s, Iram(s, s.P) + amount)); }
inline void AddToA(TSC61860& s, int amount) { s.IRAM[A] = Arith(s, s.IRAM[A] + amount); }

// ADB and SBB: a 16-bit word at P (low byte) and P + 1 with BA.
inline void Adb(TSC61860& s) {
    const unsigned m = static_cast<unsigned>(Iram(s, s.P + 1) << 8 | Iram(s, s.P));
    const unsigned sum = m + BA(s);
    s.C = sum > 0xFFFFu ? 1 : 0;
    s.Z = sum == 0 ? 1 : 0;
    SetIram(s, s.P + 1, static_cast<std::uint8_t>(sum >> 8));
    SetIram(s, s.P, static_cast<std::uint8_t>(sum));
}

inline void Sbb(TSC61860& s) {
    const unsigned m = static_cast<unsigned>(Iram(s, s.P + 1) << 8 | Iram(s, s.P));
    const unsigned ba = BA(s);
    const unsigned diff = (m - ba) & 0xFFFFu;
    s.C = m < ba ? 1 : 0;
    s.Z = m == ba ? 1 : 0;
    SetIram(s, s.P + 1, static_cast<std::uint8_t>(diff >> 8));
    SetIram(s, s.P, static_cast<std::uint8_t>(diff));
}

inline void AndCell(TSC61860& s, std::uint8_t y) { SetIram(s, s.P, Logic(s, Iram(s, s.P) & y)); }
inline void OrCell(TSC61860& s, std::uint8_t y) { SetIram(s, s.P, Logic(s, Iram(s, s.P) | y)); }

// ANID and ORID: Z follows the result even when the store is dropped.
inline void AndMem(TSC61860& s, std::uint8_t y) { Store(s, s.DP, Logic(s, s.Mem[s.DP] & y)); }
inline void OrMem(TSC61860& s, std::uint8_t y) { Store(s, s.DP, Logic(s, s.Mem[s.DP] | y)); }

inline void TestBits(TSC61860& s, std::uint8_t x, std::uint8_t y) { Logic(s, x & y); }

// TSMA compares for equality; it is not a bit test.
inline void Tsma(TSC61860& s) { s.Z = Iram(s, s.P) == s.IRAM[A] ? 1 : 0; }

inline void Swp(TSC61860& s) {
    const std::uint8_t a = s.IRAM[A];
    s.IRAM[A] = static_cast<std::uint8_t>(a >> 4 | a << 4);
}

// SL rotates the old C into bit 0 but leaves C; SR moves bit 0 into C and shifts a 0 into bit 7.
inline void Sl(TSC61860& s) { s.IRAM[A] = static_cast<std::uint8_t>(s.IRAM[A] << 1 | Carry(s)); }

inline void Sr(TSC61860& s) {
    s.C = s.IRAM[A] & 1u;
    s.IRAM[A] = static_cast<std::uint8_t>(s.IRAM[A] >> 1);
}

// SRW and SLW shift I bytes (not I + 1) by one digit. The byte count is latched, but whether a byte
// is the last one is decided against I as it stands, which matters when the run covers cell 0x00.
inline void Srw(TSC61860& s) {
    const int count = s.IRAM[I];
    for (int k = 0; k < count; ++k) {
        const bool last = k >= s.IRAM[I] - 1;
        const unsigned high = last ? 0u : (Iram(s, s.P + k + 1) << 4) & 0xFFu;
        SetIram(s, s.P + k, static_cast<std::uint8_t>(Iram(s, s.P + k) >> 4 | high));
    }
}

inline void Slw(TSC61860& s) {
    const int count = s.IRAM[I];
    for (int k = 0; k < count; ++k) {
        const bool last = k >= s.IRAM[I] - 1;
        const unsigned low = last ? 0u : Iram(s, s.P + k + 1) >> 4;
        SetIram(s, s.P + k, static_cast<std::uint8_t>((Iram(s, s.P + k) << 4 & 0xFFu) | low));
    }
}

inline void SetFlags(TSC61860& s, std::uint8_t c) {
    s.C = c;
    s.Z = 1;
}

// Decimal pairs: digits above 9 count at face value (0xFF is 165).
inline int BcdValue(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }
inline std::uint8_t BcdEncode(int v) { return static_cast<std::uint8_t>((v / 10) * 16 + v % 10); }

// Z of the decimal instructions: every pair from P - count + 1 to P is 0x00 afterwards.
inline void DecimalZero(TSC61860& s, int pairs) {
    std::uint8_t any = 0;
    for (int k = 0; k < pairs; ++k) any |= Iram(s, s.P - k);
    s.Z = any == 0 ? 1 : 0;
}

inline void Adn(TSC61860& s) {
    const int pairs = s.IRAM[I] + 1;
    int carry = BcdValue(s.IRAM[A]);
    for (int k = 0; k < pairs; ++k) {
        const int sum = (BcdValue(Iram(s, s.P - k)) + carry) & 0xFF;
        carry = sum / 100;
        SetIram(s, s.P - k, BcdEncode(sum % 100));
    }
    s.C = carry != 0 ? 1 : 0;
    DecimalZero(s, pairs);
}

inline void Sbn(TSC61860& s) {
    const int pairs = s.IRAM[I] + 1;
    int sub = BcdValue(s.IRAM[A]);
    int borrow = 0;
    for (int k = 0; k < pairs; ++k) {
        int t = BcdValue(Iram(s, s.P - k)) - borrow;
        borrow = t < sub ? 1 : 0;
        if (borrow) t += 100;
        const int diff = (t - sub) & 0xFF;
        sub = diff / 100;
        SetIram(s, s.P - k, BcdEncode(diff % 100));
    }
    s.C = static_cast<std::uint8_t>(borrow);
    DecimalZero(s, pairs);
}

inline void Adw(TSC61860& s) {
    const int pairs = s.IRAM[I] + 1;
    int carry = 0;
    for (int k = 0; k < pairs; ++k) {
        const int sum = (BcdValue(Iram(s, s.P - k)) + BcdValue(Iram(s, s.Q - k)) + carry) & 0xFF;
        carry = sum >= 100 ? 1 : 0;
        SetIram(s, s.P - k, BcdEncode(sum % 100));
    }
    s.C = static_cast<std::uint8_t>(carry);
    DecimalZero(s, pairs);
}

// SBW encodes its difference without reducing it below 100 first, unlike SBN.
inline void Sbw(TSC61860& s) {
    const int pairs = s.IRAM[I] + 1;
    int borrow = 0;
    for (int k = 0; k < pairs; ++k) {
        int t = BcdValue(Iram(s, s.P - k)) - borrow;
        const int e = BcdValue(Iram(s, s.Q - k));
        borrow = t < e ? 1 : 0;
        if (borrow) t += 100;
        const int diff = (t - e) & 0xFF;
        SetIram(s, s.P - k, static_cast<std::uint8_t>(((diff / 10) * 16 + diff % 10) & 0xFF));
    }
    s.C = static_cast<std::uint8_t>(borrow);
    DecimalZero(s, pairs);
}

}  // namespace sim
