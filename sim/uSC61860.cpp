#include "uSC61860.h"

#include "ArithOps.h"
#include "BlockOps.h"
#include "JumpOps.h"
#include "SimCore.h"
#include "TransferOps.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
TSC61860 TheMachine;
}

TSC61860* const Machine = &TheMachine;

void Reset(TSC61860& s) {
    std::memset(&s, 0, sizeof s);
    s.R = 0x5B;
    s.RamStart = 0xC000;
    s.RamEnd = 0xC7FF;
    s.VramStart = 0xF800;
    s.VramEnd = 0xF8BF;
}

std::uint8_t FetchByte(const TSC61860& s) { return s.Mem[s.PC]; }

std::uint8_t ReadByte(const TSC61860& s, std::uint16_t address) { return s.Mem[address]; }

void WriteByte(TSC61860& s, std::uint16_t address, std::uint8_t value) { sim::Store(s, address, value); }

namespace {

// One copy of the whole dispatch per rule set, each in a function of its own: the default Step is
// the trainer's copy itself, and the Step that takes a rule set adds one test and a jump.
template <TRuleSet R>
[[gnu::always_inline]] inline void Execute(TSC61860& s, std::uint16_t start) {
    using namespace sim;
    using IramCell::K;
    using IramCell::L;
    using IramCell::M;
    using IramCell::N;
    using IramCell::XL;
    using IramCell::YL;

    if (start != 0) s.PC = start;
    const std::uint8_t op = FetchByte(s);
    switch (op) {
    // Data transfer
    case 0x00: LoadImmediate(s, I); break;                   // LII
    case 0x01: LoadImmediate(s, J); break;                   // LIJ
    case 0x02: LoadImmediate(s, A); break;                   // LIA
    case 0x03: LoadImmediate(s, B); break;                   // LIB
    case 0x04: StepIndex<R>(s, XL, +1); break;               // IX
    case 0x05: StepIndex<R>(s, XL, -1); break;               // DX
    case 0x06: StepIndex<R>(s, YL, +1); break;               // IY
    case 0x07: StepIndex<R>(s, YL, -1); break;               // DY
    case 0x10: Lidp(s); break;                               // LIDP
    case 0x11: Lidl(s); break;                               // LIDL
    case 0x12: LoadPointer<R>(s, s.P); break;                // LIP
    case 0x13: LoadPointer<R>(s, s.Q); break;                // LIQ
    case 0x20: s.IRAM[A] = s.P; break;                       // LDP
    case 0x21: s.IRAM[A] = s.Q; break;                       // LDQ
    case 0x22: s.IRAM[A] = s.R; break;                       // LDR
    case 0x23: s.IRAM[A] = 0; break;                         // CLRA
    case 0x24: StepIndexLoad<R>(s, XL, +1); break;           // IXL
    case 0x25: StepIndexLoad<R>(s, XL, -1); break;           // DXL
    case 0x26: StepIndexStore<R>(s, YL, +1); break;          // IYS
    case 0x27: StepIndexStore<R>(s, YL, -1); break;          // DYS
    case 0x30: s.P = s.IRAM[A]; break;                       // STP
    case 0x31: s.Q = s.IRAM[A]; break;                       // STQ
    case 0x32: s.R = s.IRAM[A]; break;                       // STR
    case 0x50: Incp(s); break;                               // INCP
    case 0x51: Decp(s); break;                               // DECP
    case 0x52: Std(s); break;                                // STD
    case 0x53: Mvdm(s); break;                               // MVDM
    case 0x54: Mvmp(s); break;                               // MVMP
    case 0x55: Mvmd(s); break;                               // MVMD
    case 0x56: Ldpc(s); break;                               // LDPC
    case 0x57: Ldd(s); break;                                // LDD
    case 0x59: Ldm(s); break;                                // LDM
    case 0xDA: Exab(s); break;                               // EXAB
    case 0xDB: Exam(s); break;                               // EXAM

    // Arithmetic, logic, compare, decimal, shift, flags
    case 0x0C: Adn<R>(s); break;                             // ADN
    case 0x0D: Sbn<R>(s); break;                             // SBN
    case 0x0E: Adw<R>(s); break;                             // ADW
    case 0x0F: Sbw<R>(s); break;                             // SBW
    case 0x14: Adb<R>(s); break;                             // ADB
    case 0x15: Sbb<R>(s); break;                             // SBB
    case 0x1C: Srw<R>(s); break;                             // SRW
    case 0x1D: Slw<R>(s); break;                             // SLW
    case 0x40: IncDec<R>(s, I, +1); break;                   // INCI
    case 0x41: IncDec<R>(s, I, -1); break;                   // DECI
    case 0x42: IncDec<R>(s, A, +1); break;                   // INCA
    case 0x43: IncDec<R>(s, A, -1); break;                   // DECA
    case 0x44: AddToCell<R>(s, s.IRAM[A]); break;            // ADM
    case 0x45: AddToCell<R>(s, -s.IRAM[A]); break;           // SBM
    case 0x46: AndCell(s, s.IRAM[A]); break;                 // ANMA
    case 0x47: OrCell(s, s.IRAM[A]); break;                  // ORMA
    case 0x48: IncDec<R>(s, K, +1); break;                   // INCK
    case 0x49: IncDec<R>(s, K, -1); break;                   // DECK
    case 0x4A: IncDec<R>(s, M, +1); break;                   // INCM
    case 0x4B: IncDec<R>(s, M, -1); break;                   // DECM
    case 0x58: Swp(s); break;                                // SWP
    case 0x5A: Sl<R>(s); break;                              // SL
    case 0x60: AndCell(s, Operand(s)); break;                // ANIM
    case 0x61: OrCell(s, Operand(s)); break;                 // ORIM
    case 0x62: TestBits(s, Iram(s, s.P), Operand(s)); break; // TSIM
    case 0x63: Compare(s, Iram(s, s.P), Operand(s)); break;  // CPIM
    case 0x64: s.IRAM[A] = Logic(s, s.IRAM[A] & Operand(s)); break;  // ANIA
    case 0x65: s.IRAM[A] = Logic(s, s.IRAM[A] | Operand(s)); break;  // ORIA
    case 0x66: TestBits(s, s.IRAM[A], Operand(s)); break;    // TSIA
    case 0x67: Compare(s, s.IRAM[A], Operand(s)); break;     // CPIA
    case 0x70: AddToCell<R>(s, Operand(s)); break;           // ADIM
    case 0x71: AddToCell<R>(s, -Operand(s)); break;          // SBIM
    case 0x72:                                               // undefined, clears Z
    case 0x73:
    case 0x76:
    case 0x77: ClearZ<R>(s); break;
    case 0x74: AddToA<R>(s, Operand(s)); break;              // ADIA
    case 0x75: AddToA<R>(s, -Operand(s)); break;             // SBIA
    case 0xC0: IncDec<R>(s, J, +1); break;                   // INCJ
    case 0xC1: IncDec<R>(s, J, -1); break;                   // DECJ
    case 0xC2: IncDec<R>(s, B, +1); break;                   // INCB
    case 0xC3: IncDec<R>(s, B, -1); break;                   // DECB
    case 0xC4: AddToCell<R>(s, s.IRAM[A] + static_cast<int>(Carry(s))); break;     // ADCM
    case 0xC5: AddToCell<R>(s, -(s.IRAM[A] + static_cast<int>(Carry(s)))); break;  // SBCM
    case 0xC6: Tsma<R>(s); break;                            // TSMA
    case 0xC7: Compare(s, Iram(s, s.P), s.IRAM[A]); break;   // CPMA
    case 0xC8: IncDec<R>(s, L, +1); break;                   // INCL
    case 0xC9: IncDec<R>(s, L, -1); break;                   // DECL
    case 0xCA: IncDec<R>(s, N, +1); break;                   // INCN
    case 0xCB: IncDec<R>(s, N, -1); break;                   // DECN
    case 0xD0: SetFlags(s, 1); break;                        // SC
    case 0xD1: SetFlags(s, 0); break;                        // RC
    case 0xD2: Sr<R>(s); break;                              // SR
    case 0xD4: AndMem(s, Operand(s)); break;                 // ANID
    case 0xD5: OrMem(s, Operand(s)); break;                  // ORID
    case 0xD6: TestBits(s, s.Mem[s.DP], Operand(s)); break;  // TSID
    case 0xD7: Cpid<R>(s); break;                            // CPID

    // Jumps, calls, stack, table jumps
    case 0x28: JumpRelative(s, !ZeroSet(s), true); break;    // JRNZP
    case 0x29: JumpRelative(s, !ZeroSet(s), false); break;   // JRNZM
    case 0x2A: JumpRelative(s, !Carry(s), true); break;      // JRNCP
    case 0x2B: JumpRelative(s, !Carry(s), false); break;     // JRNCM
    case 0x2C: JumpRelative(s, true, true); break;           // JRP
    case 0x2D: JumpRelative(s, true, false); break;          // JRM
    case 0x2F: Loop<R>(s); break;                            // LOOP
    case 0x34: Push(s); break;                               // PUSH
    case 0x37: Rtn(s); break;                                // RTN
    case 0x38: JumpRelative(s, ZeroSet(s), true); break;     // JRZP
    case 0x39: JumpRelative(s, ZeroSet(s), false); break;    // JRZM
    case 0x3A: JumpRelative(s, Carry(s), true); break;       // JRCP
    case 0x3B: JumpRelative(s, Carry(s), false); break;      // JRCM
    case 0x5B: Pop(s); break;                                // POP
    case 0x69: Case2<R>(s); break;                           // CASE2
    case 0x78: Call(s); break;                               // CALL
    case 0x79: JumpAbsolute(s, true); break;                 // JP
    case 0x7A: Case1(s); break;                              // CASE1
    case 0x7C: JumpAbsolute(s, !ZeroSet(s)); break;          // JPNZ
    case 0x7D: JumpAbsolute(s, !Carry(s)); break;            // JPNC
    case 0x7E: JumpAbsolute(s, ZeroSet(s)); break;           // JPZ
    case 0x7F: JumpAbsolute(s, Carry(s)); break;             // JPC
    case 0xD8: Leave(s); break;                              // LEAVE

    // Block transfer, input and output, operand-skipping no-ops
    case 0x08: MoveBlock<R>(s, I); break;                    // MVW
    case 0x09: ExchangeBlock<R>(s, I); break;                // EXW
    case 0x0A: MoveBlock<R>(s, J); break;                    // MVB
    case 0x0B: ExchangeBlock<R>(s, J); break;                // EXB
    case 0x18: MoveFromMemory<R>(s, I); break;               // MVWD
    case 0x19: Exwd<R>(s); break;                            // EXWD
    case 0x1A: MoveFromMemory<R>(s, J); break;               // MVBD
    case 0x1B: Exbd<R>(s); break;                            // EXBD
    case 0x1E: Film<R>(s); break;                            // FILM
    case 0x1F: Fild(s); break;                               // FILD
    case 0x35: Rst<R>(s); break;                             // RST
    case 0x4C: Input<R>(s, s.PortA); break;                  // INA
    case 0x4E: SkipOperand(s); break;                        // WAIT
    case 0x5D: Output<R>(s, s.PortA, IramCell::IA); break;   // OUTA
    case 0x5F: Output<R>(s, s.PortF, IramCell::FO); break;   // OUTF
    case 0x6B: TestInputs<R>(s); break;                      // TEST
    case 0xCC: Input<R>(s, s.PortB); break;                  // INB
    case 0xDD: Output<R>(s, s.PortB, IramCell::IB); break;   // OUTB
    case 0xDF: Output<R>(s, s.PortC, IramCell::OC); break;   // OUTC

    case 0x4F: WaitTape<R>(s, 0); break;                     // CUP
    case 0x6F: WaitTape<R>(s, 1); break;                     // CDN

    // No effect: NOPW, NOPT, WRIT and the undefined opcodes
    case 0x16: case 0x17: case 0x2E: case 0x33: case 0x36: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
    case 0x4D: case 0x5C: case 0x5E: case 0x68: case 0x6A: case 0x6C: case 0x6D: case 0x6E:
    case 0x7B: case 0xCD: case 0xCE: case 0xCF: case 0xD3: case 0xD9: case 0xDC: case 0xDE:
        break;

    // The two opcode ranges: LP+00..LP+3F (0x80..0xBF) and CAL+00..CAL+1F (0xE0..0xFF).
    default:
        if (op >= 0xE0)
            CallShort(s, op);
        else
            LoadPShort(s, op);
        break;
    }
    s.PC = static_cast<std::uint16_t>(s.PC + 1);
}

}  // namespace

[[gnu::noinline]] void StepChip(TSC61860& s, std::uint16_t start) { Execute<TRuleSet::Chip>(s, start); }

[[gnu::noinline]] void Step(TSC61860& s, std::uint16_t start) { Execute<TRuleSet::Trainer>(s, start); }

void Step(TSC61860& s, std::uint16_t start, TRuleSet rules) {
    if (rules == TRuleSet::Chip)
        StepChip(s, start);
    else
        Step(s, start);
}

std::optional<TRuleSet> ParseRuleSet(std::string_view text) {
    const auto is = [text](std::string_view name) {
        return std::equal(text.begin(), text.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    };
    if (is("trainer")) return TRuleSet::Trainer;
    if (is("chip")) return TRuleSet::Chip;
    return std::nullopt;
}

std::string_view RuleSetName(TRuleSet rules) { return rules == TRuleSet::Chip ? "chip" : "trainer"; }
