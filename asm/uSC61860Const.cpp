#include "uSC61860Const.h"

#include "InstructionTable.h"

#include <unordered_map>

namespace {

// The worksheet's names of the opcodes; what each one is (operands, kind, cycles) is the
// simulator's instruction table.
constexpr std::array<std::string_view, 256> kMnemonics{{
    // 0x
    "LII", "LIJ", "LIA", "LIB",
    "IX", "DX", "IY", "DY",
    "MVW", "EXW", "MVB", "EXB",
    "ADN", "SBN", "ADW", "SBW",
    // 1x
    "LIDP", "LIDL", "LIP", "LIQ",
    "ADB", "SBB", "@@@@", "@@@@",
    "MVWD", "EXWD", "MVBD", "EXBD",
    "SRW", "SLW", "FILM", "FILD",
    // 2x
    "LDP", "LDQ", "LDR", "CLRA",
    "IXL", "DXL", "IYS", "DYS",
    "JRNZP", "JRNZM", "JRNCP", "JRNCM",
    "JRP", "JRM", "@@@@", "LOOP",
    // 3x
    "STP", "STQ", "STR", "@@@@",
    "PUSH", "RST", "@@@@", "RTN",
    "JRZP", "JRZM", "JRCP", "JRCM",
    "@@@@", "@@@@", "@@@@", "@@@@",
    // 4x
    "INCI", "DECI", "INCA", "DECA",
    "ADM", "SBM", "ANMA", "ORMA",
    "INCK", "DECK", "INCM", "DECM",
    "INA", "NOPW", "WAIT", "CUP",
    // 5x
    "INCP", "DECP", "STD", "MVDM",
    "MVMP", "MVMD", "LDPC", "LDD",
    "SWP", "LDM", "SL", "POP",
    "@@@@", "OUTA", "@@@@", "OUTF",
    // 6x
    "ANIM", "ORIM", "TSIM", "CPIM",
    "ANIA", "ORIA", "TSIA", "CPIA",
    "@@@@", "CASE2", "@@@@", "TEST",
    "@@@@", "@@@@", "@@@@", "CDN",
    // 7x
    "ADIM", "SBIM", "@@@@", "@@@@",
    "ADIA", "SBIA", "@@@@", "@@@@",
    "CALL", "JP", "CASE1", "@@@@",
    "JPNZ", "JPNC", "JPZ", "JPC",
    // 8x: LP+ carries the internal RAM address in the opcode
    "LP+00", "LP+01", "LP+02", "LP+03",
    "LP+04", "LP+05", "LP+06", "LP+07",
    "LP+08", "LP+09", "LP+0A", "LP+0B",
    "LP+0C", "LP+0D", "LP+0E", "LP+0F",
    // 9x: LP+ carries the internal RAM address in the opcode
    "LP+10", "LP+11", "LP+12", "LP+13",
    "LP+14", "LP+15", "LP+16", "LP+17",
    "LP+18", "LP+19", "LP+1A", "LP+1B",
    "LP+1C", "LP+1D", "LP+1E", "LP+1F",
    // Ax: LP+ carries the internal RAM address in the opcode
    "LP+20", "LP+21", "LP+22", "LP+23",
    "LP+24", "LP+25", "LP+26", "LP+27",
    "LP+28", "LP+29", "LP+2A", "LP+2B",
    "LP+2C", "LP+2D", "LP+2E", "LP+2F",
    // Bx: LP+ carries the internal RAM address in the opcode
    "LP+30", "LP+31", "LP+32", "LP+33",
    "LP+34", "LP+35", "LP+36", "LP+37",
    "LP+38", "LP+39", "LP+3A", "LP+3B",
    "LP+3C", "LP+3D", "LP+3E", "LP+3F",
    // Cx
    "INCJ", "DECJ", "INCB", "DECB",
    "ADCM", "SBCM", "TSMA", "CPMA",
    "INCL", "DECL", "INCN", "DECN",
    "INB", "@@@@", "NOPT", "@@@@",
    // Dx
    "SC", "RC", "SR", "WRIT",
    "ANID", "ORID", "TSID", "CPID",
    "LEAVE", "@@@@", "EXAB", "EXAM",
    "@@@@", "OUTB", "@@@@", "OUTC",
    // Ex: CAL+ carries the high five bits of the target in the opcode
    "CAL+00", "CAL+01", "CAL+02", "CAL+03",
    "CAL+04", "CAL+05", "CAL+06", "CAL+07",
    "CAL+08", "CAL+09", "CAL+0A", "CAL+0B",
    "CAL+0C", "CAL+0D", "CAL+0E", "CAL+0F",
    // Fx: CAL+ carries the high five bits of the target in the opcode
    "CAL+10", "CAL+11", "CAL+12", "CAL+13",
    "CAL+14", "CAL+15", "CAL+16", "CAL+17",
    "CAL+18", "CAL+19", "CAL+1A", "CAL+1B",
    "CAL+1C", "CAL+1D", "CAL+1E", "CAL+1F",
}};

// Data lines: no opcode byte, only the data bytes.
constexpr std::array<std::int32_t, 4> kDataBytes{1, 2, 4, 8};
constexpr std::array<std::string_view, 4> kDataMnemonics{".DB", ".DB2", ".DB4", ".DB8"};

}  // namespace

constexpr std::array<TOpcodeInfo, kOpcodeCount> OpcodeTable = [] {
    std::array<TOpcodeInfo, kOpcodeCount> t{};
    for (std::size_t op = 0; op < 256; ++op) {
        const bool defined = InstructionTable[op].Kind != TOpKind::Undefined;
        t[op] = {defined ? kMnemonics[op] : kUndefinedMnemonic, defined ? InstructionTable[op].OperandBytes : 0,
                 defined ? 1 : 0};
    }
    for (std::size_t k = 0; k < kDataBytes.size(); ++k) t[kOpDB + k] = {kDataMnemonics[k], kDataBytes[k], 1};
    return t;
}();

// The alternative names of the AS macro assembler's SC61860 table (code61860.c); its LP and CAL with the
// parameter in the operand are read by the worksheet's operand reader.
constexpr std::array<TAltMnemonic, 5> AltMnemonics{{
    {"PTC", 0x7A}, {"DTC", 0x69}, {"MVWP", 0x35}, {"IPXL", 0x4F}, {"IPXH", 0x6F},
}};

int FindAltMnemonic(std::string_view mnemonic)
{
    for (const TAltMnemonic& alt : AltMnemonics)
        if (alt.Mnemonic == mnemonic) return alt.Index;
    return -1;
}

int FindOpcode(std::string_view mnemonic)
{
    // Every committed line looks its OP code up, so the table is indexed once; the first row of a
    // mnemonic wins, as a scan from the top would find it.
    static const std::unordered_map<std::string_view, int> index = [] {
        std::unordered_map<std::string_view, int> m;
        m.reserve(kOpcodeCount);
        for (int i = 0; i < kOpcodeCount; ++i)
            if (OpcodeTable[i].Mnemonic != kUndefinedMnemonic) m.try_emplace(OpcodeTable[i].Mnemonic, i);
        return m;
    }();
    const auto it = index.find(mnemonic);
    return it == index.end() ? -1 : it->second;
}

std::vector<std::string> ListedMnemonics()
{
    std::vector<std::string> list;
    list.reserve(kOpcodeCount);
    for (const TOpcodeInfo& info : OpcodeTable)
        if (info.Listed == 1) list.emplace_back(info.Mnemonic);
    return list;
}
