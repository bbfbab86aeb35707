/*
 * Converts between text and 32-bit values digit by digit, reporting bad input through def, and
 * trims and upper-cases by byte value, so that the bytes of multi-byte UTF-8 characters pass
 * through unchanged.
 */
#include "HexText.h"

#include <algorithm>

std::int32_t HexToIntDef(std::string_view text, std::int32_t def)
{
    // Leading zeros do not count towards the eight digits.
    std::size_t i = 0;
    while (i + 1 < text.size() && text[i] == '0') ++i;
    // The loop stops before the last character, so "0000" leaves "0" and reads as 0, while empty
    // text stays empty and gives def.
    const std::string_view digits = text.substr(i);
    if (digits.empty() || digits.size() > 8) return def;
    std::uint32_t value = 0;
    for (const char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return def;
        value = value << 4 | d;
    }
    return static_cast<std::int32_t>(value);
}

std::string_view TrimView(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

std::string TrimText(std::string_view text) { return std::string(TrimView(text)); }

std::string IntToHex(std::uint32_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // 32 bits need at most eight digits, stored lowest first, and 0 still stores one. 0x1A3 with
    // digits 4 stores 3, A, 1 and comes out as "01A3".
    char buf[8];
    int n = 0;
    do {
        buf[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string out;
    out.reserve(std::max(n, digits));
    for (int i = n; i < digits; ++i) out.push_back('0');
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}
