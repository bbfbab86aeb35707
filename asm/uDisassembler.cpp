/*
 * Cuts memory into instruction and data pieces and writes them as worksheet lines, for both the
 * plain form and the listing. Decode makes one sweep from the first byte; Lines then turns its
 * pieces into text. For a listing, two runs over the pieces come first, one marking where
 * instructions start and one marking which of those starts are targets. Text is made only after
 * that, so a jump can name a label further down. Nothing is kept between calls.
 */
#include "uDisassembler.h"

#include "InstructionTable.h"
#include "HexText.h"
#include "uSC61860Const.h"

#include <optional>

namespace {

std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += IntToHex(b, 2);
    }
    return out;
}

// Data lines, the widest first: .DB8, .DB4, .DB2, .DB.
void AppendData(std::vector<TSourceLine>& lines, std::span<const std::uint8_t> data)
{
    while (!data.empty()) {
        // Relies on the data rows standing next to each other in the table with rising widths from
        // one byte up, so stepping down always finds a row that fits. Eleven bytes become lines of
        // 8, 2 and 1.
        int row = kOpDB + 3;
        while (static_cast<std::size_t>(OpcodeTable[row].OperandBytes) > data.size()) --row;
        const auto n = static_cast<std::size_t>(OpcodeTable[row].OperandBytes);
        lines.push_back({{}, std::string(OpcodeTable[row].Mnemonic), HexBytes(data.first(n)), {}});
        data = data.subspan(n);
    }
}

// Relative offsets count from the operand byte; CAL+ carries the high five bits of its target.
std::string TargetOf(int opcode, std::uint16_t at, std::span<const std::uint8_t> operand)
{
    const std::optional<std::uint16_t> target = JumpTarget(static_cast<std::uint8_t>(opcode), at, operand);
    // An absolute address can already be read in the operand, so it needs no description.
    if (!target || HasAddressOperand(static_cast<std::uint8_t>(opcode))) return {};
    return "to " + IntToHex(*target, 4);
}

}  // namespace

namespace {

// One line of the disassembly: an instruction, or data bytes (Opcode -1).
struct TPiece {
    std::size_t At = 0, Length = 0;
    int Opcode = -1;
};

std::vector<TPiece> Decode(std::span<const std::uint8_t> bytes, std::size_t codeEnd)
{
    std::vector<TPiece> pieces;
    pieces.reserve(bytes.size() / 2 + 1);
    // dataStart is the first byte not yet in a piece. Bytes from there up to the next instruction
    // are put out together as one data piece.
    std::size_t dataStart = 0, i = 0;
    int caseCount = 2;  // CASE2's table length comes from the CASE1 line above it
    const auto data = [&](std::size_t end) {
        if (end > dataStart) pieces.push_back({dataStart, end - dataStart, -1});
    };
    while (i < codeEnd) {
        const int op = bytes[i];
        const TOpcodeInfo& info = OpcodeTable[op];
        if (info.Mnemonic == kUndefinedMnemonic) {
            // The byte is only passed over; it joins the data run that began at dataStart.
            ++i;
            continue;
        }
        // CASE2 holds three bytes per entry, a value and an address, and a final address of two.
        // With a count of 2 the length is 1 + 3 * 2 + 2 = 9.
        const std::size_t length = 1 + static_cast<std::size_t>(op == kOpCASE2 ? 3 * caseCount + 2 : info.OperandBytes);
        // Measured against all bytes, not codeEnd, so the last instruction may take its operand
        // from the zeros at the end. One that does not fit ends the sweep, and the rest becomes
        // data.
        if (length > bytes.size() - i) break;
        data(i);
        if (op == kOpCASE1) caseCount = bytes[i + 1];
        pieces.push_back({i, length, op});
        i += length;
        dataStart = i;
    }
    data(bytes.size());
    return pieces;
}

std::vector<TSourceLine> Lines(std::span<const std::uint8_t> bytes, std::uint16_t address, bool listing)
{
    // For a listing, codeEnd moves back over the zeros at the end; Decode starts no instruction
    // from there on.
    std::size_t codeEnd = bytes.size();
    if (listing)
        while (codeEnd > 0 && bytes[codeEnd - 1] == 0) --codeEnd;
    // A lone 00 at the end stays with the instruction before it, as LIA 00 does.
    if (bytes.size() - codeEnd < 2) codeEnd = bytes.size();
    const std::vector<TPiece> pieces = Decode(bytes, codeEnd);

    // Labels for the targets that start a line.
    std::vector<bool> starts(listing ? bytes.size() : 0, false), labelled(starts.size(), false);
    // The subtraction wraps at 16 bits: with address $8000 a target of $7FFF gives $FFFF, which
    // the size test in targetOf then turns away unless the block is that long.
    const auto offsetOf = [&](std::uint16_t target) { return static_cast<std::uint16_t>(target - address); };
    const auto targetOf = [&](const TPiece& p) -> std::optional<std::uint16_t> {
        if (p.Opcode < 0) return std::nullopt;
        const std::optional<std::uint16_t> t = JumpTarget(static_cast<std::uint8_t>(p.Opcode),
                                                          static_cast<std::uint16_t>(address + p.At),
                                                          bytes.subspan(p.At + 1, p.Length - 1));
        if (!t || offsetOf(*t) >= starts.size() || !starts[offsetOf(*t)]) return std::nullopt;
        return t;
    };
    if (listing) {
        // All starts must be marked before the first target is tested, or jumps to later lines
        // would get no label.
        for (const TPiece& p : pieces)
            if (p.Opcode >= 0) starts[p.At] = true;
        for (const TPiece& p : pieces)
            if (const std::optional<std::uint16_t> t = targetOf(p)) labelled[offsetOf(*t)] = true;
    }
    const auto labelName = [](std::uint16_t at) { return "L_" + IntToHex(at, 4); };

    std::vector<TSourceLine> lines;
    lines.reserve(pieces.size() + 1);
    for (const TPiece& p : pieces) {
        if (p.Opcode < 0) {
            AppendData(lines, bytes.subspan(p.At, p.Length));
            continue;
        }
        const auto at = static_cast<std::uint16_t>(address + p.At);
        const std::span<const std::uint8_t> operand = bytes.subspan(p.At + 1, p.Length - 1);
        TSourceLine line{{}, std::string(OpcodeTable[p.Opcode].Mnemonic), HexBytes(operand),
                         TargetOf(p.Opcode, at, operand)};
        if (listing && labelled[p.At]) line.Label = labelName(at);
        if (const std::optional<std::uint16_t> t = listing ? targetOf(p) : std::nullopt) {
            // CAL names its target in the operand; the opcode follows from it.
            if (IsCall(static_cast<std::uint8_t>(p.Opcode)) && p.Length == 2) line.OpCode = "CAL";
            line.Operand = labelName(*t);
            // The label already spells the address, so the "to hhhh" text would only repeat it.
            line.Description.clear();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::vector<TSourceLine> Disassemble(std::span<const std::uint8_t> bytes, std::uint16_t address)
{
    return Lines(bytes, address, false);
}

std::vector<TSourceLine> DisassembleListing(std::span<const std::uint8_t> bytes, std::uint16_t address)
{
    return Lines(bytes, address, true);
}
