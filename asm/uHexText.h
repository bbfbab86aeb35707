// Hexadecimal text as every box and cell of the program reads and writes it, and the edit-commit
// rule that the three grids of the main window share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads one to eight hexadecimal digits (nothing else, not even blanks) as a 32-bit signed value,
// so "FFFFFFFF" reads as -1; any other text gives def.
std::int32_t HexToIntDef(std::string_view text, std::int32_t def);

// Removes leading and trailing blanks and control characters (everything up to U+0020).
std::string TrimText(std::string_view text);
std::string_view TrimView(std::string_view text);

// Upper-case hexadecimal, padded with zeros to at least digits.
std::string IntToHex(std::uint32_t value, int digits);

// Upper-cases ASCII letters only.
std::string UpperAscii(std::string_view text);

// A grid reports its editor's text on every change and once more when the editor closes; the grid's
// handler acts only when the same text arrives twice in a row.
inline constexpr std::string_view kNoEditValue = "-dmy-";

struct TEditCommit {
    std::string LastEditValue{kNoEditValue};

    // True when value repeats the previous report and the handler should act (and then Reset);
    // otherwise remembers value.
    bool Ready(const std::string& value)
    {
        if (value != LastEditValue) {
            LastEditValue = value;
            return false;
        }
        return true;
    }
    void Reset() { LastEditValue = std::string(kNoEditValue); }
};
