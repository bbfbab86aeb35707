// Hexadecimal text as every box and cell of the program reads and writes it.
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
