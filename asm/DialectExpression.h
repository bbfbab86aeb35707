// The expression evaluator and symbol table that the community dialect readers share: numbers in the
// dialect's spelling, names looked up by the caller, and the result cut to the operand's width.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// pasm: decimal, 0x.. hexadecimal, 0b.. binary, 'c'; the functions LB() HB() NOT() ABS() SQR() SQRT()
// and the constants PI and E. YASM: decimal and $.. hexadecimal.
enum class TNumberStyle { Pasm, Yasm };

// The value of a name, or nothing when the name is not known (yet).
using TNameLookup = std::function<std::optional<double>(std::string_view name)>;

struct TEvaluation {
    double Value = 0;                  // unknown names count as 0
    std::vector<std::string> Unknown;  // the names the lookup did not know, in order
    std::string Error;                 // the formula cannot be read; Value is meaningless then
};

// Reads text whole. Precedence from low to high: + - | &, then * / % << >>, then ^, then unary - and ~;
// each level from left to right, as pasm's formula parser reads. width (8 or 16) is the width that ~
// and NOT() invert. Blanks anywhere are ignored.
TEvaluation EvaluateExpression(std::string_view text, TNumberStyle style, int width, const TNameLookup& lookup);

// A value cut to width bits, and whether it did not fit (neither as unsigned nor as negative number).
struct TCutValue {
    std::uint32_t Value = 0;
    bool TooWide = false;
};
TCutValue CutToWidth(double value, int width);

// Names compared without case, each with its value and where it was defined.
class TSymbolTable {
public:
    struct TEntry {
        std::int64_t Value = 0;
        std::string File;
        int Line = 0;
    };
    // False, and nothing changed, when the name is already defined.
    bool Add(std::string_view name, std::int64_t value, std::string file, int line);
    const TEntry* Find(std::string_view name) const;
    // Gives a defined name a new value.
    void Set(std::string_view name, std::int64_t value);
    std::size_t Size() const { return FMap.size(); }

private:
    std::unordered_map<std::string, TEntry> FMap;  // by upper-cased name
};
