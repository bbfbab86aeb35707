// Hexadecimal text helpers: every box and cell of the program reads and writes through them.
#include "FuzzCheck.h"
#include "EditCommit.h"
#include "HexText.h"
#include "uWorksheet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reference reading: hex digits only, at most eight of them once leading zeros are dropped.
std::int32_t ExpectedHex(std::string_view text, std::int32_t def)
{
    if (text.empty()) return def;
    for (char c : text)
        if (!IsHexDigit(c)) return def;
    std::size_t first = text.find_first_not_of('0');
    // All zeros is a valid 0 of any length; it has to return here, since substr with npos would
    // throw.
    if (first == std::string_view::npos) return 0;
    // Zeros in front do not count: "000000001F" reads as 31, while "123456789" has nine digits and
    // gives def.
    if (text.size() - first > 8) return def;
    // Eight digits fill all 32 bits, so the cast gives negative values for the upper half:
    // "FFFFFFFF" is -1.
    return static_cast<std::int32_t>(std::stoul(std::string(text.substr(first)), nullptr, 16));
}

void CheckHexToIntDef(std::string_view text, std::int32_t def)
{
    FUZZ_CHECK(HexToIntDef(text, def) == ExpectedHex(text, def));
}

void CheckTrim(std::string_view text)
{
    const std::string t = TrimText(text);
    FUZZ_CHECK(t.size() <= text.size());
    if (!t.empty()) {
        FUZZ_CHECK(!IsControlOrBlank(t.front()) && !IsControlOrBlank(t.back()));
        // The trimmed text starts with a character that is not blank, so its first occurrence must
        // lie right behind the leading blanks; if too much was cut, the loops below meet a
        // character that is not blank.
        const std::size_t at = text.find(t);
        FUZZ_CHECK(at != std::string_view::npos);
        // What was cut away is blanks and control characters only.
        for (std::size_t i = 0; i < at; ++i) FUZZ_CHECK(IsControlOrBlank(text[i]));
        for (std::size_t i = at + t.size(); i < text.size(); ++i) FUZZ_CHECK(IsControlOrBlank(text[i]));
    } else {
        for (char c : text) FUZZ_CHECK(IsControlOrBlank(c));
    }
    // Trimming a second time must change nothing.
    FUZZ_CHECK(TrimText(t) == t);
}

void CheckUpper(std::string_view text)
{
    const std::string u = UpperAscii(text);
    FUZZ_CHECK(u.size() == text.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        const char c = text[i];
        // Only a to z may change; bytes from 0x80 up pass through as they are.
        FUZZ_CHECK(u[i] == ((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c));
    }
}

void CheckIntToHex(std::uint32_t v, int digits)
{
    const std::string h = IntToHex(v, digits);
    // The width is a minimum and never cuts digits: 0x1F gives "001F" for 4 and "1F" for 1.
    FUZZ_CHECK(static_cast<int>(h.size()) >= digits && h.size() <= std::max<std::size_t>(8, digits));
    for (char c : h) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    FUZZ_CHECK(std::stoull(h, nullptr, 16) == v);
    // No more zeros than the width asks for.
    if (static_cast<int>(h.size()) > digits) FUZZ_CHECK(h.front() != '0' || h.size() == 1);
    // Values above 0x7FFFFFFF come back negative, hence the cast. Widths over 8 only add leading
    // zeros, which the reader must ignore.
    FUZZ_CHECK(HexToIntDef(h, -7) == static_cast<std::int32_t>(v));
    FUZZ_CHECK(HexToIntDef(IntToHex(v, 8), 0) == static_cast<std::int32_t>(v));
    FUZZ_CHECK(HexToIntDef(UpperAscii(h), 0) == HexToIntDef(h, 0));
}

// The edit-commit rule against its plain description: act on the second identical report in a row.
void CheckEditCommit(FuzzedDataProvider& in)
{
    TEditCommit commit;
    std::string previous{kNoEditValue};
    for (int i = 0; i < 16 && in.remaining_bytes() > 0; ++i) {
        // Random strings would seldom match, so half of the draws repeat the previous value on
        // purpose.
        const std::string value = in.ConsumeBool() ? previous : in.ConsumeRandomLengthString(8);
        const bool expected = value == previous;
        FUZZ_CHECK(commit.Ready(value) == expected);
        // Acting forgets the value, so a third identical report starts over: "12" three times is
        // expected to give no, yes, no.
        if (expected) {
            commit.Reset();
            previous = std::string(kNoEditValue);
        } else {
            previous = value;
        }
        FUZZ_CHECK(commit.LastEditValue == previous);
    }
}

// Export texts: every byte of a Latin-1 text survives its UTF-8 form, anything else shrinks or stays.
void CheckLatin1(std::string_view bytes)
{
    std::string utf8;
    for (unsigned char c : bytes) {
        // Two-byte UTF-8 form: 0xE9 becomes 0xC3 0xA9, from its top two bits and its low six.
        if (c < 0x80) utf8 += static_cast<char>(c);
        else utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    }
    FUZZ_CHECK(ToLatin1(utf8) == bytes);
    // Here the raw bytes are read as if they were UTF-8, which they need not be.
    FUZZ_CHECK(ToLatin1(bytes).size() <= bytes.size());
}

void CheckExportName(FuzzedDataProvider& in)
{
    const std::string pc = in.ConsumeRandomLengthString(16);
    // The clock gives calendar values only; the stamp is then always fourteen digits.
    std::tm t{};
    // tm_year counts from 1900; the range keeps the year at four digits.
    t.tm_year = in.ConsumeIntegralInRange<int>(1000 - 1900, 9999 - 1900);
    t.tm_mon = in.ConsumeIntegralInRange<int>(0, 11);
    t.tm_mday = in.ConsumeIntegralInRange<int>(1, 31);
    t.tm_hour = in.ConsumeIntegralInRange<int>(0, 23);
    t.tm_min = in.ConsumeIntegralInRange<int>(0, 59);
    // 60 is allowed for a leap second.
    t.tm_sec = in.ConsumeIntegralInRange<int>(0, 60);
    const std::string name = FormatExportName(pc, t);
    FUZZ_CHECK(name.rfind("PC" + pc + "_", 0) == 0);
    // The 21 characters are "PC" (2), "_" (1), the stamp (14) and ".IMG" (4). The positions are
    // computed from the length of pc, which may itself hold any bytes.
    FUZZ_CHECK(name.size() == pc.size() + 21 && name.compare(name.size() - 4, 4, ".IMG") == 0);
    for (std::size_t i = pc.size() + 3; i < name.size() - 4; ++i) FUZZ_CHECK(name[i] >= '0' && name[i] <= '9');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    CheckHexToIntDef(whole, -1);
    CheckTrim(whole);
    CheckUpper(whole);
    CheckLatin1(whole);

    // The same bytes are used again from the start, now split into values and short pieces.
    FuzzedDataProvider in(data, size);
    const std::int32_t def = in.ConsumeIntegral<std::int32_t>();
    const std::uint32_t v = in.ConsumeIntegral<std::uint32_t>();
    const int digits = in.ConsumeIntegralInRange<int>(0, 12);
    CheckIntToHex(v, digits);
    CheckExportName(in);
    // Each pass takes at least one byte, so the loop ends.
    while (in.remaining_bytes() > 0) {
        const std::string piece = in.ConsumeRandomLengthString(24);
        CheckHexToIntDef(piece, def);
        CheckHexToIntDef(TrimText(piece), def);
        CheckTrim(piece);
        if (in.ConsumeBool()) CheckEditCommit(in);
    }
    return 0;
}
