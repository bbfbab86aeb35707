#include "uLabels.h"

#include "InstructionTable.h"
#include "HexText.h"
#include "uSC61860Const.h"

#include <algorithm>
#include <vector>

namespace {

// Base opcodes; LP adds six bits of its operand and CAL the high five bits of its target.
constexpr int kOpLP = 0x80, kOpCAL = 0xE0;

// Folds ASCII letters only, so the result does not depend on a locale.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (Fold(c) >= 'A' && Fold(c) <= 'F'); }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::optional<std::uint32_t> HexDigits(std::string_view digits)
{
    // Length and digits are checked first because HexToIntDef answers bad text with its default,
    // and 0 is also a valid value. Eight digits from 80000000 up come back negative, and the cast
    // restores them.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (const char c : digits)
        if (!IsHexDigit(c)) return std::nullopt;
    return static_cast<std::uint32_t>(HexToIntDef(digits, 0));
}

bool IsOpcode(int op) { return op >= 0 && op < 0x100; }
// The range test comes before the cast, which would cut an index of 0x100 down to 0 and test the
// wrong opcode. IsBackward has no such test and is to be asked only after IsRelative.
bool IsRelative(int op) { return IsOpcode(op) && IsRelativeJump(static_cast<std::uint8_t>(op)); }
bool IsBackward(int op) { return InstructionTable[static_cast<std::uint8_t>(op)].Kind == TOpKind::JumpBackward; }
bool IsAbsolute(int op) { return IsOpcode(op) && HasAddressOperand(static_cast<std::uint8_t>(op)); }

std::string Hex(std::uint32_t v) { return "0x" + IntToHex(v, 2); }

// One blank-separated piece of an operand, read as a plain number, a spelled one or a name.
struct TPiece {
    enum TKind { Plain, Spelled, Name, Other } Kind = Other;
    std::uint32_t Value = 0;
    std::string_view Text;
};

TPiece ReadPiece(std::string_view text)
{
    TPiece p;
    p.Text = text;
    // The order decides what a piece is: BEEF consists of hexadecimal digits and is read as a
    // number, although it would also pass as a label name.
    const std::int32_t v = HexToIntDef(text, -1);
    if (v != -1) {
        p.Kind = TPiece::Plain;
        p.Value = static_cast<std::uint32_t>(v);
    } else if (const std::optional<std::uint32_t> n = ReadSpelledNumber(text)) {
        p.Kind = TPiece::Spelled;
        p.Value = *n;
    } else if (IsLabelName(text)) {
        p.Kind = TPiece::Name;
    }
    return p;
}

// Reads the pieces of one operand into the instruction's bytes; a name stays a reference until the
// labels give its value.
class TOperandReader {
public:
    // The pieces keep views into operand, so its text must outlive the reader. The address is that
    // of the line's first byte.
    TOperandReader(std::string_view operand, const TLabelMap* labels, std::uint16_t address)
        : FLabels(labels), FAddress(address)
    {
        FPieces.reserve(4);
        Bytes.reserve(4);
        std::size_t i = 0;
        while (i < operand.size()) {
            while (i < operand.size() && IsBlank(operand[i])) ++i;
            const std::size_t start = i;
            while (i < operand.size() && !IsBlank(operand[i])) ++i;
            if (i > start) FPieces.push_back(ReadPiece(operand.substr(start, i - start)));
        }
    }

    // True when a piece is spelled or a name; plain pieces alone do not need this reader for a
    // table mnemonic.
    bool Special() const
    {
        for (const TPiece& p : FPieces)
            if (p.Kind == TPiece::Spelled || p.Kind == TPiece::Name) return true;
        return false;
    }
    std::size_t Remaining() const { return FPieces.size() - FNext; }
    // Where the reading stands, so that a reading can be tried and taken back.
    struct TMark {
        std::size_t Next, ByteCount;
        std::string Problem;
        bool UsesLabels;
    };
    // CalPage is not saved, so a reading with CalTarget cannot be taken back. SpelledCaseCount,
    // which uses the marks, calls only Byte and Word.
    TMark Mark() const { return {FNext, Bytes.size(), Problem, UsesLabels}; }
    void Restore(const TMark& m)
    {
        FNext = m.Next;
        Bytes.resize(m.ByteCount);
        Problem = m.Problem;
        UsesLabels = m.UsesLabels;
    }
    bool Done() const { return FNext == FPieces.size(); }

    std::vector<int> Bytes;  // -1: not known
    // Holds the first problem met. A reading can return true and still leave one here: false means
    // the pieces have the wrong shape, a problem means the shape is right but a value is not
    // usable.
    std::string Problem;
    bool UsesLabels = false;
    int CalPage = -1;  // CAL: the target's high five bits once known

    // One byte: a plain piece gives its low eight bits, as the plain reading does.
    bool Byte()
    {
        const TPiece* p = Take();
        if (!p || (p->Kind != TPiece::Plain && p->Kind != TPiece::Spelled)) return false;
        if (p->Kind == TPiece::Spelled && p->Value > 0xFF) {
            // The -1 holds the byte's place, so the bytes after it keep their positions.
            Fail("out of range: " + Hex(p->Value));
            Bytes.push_back(-1);
        } else {
            Bytes.push_back(static_cast<int>(p->Value & 0xFF));
        }
        return true;
    }
    // Two bytes, high first: a name or a spelled number in one piece, or two byte pieces.
    bool Word(bool names)
    {
        if (Done()) return false;
        const TPiece& p = FPieces[FNext];
        // A plain piece counts as one byte however many digits it has, so a word needs two of
        // them: 12 34. If the second is missing, the first has been consumed already, and the
        // caller must give up or restore a mark.
        if (p.Kind == TPiece::Plain) return Byte() && Byte();
        if (p.Kind == TPiece::Spelled) {
            ++FNext;
            if (p.Value > 0xFFFF) {
                Fail("out of range: " + Hex(p.Value));
                Bytes.insert(Bytes.end(), {-1, -1});
            } else {
                PushWord(p.Value);
            }
            return true;
        }
        // Names are refused where the two bytes are not an address.
        if (p.Kind != TPiece::Name || !names) return false;
        ++FNext;
        UsesLabels = true;
        const std::optional<std::uint16_t> target = Target(p.Text);
        if (target) PushWord(*target);
        else Bytes.insert(Bytes.end(), {-1, -1});
        return true;
    }
    // A relative offset: a byte as typed, or the distance to a name's line from the byte after the opcode.
    bool Relative(bool backward)
    {
        if (Done()) return false;
        const TPiece& p = FPieces[FNext];
        if (p.Kind != TPiece::Name) return Byte();
        ++FNext;
        UsesLabels = true;
        const std::optional<std::uint16_t> target = Target(p.Text);
        int offset = -1;
        if (target) {
            // Both distances are taken modulo 64 KB, so exactly one can be short unless the target
            // is close to the wrap or equal to from. At 0x1000 with target 0x1010, from is 0x1001
            // and ahead is 0x0F; a backward jump sees 0xFFF1 instead and reports "wrong direction:
            // 0x0F ahead".
            const std::uint32_t from = (FAddress + 1u) & 0xFFFF;
            const std::uint32_t ahead = (*target - from) & 0xFFFF, back = (from - *target) & 0xFFFF;
            const std::uint32_t way = backward ? back : ahead, other = backward ? ahead : back;
            if (way <= 0xFF) offset = static_cast<int>(way);
            else if (other < way) Fail("wrong direction: " + Hex(other) + (backward ? " ahead" : " back"));
            else Fail("out of range: " + Hex(way));
        }
        Bytes.push_back(offset);
        return true;
    }
    // The internal RAM address of LP, below 0x40.
    bool LPAddress()
    {
        const TPiece* p = Take();
        if (!p || (p->Kind != TPiece::Plain && p->Kind != TPiece::Spelled)) return false;
        if (p->Value >= 0x40) Fail("out of range: " + Hex(p->Value));
        // The mask keeps the value within LP's six bits even after a range problem, so it cannot
        // spill into the rest of the opcode.
        Bytes.push_back(static_cast<int>(p->Value & 0x3F));
        return true;
    }
    // The 13-bit target of CAL: one piece (a name or a number), or its high and low byte.
    bool CalTarget()
    {
        std::uint32_t value = 0;
        // Indexes Bytes from 0, so this must be the first reading of the operand. 12 34 is joined
        // to 0x1234 and then split again: CalPage gets 0x12 and Bytes keeps only 0x34.
        if (Remaining() == 2) {
            if (!Byte() || !Byte()) return false;
            const bool known = Bytes[0] >= 0 && Bytes[1] >= 0;
            value = known ? static_cast<std::uint32_t>(Bytes[0] << 8 | Bytes[1]) : 0;
            Bytes.clear();
            if (!known) {
                Bytes.push_back(-1);
                return true;
            }
        } else {
            const TPiece* p = Take();
            if (!p || p->Kind == TPiece::Other) return false;
            if (p->Kind == TPiece::Name) {
                UsesLabels = true;
                const std::optional<std::uint16_t> target = Target(p->Text);
                if (!target) {
                    Bytes.push_back(-1);
                    return true;
                }
                value = *target;
            } else {
                value = p->Value;
            }
        }
        if (value > 0x1FFF) {
            Fail("out of range: " + Hex(value));
            Bytes.push_back(-1);
            return true;
        }
        CalPage = static_cast<int>(value >> 8);
        Bytes.push_back(static_cast<int>(value & 0xFF));
        return true;
    }

private:
    // Gives nullptr at the end of the operand. The pointer stays valid because FPieces does not
    // change after construction.
    const TPiece* Take() { return Done() ? nullptr : &FPieces[FNext++]; }
    void PushWord(std::uint32_t v) { Bytes.insert(Bytes.end(), {static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF)}); }
    void Fail(std::string problem)
    {
        // Later problems do not replace the first.
        if (Problem.empty()) Problem = std::move(problem);
    }
    // Without labels a name has no value yet and no problem either.
    std::optional<std::uint16_t> Target(std::string_view name)
    {
        if (!FLabels) return std::nullopt;
        const TLabelMap::TEntry* e = FLabels->Find(name);
        if (!e) Fail("unknown label: " + std::string(name));
        else if (e->Twice) Fail("label defined twice: " + std::string(name));
        else return e->Address;
        return std::nullopt;
    }

    std::vector<TPiece> FPieces;
    std::size_t FNext = 0;
    const TLabelMap* FLabels;
    std::uint16_t FAddress;
};

std::string ByteText(int b) { return b < 0 ? std::string("??") : IntToHex(static_cast<std::uint32_t>(b), 2); }

std::string JoinBytes(const std::vector<int>& bytes)
{
    std::string s;
    s.reserve(bytes.size() * 3);
    for (const int b : bytes) {
        if (!s.empty()) s.push_back(' ');
        s += ByteText(b);
    }
    return s;
}

}  // namespace

std::optional<TInstructionName> FindInstructionName(std::string_view op)
{
    // Table names come first, then LP and CAL, and alternative mnemonics last, so an alternative
    // cannot hide a name of the table. LP and CAL are compared as written and must be in upper
    // case.
    const int i = FindOpcode(op);
    if (i >= 0) return TInstructionName{i, TOpForm::Table};
    if (op == "LP") return TInstructionName{kOpLP, TOpForm::LP};
    if (op == "CAL") return TInstructionName{kOpCAL, TOpForm::CAL};
    const int alt = FindAltMnemonic(op);
    if (alt >= 0) return TInstructionName{alt, TOpForm::Table};
    return std::nullopt;
}

std::optional<std::uint32_t> ReadSpelledNumber(std::string_view piece)
{
    if (piece.size() >= 2 && (piece[0] == '&' || piece[0] == '$')) return HexDigits(piece.substr(1));
    if (piece.size() >= 3 && piece[0] == '0' && Fold(piece[1]) == 'X') return HexDigits(piece.substr(2));
    // The leading digit keeps names apart from numbers: BACH remains a name, while 0BACH is 0xBAC.
    if (piece.size() >= 2 && Fold(piece.back()) == 'H' && piece[0] >= '0' && piece[0] <= '9')
        return HexDigits(piece.substr(0, piece.size() - 1));
    return std::nullopt;
}

// Does not turn away text that is also a hexadecimal number; ReadPiece tries the numbers first.
bool IsLabelName(std::string_view piece)
{
    if (piece.empty()) return false;
    const auto letter = [](char c) { return (Fold(c) >= 'A' && Fold(c) <= 'Z') || c == '_'; };
    if (!letter(piece[0])) return false;
    for (const char c : piece)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

std::string_view LabelName(std::string_view cell)
{
    std::string_view name = TrimView(cell);
    // Drops one colon and the blanks around it, so "LOOP : " gives LOOP.
    if (name.ends_with(':')) name = TrimView(name.substr(0, name.size() - 1));
    return name;
}

std::size_t TLabelMap::THash::operator()(std::string_view s) const
{
    std::size_t h = 14695981039346656037ull;
    // Characters are folded as in TEqual, because names that compare equal must also hash equal; a
    // change to one must be made in the other.
    for (const char c : s) h = (h ^ static_cast<unsigned char>(Fold(c))) * 1099511628211ull;
    return h;
}

bool TLabelMap::TEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

bool TLabelMap::Add(std::string_view name, std::uint16_t address, int line)
{
    // A second definition leaves the first address and line in place and only sets Twice, which
    // Target turns into a problem.
    const auto [it, added] = FMap.try_emplace(name, TEntry{address, line, false});
    if (!added) it->second.Twice = true;
    return added;
}

const TLabelMap::TEntry* TLabelMap::Find(std::string_view name) const
{
    const auto it = FMap.find(name);
    return it == FMap.end() ? nullptr : &it->second;
}

std::optional<TSpelledLine> AssembleSpelled(TInstructionName name, std::string_view operand, int caseCount,
                                            const TLabelMap* labels, std::uint16_t address)
{
    TOperandReader r(operand, labels, address);
    // LP and CAL go on even with plain pieces, because their operand is packed into the opcode.
    if (name.Form == TOpForm::Table && !r.Special()) return std::nullopt;
    const int op = name.Index;
    bool read = true;
    if (name.Form == TOpForm::LP) {
        read = r.LPAddress();
    } else if (name.Form == TOpForm::CAL) {
        read = r.CalTarget();
    } else if (IsRelative(op)) {
        read = r.Relative(IsBackward(op));
    } else if (IsAbsolute(op)) {
        read = r.Word(true);
    } else if (op == kOpCASE2) {
        // With a caseCount of 2 this reads two entries of a byte and an address, then the last
        // address: 2 * 3 + 2 = 8 bytes.
        for (int k = 0; k < caseCount && read; ++k) read = r.Byte() && r.Word(true);
        read = read && r.Word(true);
    } else if (OpcodeTable[op].OperandBytes == 2) {
        read = r.Word(false);
    } else {
        for (int k = 0; k < OpcodeTable[op].OperandBytes && read; ++k) read = r.Byte();
    }
    // Leftover pieces count as a wrong shape too.
    if (!read || !r.Done()) return std::nullopt;

    TSpelledLine line;
    line.UsesLabels = r.UsesLabels;
    line.Problem = r.Problem;
    // A problem of the numbers alone leaves a line that takes no room, as any other "??" line; a table
    // mnemonic keeps the plain reading's "??" bytes then.
    if (!r.UsesLabels && !r.Problem.empty()) {
        if (name.Form == TOpForm::Table) return std::nullopt;
        line.Operand = std::string(TrimView(operand));
        line.MCode = "??";
        return line;
    }
    if (name.Form == TOpForm::LP) {
        // LP takes no names, so a range problem has already returned above and Bytes[0] is a valid
        // address here: 0x0C gives 0x8C.
        line.Opcode = kOpLP | r.Bytes[0];
        line.Operand = ByteText(r.Bytes[0]);
        line.MCode = IntToHex(static_cast<std::uint32_t>(line.Opcode), 2);
        return line;
    }
    if (name.Form == TOpForm::CAL) {
        // The opcode carries the target's high five bits, so it is not known before the target.
        line.Opcode = kOpCAL | std::max(r.CalPage, 0);
        const std::string low = ByteText(r.Bytes[0]);
        line.MCode = (r.CalPage < 0 ? std::string("??") : IntToHex(static_cast<std::uint32_t>(line.Opcode), 2)) + " " + low;
        // A number is rewritten as two bytes: 0x1234 gives the operand 12 34 and the machine code
        // F2 34, since 0xE0 | 0x12 is 0xF2.
        line.Operand = r.UsesLabels ? std::string(TrimView(operand)) : ByteText(r.CalPage) + " " + low;
        return line;
    }
    line.Opcode = op;
    const std::string bytes = JoinBytes(r.Bytes);
    // Resolving a label operand leaves its text alone.
    if (!labels) line.Operand = r.UsesLabels ? std::string(TrimView(operand)) : bytes;
    // Rows from kOpDB on are data directives, which have no opcode byte of their own.
    line.MCode = op < kOpDB ? IntToHex(static_cast<std::uint32_t>(op), 2) + " " + bytes : bytes;
    return line;
}

int SpelledCaseCount(std::string_view operand)
{
    // Read without labels, so a name counts as a valid address whether or not it is defined.
    TOperandReader r(operand, nullptr, 0);
    if (!r.Special()) return -1;
    // The entries read the same under every count, so each count only adds a try of the last address.
    for (int k = 0; k <= 0xFF; ++k) {
        // Each turn first tries the rest as the last address, then takes that back and reads one
        // more entry. For 1 L1 2 L2 L3 the try fails with no entry and with one, and after two
        // entries L3 fits, so the count is 2. Number problems without names reject the count, as
        // AssembleSpelled would reject the line.
        const TOperandReader::TMark mark = r.Mark();
        if (r.Word(true) && r.Done() && (r.UsesLabels || r.Problem.empty())) return k;
        r.Restore(mark);
        if (!(r.Byte() && r.Word(true))) return -1;
    }
    return -1;
}
