#include "uCycles.h"

#include "SimCore.h"

#include <array>
#include <initializer_list>

namespace {

// What an instruction adds to its fixed cycles.
enum class TExtra : std::uint8_t {
    None,
    PerI,         // per unit of I
    PerJ,         // per unit of J
    IfTaken,      // when the relative jump is taken
    IfLoopsBack,  // when LOOP jumps back
    PerEntry,     // per CASE2 entry compared
    PerOperand,   // per unit of WAIT's operand
};

struct TCycles {
    std::uint8_t fixed;
    std::uint8_t extra;
    TExtra kind;
};

// Sources: the SC61860 instruction-set notes (Sharp's published timings) for every figure but CUP
// and CDN, which come from MAME's SC61860 core. MAME agrees with the notes on every fixed figure
// except where a row says "MAME"; for the counted instructions it leaves out the fixed part that
// every other instruction pays for its fetch, so the notes win there too.
constexpr std::array<TCycles, 256> kCycles = [] {
    std::array<TCycles, 256> t{};
    const auto set = [&t](std::initializer_list<int> opcodes, TCycles c) {
        for (const int op : opcodes) t[static_cast<std::size_t>(op)] = c;
    };
    // No source times the undefined opcodes (MAME charges nothing); they count as NOPW.
    for (auto& c : t) c = {2, 0, TExtra::None};

    for (int op = 0x80; op <= 0xBF; ++op) t[static_cast<std::size_t>(op)] = {2, 0, TExtra::None};  // LP
    for (int op = 0xE0; op <= 0xFF; ++op) t[static_cast<std::size_t>(op)] = {7, 0, TExtra::None};  // CAL
    set({0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33}, {2, 0, TExtra::None});  // LDP LDQ LDR CLRA STP STQ STR STH
    set({0x50, 0x51, 0x52, 0x58, 0x59, 0x5A, 0x5B}, {2, 0, TExtra::None});        // INCP DECP STD SWP LDM SL POP
    set({0x4C, 0x4D, 0xCC, 0xCD, 0xD3, 0xD9}, {2, 0, TExtra::None});              // INA NOPW INB, NOPW's twins
    set({0xD0, 0xD1, 0xD2, 0xD8, 0xDD, 0xDF}, {2, 0, TExtra::None});              // SC RC (MAME 4) SR LEAVE OUTB OUTC
    set({0x72, 0x73, 0x76, 0x77}, {2, 0, TExtra::None});                          // the Z-clearing opcodes
    set({0x34, 0x44, 0x45, 0x46, 0x47, 0xC4, 0xC5, 0xC6, 0xC7}, {3, 0, TExtra::None});  // PUSH ADM SBM ANMA ORMA ADCM SBCM TSMA CPMA
    set({0x53, 0x54, 0x55, 0x56, 0x57}, {3, 0, TExtra::None});                    // MVDM (MAME 2) MVMP MVMD LDPC LDD
    set({0x5D, 0x5F, 0xDA, 0xDB, 0xCE, 0x6A}, {3, 0, TExtra::None});              // OUTA OUTF EXAB EXAM NOPT, NOPT's twin
    set({0x00, 0x01, 0x02, 0x03, 0x12, 0x13, 0x37, 0x6B}, {4, 0, TExtra::None});  // LII LIJ LIA LIB LIP LIQ RTN TEST
    set({0x40, 0x41, 0x42, 0x43, 0x48, 0x49, 0x4A, 0x4B}, {4, 0, TExtra::None});  // INCI..DECM
    set({0xC0, 0xC1, 0xC2, 0xC3, 0xC8, 0xC9, 0xCA, 0xCB}, {4, 0, TExtra::None});  // INCJ..DECN
    set({0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67}, {4, 0, TExtra::None});  // ANIM..CPIA
    set({0x70, 0x71, 0x74, 0x75}, {4, 0, TExtra::None});                          // ADIM SBIM ADIA SBIA
    set({0x11, 0x14, 0x15}, {5, 0, TExtra::None});                                // LIDL ADB SBB
    set({0x04, 0x05, 0x06, 0x07}, {6, 0, TExtra::None});                          // IX DX IY DY
    set({0xD4, 0xD5, 0xD6, 0xD7}, {6, 0, TExtra::None});                          // ANID ORID TSID CPID
    set({0x79, 0x7C, 0x7D, 0x7E, 0x7F}, {6, 0, TExtra::None});                    // JP JPNZ JPNC JPZ JPC, taken or not
    set({0x24, 0x25, 0x26, 0x27}, {7, 0, TExtra::None});                          // IXL DXL IYS DYS
    set({0x10, 0x78}, {8, 0, TExtra::None});                                      // LIDP CALL
    set({0x7A}, {9, 0, TExtra::None});                                            // CASE1
    set({0x4F, 0x6F}, {1, 0, TExtra::None});  // CUP CDN: MAME without a tape input (notes: 1 + 4 per pass)

    set({0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x38, 0x39, 0x3A, 0x3B}, {4, 3, TExtra::IfTaken});  // JR..: 7 / 4
    set({0x2F}, {7, 3, TExtra::IfLoopsBack});                                     // LOOP: 10 / 7
    set({0x69}, {5, 7, TExtra::PerEntry});                                        // CASE2 (MAME 3)
    set({0x4E}, {6, 1, TExtra::PerOperand});                                      // WAIT n (MAME 9 + 2n)

    // Counted forms (MAME: MVW 2(I + 1), EXW 3(I + 1), MVWD 4(I + 1), EXWD 6(I + 1), the decimal
    // ones 10 + 3I, SRW and SLW 6 + I, FILM 6 + I, FILD 7 + 3I, RST 4(I + 1)).
    set({0x08}, {5, 2, TExtra::PerI});                                            // MVW
    set({0x09}, {6, 3, TExtra::PerI});                                            // EXW
    set({0x0A}, {5, 2, TExtra::PerJ});                                            // MVB
    set({0x0B}, {6, 3, TExtra::PerJ});                                            // EXB
    set({0x0C, 0x0D, 0x0E, 0x0F}, {7, 3, TExtra::PerI});                          // ADN SBN ADW SBW
    set({0x18}, {5, 4, TExtra::PerI});                                            // MVWD
    set({0x19}, {7, 6, TExtra::PerI});                                            // EXWD
    set({0x1A}, {5, 4, TExtra::PerJ});                                            // MVBD
    set({0x1B}, {7, 6, TExtra::PerJ});                                            // EXBD
    set({0x1C, 0x1D, 0x1E}, {5, 1, TExtra::PerI});                                // SRW SLW FILM
    set({0x1F}, {4, 3, TExtra::PerI});                                            // FILD
    set({0x35}, {11, 4, TExtra::PerI});                                           // RST
    return t;
}();

bool RelativeJumpTaken(const TSC61860& s, std::uint8_t op) {
    switch (op) {
    case 0x28: case 0x29: return !sim::ZeroSet(s);
    case 0x2A: case 0x2B: return sim::Carry(s) == 0;
    case 0x38: case 0x39: return sim::ZeroSet(s);
    case 0x3A: case 0x3B: return sim::Carry(s) != 0;
    default: return true;  // JRP, JRM
    }
}

// CASE2 compares entries until one matches A, or all CaseCount of them.
std::uint32_t EntriesCompared(const TSC61860& s) {
    unsigned entry = s.PC + 1u;
    for (std::uint32_t k = 1; k <= s.CaseCount; ++k, entry += 3)
        if (sim::Mem(s, entry) == s.IRAM[IramCell::A]) return k;
    return s.CaseCount;
}

}  // namespace

const std::array<std::uint8_t, 256> cycles_detail::kFixed = [] {
    std::array<std::uint8_t, 256> fixed{};
    for (std::size_t op = 0; op < fixed.size(); ++op)
        fixed[op] = kCycles[op].kind == TExtra::None ? kCycles[op].fixed : 0;
    return fixed;
}();

// The figures are the chip's and apply under either rule set: a condition, a counter or a count
// register is read from the same state under both.
std::uint32_t cycles_detail::Counted(const TSC61860& s) {
    const std::uint8_t op = s.Mem[s.PC];
    const TCycles c = kCycles[op];
    std::uint32_t units = 0;
    switch (c.kind) {
    case TExtra::None: break;
    case TExtra::PerI: units = s.IRAM[IramCell::I]; break;
    case TExtra::PerJ: units = s.IRAM[IramCell::J]; break;
    case TExtra::IfTaken: units = RelativeJumpTaken(s, op) ? 1 : 0; break;
    case TExtra::IfLoopsBack: units = sim::Iram(s, s.R) != 0 ? 1 : 0; break;
    case TExtra::PerEntry: units = EntriesCompared(s); break;
    case TExtra::PerOperand: units = sim::Mem(s, s.PC + 1u); break;
    }
    return c.fixed + c.extra * units;
}
