/*
 * Assembles YASM source in two passes and hands bytes, lines and label addresses to
 * RenderAssembly, which completes the program. The first pass splits each line, places labels and
 * fixes the size of each statement; the second evaluates operands and writes bytes at the offsets
 * the first pass left. FLines and FStatements run in parallel, one entry per source line, and FCur
 * indexes both, which is how an error finds its line. EQU texts stay unevaluated until a name is
 * looked up. A failure in either pass throws TAbort, and Run turns that into the program's Error.
 */
#include "YasmReader.h"

#include "DialectExpression.h"
#include "HexText.h"
#include "uSC61860Const.h"

#include <unordered_map>

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }
bool IsWordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentifier(std::string_view s)
{
    // A leading digit rules a name out, so an operand such as 10 is never mistaken for a label.
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (const char c : s)
        if (!IsWordChar(c)) return false;
    return true;
}

std::string_view Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// The word and rest are trimmed views into the caller's text, so that text must outlive them.
// Blank input gives an empty word and an empty rest.
std::string_view FirstWord(std::string_view s, std::string_view& rest)
{
    s = Trim(s);
    std::size_t i = 0;
    while (i < s.size() && !IsBlankChar(s[i])) ++i;
    rest = Trim(s.substr(i));
    return s.substr(0, i);
}

// Base opcodes whose low bits hold the parameter: six bits for LP, five for CAL.
constexpr int kOpLP = 0x80, kOpCAL = 0xE0;

// YASM's mnemonics: the worksheet's, with RA for CLRA and DATA for 0x35; LP and CAL take their
// parameter as operand.
const std::unordered_map<std::string, int>& YasmOpcodes()
{
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        for (int op = 0; op < 0x100; ++op) {
            // These ranges are the LP and CAL opcodes with their parameter built in. Both
            // mnemonics are entered once below with the base opcode, and SecondPass adds the
            // parameter.
            if ((op >= 0x80 && op < 0xC0) || op >= 0xE0) continue;
            // emplace keeps an existing entry, so a mnemonic that two opcodes share assembles to
            // the lower one.
            if (OpcodeTable[op].Mnemonic != kUndefinedMnemonic) t.emplace(OpcodeTable[op].Mnemonic, op);
        }
        t.emplace("RA", 0x23);
        t.emplace("DATA", 0x35);
        t.emplace("LP", kOpLP);
        t.emplace("CAL", kOpCAL);
        return t;
    }();
    return table;
}

bool IsAbsolute(int op) { return op == 0x10 || op == 0x78 || op == 0x79 || (op >= 0x7C && op <= 0x7F); }
// Among these opcodes the odd ones jump backward; SecondPass takes the direction from bit 0.
bool IsRelative(int op) { return (op >= 0x28 && op <= 0x2D) || op == 0x2F || (op >= 0x38 && op <= 0x3B); }

// Bytes an instruction takes; 0 for the CASE instructions, whose tables YASM sources do not write.
int InstructionLength(int op)
{
    // LP holds its operand inside the opcode; CAL holds the high five bits there and needs one
    // more byte for the low eight.
    if (op == kOpLP) return 1;
    if (op == kOpCAL) return 2;
    if (op == kOpCASE1 || op == kOpCASE2) return 0;
    return 1 + OpcodeTable[op].OperandBytes;
}

// Splits at commas outside quotes.
std::vector<std::string_view> SplitList(std::string_view s)
{
    std::vector<std::string_view> items;
    bool quoted = false;
    std::size_t from = 0;
    // Runs one step past the last character so that the final item is pushed too: 1,"a,b",2 gives
    // three items. An empty list gives one empty item, not none.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) quoted = !quoted;
        if (i == s.size() || (s[i] == ',' && !quoted)) {
            items.push_back(Trim(s.substr(from, i - from)));
            from = i + 1;
        }
    }
    return items;
}

// Expects an upper-cased word. EQU is left out because it follows a name instead of opening a
// statement.
bool IsStatement(const std::string& word)
{
    return word == "ORG" || word == "DB" || word == "DW" || word == "END" || YasmOpcodes().count(word) > 0;
}

// Carries nothing itself: Abort stores the message in FError before it throws.
struct TAbort {};

struct TStatement {
    std::string Op;       // upper-cased mnemonic or directive
    std::string Operand;  // as written
    // Stays -1 for lines without an instruction, such as directives, EQU and label-only lines.
    int Opcode = -1;
};

// An object serves a single Run: the passes build on the members, and Run moves the image and
// lines out at the end.
class TYasm {
public:
    explicit TYasm(const TReadTextFile& read) : FRead(read) {}

    TDialectProgram Run(const std::string& file)
    {
        TDialectProgram program;
        try {
            const std::optional<std::string> text = FRead ? FRead(file) : std::nullopt;
            if (!text) {
                program.Error = TDialectMessage{file, 0, "cannot read the file"};
                return program;
            }
            FirstPass(file, *text);
            SecondPass();
        } catch (const TAbort&) {
            program.Error = FError;
            return program;
        }
        TAssembly a;
        a.Org = FOrg;
        a.Image = std::move(FImage);
        a.Lines = std::move(FLines);
        // EQU names give nullopt here because they live in FSymbols. The lambda reads FLabels
        // through this, so it must not be called after the object is gone.
        a.LabelAddress = [this](std::string_view name) -> std::optional<std::uint16_t> {
            const TSymbolTable::TEntry* e = FLabels.Find(name);
            if (!e) return std::nullopt;
            return static_cast<std::uint16_t>(e->Value);
        };
        RenderAssembly(a, program);
        return program;
    }

private:
    // Labels take their addresses and every line its size.
    void FirstPass(const std::string& file, std::string_view text)
    {
        const std::vector<std::string_view> lines = SplitLines(text);
        std::uint32_t address = 0;
        bool code = false;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            // Both vectors grow before anything can fail, so Abort finds the current line through
            // FCur and the indexes stay in step. l remains valid for the whole turn because FLines
            // grows nowhere else.
            FLines.push_back({});
            FStatements.emplace_back();
            FCur = FLines.size() - 1;
            TAssembledLine& l = FLines.back();
            l.File = file;
            l.Line = static_cast<int>(n + 1);
            l.Source = std::string(lines[n]);
            std::string_view t = lines[n];
            // A semicolon inside quotes is text, not a comment. Without a comment cut stays at the
            // end and Comment comes out empty.
            bool quoted = false;
            std::size_t cut = t.size();
            for (std::size_t i = 0; i < t.size(); ++i) {
                if (t[i] == '"' || t[i] == '\'') quoted = !quoted;
                if (!quoted && t[i] == ';') {
                    cut = i;
                    break;
                }
            }
            l.Comment = std::string(Trim(t.substr(cut)));
            std::string_view body = t.substr(0, cut);
            std::string_view rest;
            std::string label;
            // A label starts in column 1; elsewhere a word ending in ':' is one too.
            // A mnemonic or directive in column 1 stays one unless EQU follows it.
            std::string_view after;
            const std::string_view first = FirstWord(body, rest);
            // "DATA EQU 5" in column 1 defines the name DATA, while "DATA 5" is the instruction;
            // "END:" is a label because of its colon.
            const bool statement = !first.ends_with(':') && IsStatement(UpperAscii(first)) &&
                                   UpperAscii(FirstWord(rest, after)) != "EQU";
            if (!body.empty() && !IsBlankChar(body[0]) && !Trim(body).empty() && !statement) {
                std::string_view word = first;
                if (word.ends_with(':')) word.remove_suffix(1);
                label = std::string(word);
                body = rest;
            } else {
                std::string_view word = FirstWord(body, rest);
                // The length test keeps a lone ':' from becoming a label with an empty name.
                if (word.size() > 1 && word.ends_with(':')) {
                    label = std::string(word.substr(0, word.size() - 1));
                    body = rest;
                }
            }
            std::string_view operand;
            const std::string op = UpperAscii(FirstWord(body, operand));
            l.Statement = std::string(Trim(body));
            if (op == "EQU") {
                if (label.empty()) Abort("EQU without a name");
                if (!IsIdentifier(label)) Abort("'" + label + "' is not a name");
                // A name may be neither a label nor an EQU name already. The operand is stored as
                // text because it may use labels further down, and FCur is stored so that a later
                // error points at this line.
                if (FLabels.Find(label) || !FSymbols.try_emplace(UpperAscii(label), TEquate{std::string(operand), FCur, std::nullopt}).second)
                    Abort("'" + label + "' defined twice");
                // The name stays in the Description with its value; it is no worksheet label.
                l.Statement = label + " " + l.Statement;
                continue;
            }
            if (!label.empty()) {
                if (!IsIdentifier(label)) Abort("'" + label + "' is not a label name");
                if (FSymbols.count(UpperAscii(label)) || !FLabels.Add(label, address, file, l.Line))
                    Abort("'" + label + "' defined twice");
                l.Label = label;
            }
            // Offsets into the image, not addresses: after ORG $B000 a label line at $B003 gets 3.
            l.Start = l.End = address - FOrg;
            if (op.empty()) continue;
            TStatement& st = FStatements.back();
            st.Op = op;
            st.Operand = std::string(operand);
            if (op == "ORG") {
                // Evaluated while the first pass still runs, so names used in an ORG operand must
                // be defined above it.
                const std::uint32_t org = Value(st.Operand, 16);
                // Once code exists, ORG is accepted only if it names the address already reached,
                // and then it moves nothing.
                if (code && org != address) Abort("ORG after code: a worksheet has one start location");
                if (!code) {
                    FOrg = static_cast<std::uint16_t>(org);
                    address = org;
                    // Labels above the ORG line stand at the start location too.
                    for (std::size_t k = 0; k < FLines.size(); ++k)
                        if (!FLines[k].Label.empty()) FLabels.Set(FLines[k].Label, org);
                }
                l.Start = l.End = 0;
                continue;
            }
            // END takes no bytes and does not stop the loop; statements below it are assembled as
            // well.
            if (op == "END") continue;
            std::uint32_t size = 0;
            if (op == "DB" || op == "DW") {
                l.Kind = TAssembledLine::Data;
                for (const std::string_view item : SplitList(operand)) {
                    // A quoted DB item takes one byte per character, so DB "AB",1 counts 2 + 1 = 3
                    // bytes. The same test stands in SecondPass, and the two must agree or the
                    // bytes would run into the next line's place.
                    if (op == "DB" && item.size() >= 2 && item.front() == '"' && item.back() == '"') size += static_cast<std::uint32_t>(item.size() - 2);
                    else size += op == "DB" ? 1 : 2;
                }
            } else {
                const auto it = YasmOpcodes().find(op);
                if (it == YasmOpcodes().end()) Abort("unknown mnemonic '" + std::string(FirstWord(body, rest)) + "'");
                st.Opcode = it->second;
                const int length = InstructionLength(st.Opcode);
                if (length == 0) Abort(op + " is not supported: its table length depends on values");
                size = static_cast<std::uint32_t>(length);
                l.Kind = TAssembledLine::Code;
                // Only a bare name is recorded; an expression such as NAME+1 leaves OperandLabel
                // empty.
                if (IsIdentifier(Trim(operand))) l.OperandLabel = std::string(Trim(operand));
            }
            // From here on the start location is fixed, for data as well as for instructions.
            code = true;
            l.Start = address - FOrg;
            address += size;
            // The address may reach $10000 exactly, which means the last byte of the address space
            // is in use.
            if (address > 0x10000) Abort("code exceeds the 64 KB address space");
            l.End = address - FOrg;
        }
        // Sized to the span from the start location to the last statement, so a source without
        // code gives an empty image.
        FImage.assign(address - FOrg, 0);
    }

    void SecondPass()
    {
        // FCur itself is the loop counter because Abort and Lookup read it to know the current
        // line. Each branch must write as many bytes as the first pass counted.
        for (FCur = 0; FCur < FLines.size(); ++FCur) {
            const TStatement& st = FStatements[FCur];
            const TAssembledLine& l = FLines[FCur];
            if (l.Kind == TAssembledLine::Text) continue;
            FAt = l.Start;
            if (st.Op == "DB" || st.Op == "DW") {
                for (const std::string_view item : SplitList(st.Operand)) {
                    if (st.Op == "DB" && item.size() >= 2 && item.front() == '"' && item.back() == '"') {
                        for (const char c : item.substr(1, item.size() - 2)) Put(static_cast<unsigned char>(c));
                    } else if (st.Op == "DB") {
                        Put(Byte(item));
                    } else {
                        const std::uint32_t v = Value(item, 16);
                        // Words are stored high byte first; Put cuts each argument to its low
                        // eight bits.
                        Put(v >> 8);
                        Put(v);
                    }
                }
                continue;
            }
            const int op = st.Opcode;
            const std::uint32_t here = FOrg + l.Start;
            if (op == kOpLP) {
                // LP 12 becomes the single byte $80 | $0C = $8C. A negative operand is cut to
                // eight bits first and then fails the limit of 63.
                const std::uint32_t v = Value(st.Operand, 8);
                if (v > 0x3F) Abort("LP operand " + std::to_string(v) + " exceeds 63");
                Put(kOpLP | v);
            } else if (op == kOpCAL) {
                const std::uint32_t v = Value(st.Operand, 16);
                if (v > 0x1FFF) Abort("CAL target " + Hex(v) + " is above 1FFF: use CALL");
                // The shift binds before the OR: CAL $1234 gives $E0 | $12 = $F2, followed by $34.
                Put(kOpCAL | v >> 8);
                Put(v);
            } else if (IsRelative(op)) {
                const std::uint32_t target = Value(st.Operand, 16);
                // The distance counts from the operand byte. A forward jump at $1000 to $1010
                // stores $1010 - $1001 = $0F; a backward one to $0FF0 stores $1001 - $0FF0 = $11.
                // The signed 64-bit difference makes a target on the wrong side negative instead
                // of a huge unsigned number.
                const std::uint32_t from = here + 1;
                const bool back = (op & 1) != 0;
                const std::int64_t d = back ? static_cast<std::int64_t>(from) - target : static_cast<std::int64_t>(target) - from;
                if (d < 0 || d > 255)
                    Abort("jump target " + Hex(target) + " is out of reach of " + std::string(OpcodeTable[op].Mnemonic));
                Put(op);
                Put(static_cast<std::uint32_t>(d));
            } else if (IsAbsolute(op)) {
                const std::uint32_t v = Value(st.Operand, 16);
                Put(op);
                Put(v >> 8);
                Put(v);
            } else {
                Put(op);
                const int bytes = OpcodeTable[op].OperandBytes;
                // Checked here because the first pass sizes the instruction without looking at its
                // operand.
                if (bytes == 0 && !Trim(st.Operand).empty()) Abort(st.Op + " takes no operand");
                if (bytes == 1) Put(Byte(st.Operand));
                if (bytes == 2) {
                    const std::uint32_t v = Value(st.Operand, 16);
                    Put(v >> 8);
                    Put(v);
                }
            }
        }
    }

    static std::string Hex(std::uint32_t v) { return "$" + IntToHex(v, 4); }

    std::uint32_t Byte(std::string_view text)
    {
        const double v = Evaluate(text);
        // Signed and unsigned bytes are both accepted, hence the range from -128 to 255.
        if (v < -128 || v > 255) Abort("value " + std::to_string(static_cast<long long>(v)) + " does not fit a byte");
        return CutToWidth(v, 8).Value;
    }

    // An address or word: negative values count down from $10000.
    std::uint32_t Value(std::string_view text, int width)
    {
        const double v = Evaluate(text);
        // Gives -128 to 255 for width 8 and -32768 to 65535 for width 16.
        const double limit = width == 8 ? 256 : 65536;
        if (v < -limit / 2 || v >= limit)
            Abort("value " + std::to_string(static_cast<long long>(v)) + " does not fit " + std::to_string(width) + " bits");
        return CutToWidth(v, width).Value;
    }

    double Evaluate(std::string_view text)
    {
        // Evaluate and Lookup call each other through EQU names. With A EQU B and B EQU A neither
        // gets a value before the other, so the nesting grows until this limit stops it; a chain
        // of more than 200 nested evaluations ends the same way.
        if (++FDepth > 200) Abort("EQU values refer to each other in a circle");
        const TEvaluation e =
            EvaluateExpression(text, TNumberStyle::Yasm, 16, [this](std::string_view name) { return Lookup(name); });
        --FDepth;
        if (!e.Error.empty()) Abort("cannot read '" + std::string(Trim(text)) + "': " + e.Error);
        if (!e.Unknown.empty()) Abort("unknown symbol '" + e.Unknown.front() + "'");
        return e.Value;
    }

    std::optional<double> Lookup(std::string_view name)
    {
        // Labels are tried before EQU names. An unknown name gives nullopt, which Evaluate reports
        // after the expression has been read.
        if (const TSymbolTable::TEntry* e = FLabels.Find(name)) return static_cast<double>(e->Value);
        const auto it = FSymbols.find(UpperAscii(name));
        if (it == FSymbols.end()) return std::nullopt;
        if (!it->second.Value) {
            // While an EQU text is evaluated FCur points at its own line, so an error is reported
            // there and not where the name was used. The value is kept, so each text is evaluated
            // once. Evaluation inserts nothing into FSymbols, so the iterator survives the
            // recursion.
            const std::size_t keep = FCur;
            FCur = it->second.Item;
            it->second.Value = Evaluate(it->second.Text);
            FCur = keep;
        }
        return it->second.Value;
    }

    void Put(std::uint32_t b)
    {
        // The position advances even when the write is skipped, so it stays in step with the bytes
        // asked for.
        if (FAt < FImage.size()) FImage[FAt] = static_cast<std::uint8_t>(b & 0xFF);
        ++FAt;
    }

    [[noreturn]] void Abort(std::string text)
    {
        // Needs FCur to be a valid index into FLines, so it may be called only while a line is
        // being worked on.
        const TAssembledLine& l = FLines[FCur];
        FError = {l.File, l.Line, std::move(text)};
        throw TAbort{};
    }

    // Text is the operand as written, Item the index of its line in FLines, and Value stays empty
    // until the first lookup.
    struct TEquate {
        std::string Text;
        std::size_t Item;
        std::optional<double> Value;
    };

    // Held by reference, so the reader must outlive the object.
    const TReadTextFile& FRead;
    std::vector<TAssembledLine> FLines;
    std::vector<TStatement> FStatements;
    // Keyed by the upper-cased name, so EQU names match without regard to case.
    std::unordered_map<std::string, TEquate> FSymbols;
    TSymbolTable FLabels;
    std::vector<std::uint8_t> FImage;
    std::uint16_t FOrg = 0;
    // FCur is the line being worked on; FAt is the next offset to write in FImage.
    std::size_t FCur = 0, FAt = 0;
    int FDepth = 0;
    TDialectMessage FError;
};

}  // namespace

TDialectProgram ReadYasmSource(const std::string& file, const TReadTextFile& read) { return TYasm(read).Run(file); }
