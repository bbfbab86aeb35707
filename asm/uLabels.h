// Operands beyond two-digit bytes: names of lines (labels) that stand for their address, and the
// number spellings of printed listings (&12, 0x12, 12H, $12). The worksheet reads an operand this way
// only where its plain reading gives "??", so every operand that assembles plainly stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// How an OP code text names its instruction: a table row (by its mnemonic or an alternative one), or
// "LP" and "CAL", whose parameter the operand gives and the opcode carries.
enum class TOpForm { Table, LP, CAL };
struct TInstructionName {
    int Index = -1;  // the table row; for LP and CAL the first opcode of the range
    TOpForm Form = TOpForm::Table;
};
// op upper-cased and trimmed. The table's own mnemonics come first, so no other name shadows one.
std::optional<TInstructionName> FindInstructionName(std::string_view op);

// "&C1", "0xC1", "0C1H" and "$C1": one to eight hexadecimal digits. An H-suffixed number starts with a
// decimal digit, so that "ABH" stays a name.
std::optional<std::uint32_t> ReadSpelledNumber(std::string_view piece);
// A name an operand can use: an ASCII letter or '_' first, then letters, digits and '_'.
bool IsLabelName(std::string_view piece);
// The name a Label cell gives its line: trimmed, a trailing ':' dropped.
std::string_view LabelName(std::string_view cell);

// The labels of a worksheet by name, ASCII letters compared without case. The names are views into the
// lines' Label cells and live as long as those texts stay unchanged.
class TLabelMap {
public:
    struct TEntry {
        std::uint16_t Address = 0;
        int Line = 0;
        bool Twice = false;
    };
    void Clear() { FMap.clear(); }
    // The first line of a name stays; a second one marks the name as defined twice and gives false.
    bool Add(std::string_view name, std::uint16_t address, int line);
    const TEntry* Find(std::string_view name) const;

private:
    struct THash {
        std::size_t operator()(std::string_view s) const;
    };
    struct TEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_map<std::string_view, TEntry, THash, TEqual> FMap;
};

// A line assembled from an operand that the plain reading cannot read.
struct TSpelledLine {
    std::int64_t Opcode = -1;  // the line's RowOpcode; -1 when it names no instruction
    bool UsesLabels = false;   // its bytes follow the labels' addresses
    std::string Operand;       // normalised bytes, or the operand as typed when it uses labels; empty when resolving
    std::string MCode;         // with "??" for every byte that is not known
    std::string Problem;       // why the line does not assemble, when it does not
};

// Nothing when the operand is not written this way, so that the plain reading stands. Without labels,
// every name gives "??" bytes and no problem; with them, address is the line's own.
std::optional<TSpelledLine> AssembleSpelled(TInstructionName name, std::string_view operand, int caseCount,
                                            const TLabelMap* labels, std::uint16_t address);

// The case count under which a CASE2 operand written with labels or listing spellings reads whole,
// as AssembleSpelled reads it; -1 for none.
int SpelledCaseCount(std::string_view operand);
