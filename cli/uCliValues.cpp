/*
 * Turns the text values of command-line options into plain values, and machine state back into
 * text for dumps and traces. Each parser checks its whole input and gives an empty optional on
 * failure; those that take an error string also put the message there and leave it untouched on
 * success. Addresses and register values share one path, where a hex notation is stripped first
 * and the remaining digits are then read strictly. The formatters only read the machine, and the
 * trace line is built in two halves, FormatTraceInstruction before the instruction runs and
 * FormatRegisters after it.
 */
#include "uCliValues.h"

#include "HexText.h"
#include "InstructionTable.h"
#include "LcdPicture.h"
#include "uRegisters.h"
#include "uSC61860Const.h"

#include <algorithm>
#include <charconv>

namespace {

// Removes one notation at most, so "&10H" becomes "10H" and then fails on the H. The size checks
// leave at least one character: a lone "$" or "0x" passes unchanged and fails as a digit.
std::string_view StripHexNotation(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return text.substr(2);
    if (text.size() > 1 && (text[0] == '&' || text[0] == '$')) return text.substr(1);
    if (text.size() > 1 && (text.back() == 'H' || text.back() == 'h')) return text.substr(0, text.size() - 1);
    return text;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// One to digits hexadecimal digits, nothing else.
std::optional<std::uint32_t> ParseHexDigits(std::string_view text, std::size_t digits)
{
    // Leading zeros count towards the length, so "0C200" is refused where four digits are allowed.
    if (text.empty() || text.size() > digits) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (!IsHexDigit(c)) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "C2" gives C, then C2.
        value = value << 4 | static_cast<std::uint32_t>(HexToIntDef(std::string_view(&c, 1), 0));
    }
    return value;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return UpperAscii(a) == UpperAscii(b); }

}  // namespace

// "C200", "0xC200", "&C200", "$C200" and "C200H" all give the same address. Four digits at most
// means the cast loses nothing.
std::optional<std::uint16_t> ParseAddressArg(std::string_view text)
{
    const auto v = ParseHexDigits(StripHexNotation(text), 4);
    if (!v) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
}

std::optional<std::uint64_t> ParseCountArg(std::string_view text)
{
    std::uint64_t value = 0;
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Decimal only, and the number must fill the text: "10k" stops before the end, and a value
    // beyond 64 bits sets ec. Both are refused.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The result carries the field's index in RegisterFields, not its name; RunRunCommand hands that
// index to CommitRegister.
std::optional<TRegisterAssignment> ParseRegisterAssignment(std::string_view text, std::string& error)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        error = "expected REG=HEX, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::string_view name = text.substr(0, eq);
    const std::string_view value = text.substr(eq + 1);
    for (std::size_t i = 0; i < RegisterFields.size(); ++i) {
        const TRegisterField& field = RegisterFields[i];
        if (!EqualNoCase(field.Name, name)) continue;
        const auto v = ParseHexDigits(StripHexNotation(value), static_cast<std::size_t>(field.Digits));
        // A one-digit field takes just 0 or 1, so "F" is refused although it is a valid digit. For
        // wider fields the limit is all digits F: 2 digits give (1 << 8) - 1 = FF. Digits must
        // stay below 8, or the shift would be as wide as the type.
        const std::uint32_t limit = field.Digits == 1 ? 1u : (1u << (4 * field.Digits)) - 1u;
        if (!v || *v > limit) {
            error = "register " + std::string(field.Name) + " takes a hexadecimal value up to " +
                    IntToHex(limit, field.Digits) + ", got '" + std::string(value) + "'";
            return std::nullopt;
        }
        return TRegisterAssignment{i, *v};
    }
    error = "unknown register '" + std::string(name) + "'";
    return std::nullopt;
}

// "C200=0102 03,A" gives the bytes 01 02 03 0A at C200. The address may carry a hex notation, but
// the bytes may not: "0x12" fails at its x.
std::optional<TPoke> ParsePoke(std::string_view text, std::string& error)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        error = "expected ADDR=BYTES, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    const auto address = ParseAddressArg(text.substr(0, eq));
    if (!address) {
        error = "the address '" + std::string(text.substr(0, eq)) + "' in '" + std::string(text) +
                "' is not a hexadecimal address of up to four digits";
        return std::nullopt;
    }
    // Groups split by blanks or commas; a group is one digit or pairs of digits.
    TPoke poke{*address, {}};
    const std::string_view bytes = text.substr(eq + 1);
    bool ok = true;
    for (std::size_t pos = 0; ok && pos < bytes.size();) {
        // The min turns "no separator found" into the end of the text. Two separators in a row
        // give an empty group, which adds no byte.
        const std::size_t end = std::min(bytes.find_first_of(" ,", pos), bytes.size());
        const std::string_view group = bytes.substr(pos, end - pos);
        pos = end + 1;
        // An odd group such as "123" could mean 12 3 or 1 23, so it is refused; a single digit has
        // one reading.
        if (group.size() > 1 && group.size() % 2 != 0) ok = false;
        for (std::size_t k = 0; ok && k < group.size(); k += 2) {
            const auto v = ParseHexDigits(group.substr(k, 2), 2);
            if (v) poke.Bytes.push_back(static_cast<std::uint8_t>(*v));
            else ok = false;
        }
    }
    // Catches "C200=" and a list of separators alone, where no group failed but there is nothing
    // to write.
    if (!ok || poke.Bytes.empty()) {
        error = "bytes must be pairs of hexadecimal digits, got '" + std::string(bytes) + "'";
        return std::nullopt;
    }
    return poke;
}

std::optional<TDumpRequest> ParseDumpRequest(std::string_view text, std::string& error)
{
    if (EqualNoCase(text, "regs")) return TDumpRegisters{};
    if (EqualNoCase(text, "iram")) return TDumpInternalRAM{};
    if (EqualNoCase(text, "lcd")) return TDumpLcd{};
    if (text.size() > 4 && EqualNoCase(text.substr(0, 4), "mem:")) {
        const std::string_view range = text.substr(4);
        const std::size_t dash = range.find('-');
        if (dash != std::string_view::npos) {
            const auto start = ParseAddressArg(range.substr(0, dash));
            const auto end = ParseAddressArg(range.substr(dash + 1));
            // A reversed range gets its own message; an unreadable address falls through to the
            // general one. Equal ends are valid and dump one byte.
            if (start && end && *start > *end) {
                error = "mem:START-END: the start " + IntToHex(*start, 4) + " lies above the end " + IntToHex(*end, 4) +
                        ", got '" + std::string(text) + "'";
                return std::nullopt;
            }
            if (start && end) return TDumpMemory{*start, *end};
        }
    }
    error = "expected regs, iram, mem:START-END or lcd, got '" + std::string(text) + "'";
    return std::nullopt;
}

// Ends the line that FormatTraceInstruction leaves open, so the newline here also closes each
// trace line.
std::string FormatRegisters(const TSC61860& s)
{
    std::string line;
    for (const TRegisterField& field : RegisterFields) {
        if (!line.empty()) line += ' ';
        line.append(field.Name).append("=").append(IntToHex(field.Read(s), field.Digits));
    }
    return line + '\n';
}

std::string FormatInternalRAM(const TSC61860& s)
{
    std::string text;
    for (std::size_t row = 0; row < s.IRAM.size(); row += 16) {
        text += IntToHex(static_cast<std::uint32_t>(row), 2) + ":";
        // Reads whole rows of 16, so the size of IRAM must be a multiple of 16.
        for (std::size_t k = 0; k < 16; ++k) text.append(" ").append(IntToHex(s.IRAM[row + k], 2));
        text += '\n';
    }
    return text;
}

std::string FormatMemory(const TSC61860& s, std::uint16_t start, std::uint16_t end)
{
    std::string text;
    // Both ends are included: C200-C20F gives F + 1 = 16. The 1 is added after the 16-bit cast, so
    // 0000-FFFF gives 10000 hex rather than 0; for the same reason k is wider than an address. A
    // start above the end would wrap through FFFF, but ParseDumpRequest refuses such a range.
    const std::uint32_t count = static_cast<std::uint16_t>(end - start) + 1u;
    for (std::uint32_t k = 0; k < count; ++k) {
        const auto address = static_cast<std::uint16_t>(start + k);
        if (k % 16 == 0) {
            // The break comes before every row but the first, and the return adds the last one, so
            // a full final row leaves no blank line.
            if (k != 0) text += '\n';
            text += IntToHex(address, 4) + ":";
        }
        text.append(" ").append(IntToHex(ReadByte(s, address), 2));
    }
    return text + '\n';
}

std::string FormatDump(const TSC61860& s, const TDumpRequest& request, const TMachineModel& model)
{
    if (std::holds_alternative<TDumpLcd>(request)) return FormatLcdText(DrawLcd(model, s.Mem, s.PortC));
    if (std::holds_alternative<TDumpRegisters>(request)) return FormatRegisters(s);
    if (std::holds_alternative<TDumpInternalRAM>(request)) return FormatInternalRAM(s);
    const auto& mem = std::get<TDumpMemory>(request);
    return FormatMemory(s, mem.Start, mem.End);
}

// Must be called before the instruction executes, while PC still points at its opcode. The text
// has no newline, because the registers follow on the same line.
std::string FormatTraceInstruction(const TSC61860& s)
{
    const std::uint8_t opcode = s.Mem[s.PC];
    const TOpcodeInfo& info = OpcodeTable[opcode];
    // CASE2's table belongs to the instruction but is data; the opcode alone stands for it.
    const int operands = opcode == kOpCASE2 ? 0 : InstructionTable[opcode].OperandBytes;
    std::string bytes = IntToHex(opcode, 2);
    std::string operand;
    for (int k = 1; k <= operands; ++k) {
        // The cast wraps the address: with PC at FFFF the first operand byte comes from 0000.
        const std::string byte = IntToHex(s.Mem[static_cast<std::uint16_t>(s.PC + k)], 2);
        bytes.append(" ").append(byte);
        operand.append(k == 1 ? "" : " ").append(byte);
    }
    std::string mnemonic = info.Mnemonic == kUndefinedMnemonic ? std::string(".DB ").append(IntToHex(opcode, 2))
                                                               : std::string(info.Mnemonic);
    if (!operand.empty()) mnemonic.append(" ").append(operand);
    std::string line = IntToHex(s.PC, 4) + "  " + bytes;
    // The mnemonic starts at column 16 and the registers at column 34. Taking the size plus one
    // keeps at least one blank when the text is too long: four instruction bytes make 6 + 11 = 17
    // characters, so the mnemonic moves to column 18.
    line.resize(std::max<std::size_t>(line.size() + 1, 16), ' ');
    line += mnemonic;
    line.resize(std::max<std::size_t>(line.size() + 1, 34), ' ');
    return line;
}
