#include "uCycles.h"

#include "InstructionTable.h"
#include "SimCore.h"

#include <array>

namespace {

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
        fixed[op] = InstructionTable[op].Extra == TCycleExtra::None ? InstructionTable[op].Cycles : 0;
    return fixed;
}();

// The figures are the chip's and apply under either rule set: a condition, a counter or a count
// register is read from the same state under both.
std::uint32_t cycles_detail::Counted(const TSC61860& s) {
    const std::uint8_t op = s.Mem[s.PC];
    const TInstructionInfo& c = InstructionTable[op];
    std::uint32_t units = 0;
    switch (c.Extra) {
    case TCycleExtra::None: break;
    case TCycleExtra::PerI: units = s.IRAM[IramCell::I]; break;
    case TCycleExtra::PerJ: units = s.IRAM[IramCell::J]; break;
    case TCycleExtra::IfTaken: units = RelativeJumpTaken(s, op) ? 1 : 0; break;
    case TCycleExtra::IfLoopsBack: units = sim::Iram(s, s.R) != 0 ? 1 : 0; break;
    case TCycleExtra::PerEntry: units = EntriesCompared(s); break;
    case TCycleExtra::PerOperand: units = sim::Mem(s, s.PC + 1u); break;
    }
    return c.Cycles + c.ExtraCycles * units;
}
