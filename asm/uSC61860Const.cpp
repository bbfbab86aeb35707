#include "uSC61860Const.h"

#include <unordered_map>

constexpr std::array<TOpcodeInfo, kOpcodeCount> OpcodeTable{{
    // 0x
    {"LII", 1, 1}, {"LIJ", 1, 1}, {"LIA", 1, 1}, {"LIB", 1, 1},
    {"IX", 0, 1}, {"DX", 0, 1}, {"IY", 0, 1}, {"DY", 0, 1},
    {"MVW", 0, 1}, {"EXW", 0, 1}, {"MVB", 0, 1}, {"EXB", 0, 1},
    {"ADN", 0, 1}, {"SBN", 0, 1}, {"ADW", 0, 1}, {"SBW", 0, 1},
    // 1x
    {"LIDP", 2, 1}, {"LIDL", 1, 1}, {"LIP", 1, 1}, {"LIQ", 1, 1},
    {"ADB", 0, 1}, {"SBB", 0, 1}, {"@@@@", 0, 0}, {"@@@@", 0, 0},
    {"MVWD", 0, 1}, {"EXWD", 0, 1}, {"MVBD", 0, 1}, {"EXBD", 0, 1},
    {"SRW", 0, 1}, {"SLW", 0, 1}, {"FILM", 0, 1}, {"FILD", 0, 1},
    // 2x
    {"LDP", 0, 1}, {"LDQ", 0, 1}, {"LDR", 0, 1}, {"CLRA", 0, 1},
    {"IXL", 0, 1}, {"DXL", 0, 1}, {"IYS", 0, 1}, {"DYS", 0, 1},
    {"JRNZP", 1, 1}, {"JRNZM", 1, 1}, {"JRNCP", 1, 1}, {"JRNCM", 1, 1},
    {"JRP", 1, 1}, {"JRM", 1, 1}, {"@@@@", 0, 0}, {"LOOP", 1, 1},
    // 3x
    {"STP", 0, 1}, {"STQ", 0, 1}, {"STR", 0, 1}, {"@@@@", 0, 0},
    {"PUSH", 0, 1}, {"RST", 0, 1}, {"@@@@", 0, 0}, {"RTN", 0, 1},
    {"JRZP", 1, 1}, {"JRZM", 1, 1}, {"JRCP", 1, 1}, {"JRCM", 1, 1},
    {"@@@@", 0, 0}, {"@@@@", 0, 0}, {"@@@@", 0, 0}, {"@@@@", 0, 0},
    // 4x
    {"INCI", 0, 1}, {"DECI", 0, 1}, {"INCA", 0, 1}, {"DECA", 0, 1},
    {"ADM", 0, 1}, {"SBM", 0, 1}, {"ANMA", 0, 1}, {"ORMA", 0, 1},
    {"INCK", 0, 1}, {"DECK", 0, 1}, {"INCM", 0, 1}, {"DECM", 0, 1},
    {"INA", 0, 1}, {"NOPW", 0, 1}, {"WAIT", 1, 1}, {"CUP", 0, 1},
    // 5x
    {"INCP", 0, 1}, {"DECP", 0, 1}, {"STD", 0, 1}, {"MVDM", 0, 1},
    {"MVMP", 0, 1}, {"MVMD", 0, 1}, {"LDPC", 0, 1}, {"LDD", 0, 1},
    {"SWP", 0, 1}, {"LDM", 0, 1}, {"SL", 0, 1}, {"POP", 0, 1},
    {"@@@@", 0, 0}, {"OUTA", 0, 1}, {"@@@@", 0, 0}, {"OUTF", 0, 1},
    // 6x
    {"ANIM", 1, 1}, {"ORIM", 1, 1}, {"TSIM", 1, 1}, {"CPIM", 1, 1},
    {"ANIA", 1, 1}, {"ORIA", 1, 1}, {"TSIA", 1, 1}, {"CPIA", 1, 1},
    {"@@@@", 0, 0}, {"CASE2", 8, 1}, {"@@@@", 0, 0}, {"TEST", 1, 1},
    {"@@@@", 0, 0}, {"@@@@", 0, 0}, {"@@@@", 0, 0}, {"CDN", 0, 1},
    // 7x
    {"ADIM", 1, 1}, {"SBIM", 1, 1}, {"@@@@", 0, 0}, {"@@@@", 0, 0},
    {"ADIA", 1, 1}, {"SBIA", 1, 1}, {"@@@@", 0, 0}, {"@@@@", 0, 0},
    {"CALL", 2, 1}, {"JP", 2, 1}, {"CASE1", 3, 1}, {"@@@@", 0, 0},
    {"JPNZ", 2, 1}, {"JPNC", 2, 1}, {"JPZ", 2, 1}, {"JPC", 2, 1},
    // 8x: LP+ carries the internal RAM address in the opcode
    {"LP+00", 0, 1}, {"LP+01", 0, 1}, {"LP+02", 0, 1}, {"LP+03", 0, 1},
    {"LP+04", 0, 1}, {"LP+05", 0, 1}, {"LP+06", 0, 1}, {"LP+07", 0, 1},
    {"LP+08", 0, 1}, {"LP+09", 0, 1}, {"LP+0A", 0, 1}, {"LP+0B", 0, 1},
    {"LP+0C", 0, 1}, {"LP+0D", 0, 1}, {"LP+0E", 0, 1}, {"LP+0F", 0, 1},
    // 9x: LP+ carries the internal RAM address in the opcode
    {"LP+10", 0, 1}, {"LP+11", 0, 1}, {"LP+12", 0, 1}, {"LP+13", 0, 1},
    {"LP+14", 0, 1}, {"LP+15", 0, 1}, {"LP+16", 0, 1}, {"LP+17", 0, 1},
    {"LP+18", 0, 1}, {"LP+19", 0, 1}, {"LP+1A", 0, 1}, {"LP+1B", 0, 1},
    {"LP+1C", 0, 1}, {"LP+1D", 0, 1}, {"LP+1E", 0, 1}, {"LP+1F", 0, 1},
    // Ax: LP+ carries the internal RAM address in the opcode
    {"LP+20", 0, 1}, {"LP+21", 0, 1}, {"LP+22", 0, 1}, {"LP+23", 0, 1},
    {"LP+24", 0, 1}, {"LP+25", 0, 1}, {"LP+26", 0, 1}, {"LP+27", 0, 1},
    {"LP+28", 0, 1}, {"LP+29", 0, 1}, {"LP+2A", 0, 1}, {"LP+2B", 0, 1},
    {"LP+2C", 0, 1}, {"LP+2D", 0, 1}, {"LP+2E", 0, 1}, {"LP+2F", 0, 1},
    // Bx: LP+ carries the internal RAM address in the opcode
    {"LP+30", 0, 1}, {"LP+31", 0, 1}, {"LP+32", 0, 1}, {"LP+33", 0, 1},
    {"LP+34", 0, 1}, {"LP+35", 0, 1}, {"LP+36", 0, 1}, {"LP+37", 0, 1},
    {"LP+38", 0, 1}, {"LP+39", 0, 1}, {"LP+3A", 0, 1}, {"LP+3B", 0, 1},
    {"LP+3C", 0, 1}, {"LP+3D", 0, 1}, {"LP+3E", 0, 1}, {"LP+3F", 0, 1},
    // Cx
    {"INCJ", 0, 1}, {"DECJ", 0, 1}, {"INCB", 0, 1}, {"DECB", 0, 1},
    {"ADCM", 0, 1}, {"SBCM", 0, 1}, {"TSMA", 0, 1}, {"CPMA", 0, 1},
    {"INCL", 0, 1}, {"DECL", 0, 1}, {"INCN", 0, 1}, {"DECN", 0, 1},
    {"INB", 0, 1}, {"@@@@", 0, 0}, {"NOPT", 0, 1}, {"@@@@", 0, 0},
    // Dx
    {"SC", 0, 1}, {"RC", 0, 1}, {"SR", 0, 1}, {"WRIT", 0, 1},
    {"ANID", 1, 1}, {"ORID", 1, 1}, {"TSID", 1, 1}, {"CPID", 1, 1},
    {"LEAVE", 0, 1}, {"@@@@", 0, 0}, {"EXAB", 0, 1}, {"EXAM", 0, 1},
    {"@@@@", 0, 0}, {"OUTB", 0, 1}, {"@@@@", 0, 0}, {"OUTC", 0, 1},
    // Ex: CAL+ carries the high five bits of the target in the opcode
    {"CAL+00", 1, 1}, {"CAL+01", 1, 1}, {"CAL+02", 1, 1}, {"CAL+03", 1, 1},
    {"CAL+04", 1, 1}, {"CAL+05", 1, 1}, {"CAL+06", 1, 1}, {"CAL+07", 1, 1},
    {"CAL+08", 1, 1}, {"CAL+09", 1, 1}, {"CAL+0A", 1, 1}, {"CAL+0B", 1, 1},
    {"CAL+0C", 1, 1}, {"CAL+0D", 1, 1}, {"CAL+0E", 1, 1}, {"CAL+0F", 1, 1},
    // Fx: CAL+ carries the high five bits of the target in the opcode
    {"CAL+10", 1, 1}, {"CAL+11", 1, 1}, {"CAL+12", 1, 1}, {"CAL+13", 1, 1},
    {"CAL+14", 1, 1}, {"CAL+15", 1, 1}, {"CAL+16", 1, 1}, {"CAL+17", 1, 1},
    {"CAL+18", 1, 1}, {"CAL+19", 1, 1}, {"CAL+1A", 1, 1}, {"CAL+1B", 1, 1},
    {"CAL+1C", 1, 1}, {"CAL+1D", 1, 1}, {"CAL+1E", 1, 1}, {"CAL+1F", 1, 1},
    // Data lines: no opcode byte, only the data bytes
    {".DB", 1, 1}, {".DB2", 2, 1}, {".DB4", 4, 1}, {".DB8", 8, 1},
}};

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
