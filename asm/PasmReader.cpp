// pasm assembles in one pass: a line that names a label not yet defined gets placeholder bytes (NOP,
// 4D) and is assembled again at a remembered position once the label is defined. That position is not
// always the line's own, and the second assembly may be longer than the first; both show in pasm's
// output and so in this reader's. .EQU is a text substitution of whole words, and labels defined above
// a line are substituted by their decimal address before the line is read.
#include "PasmReader.h"

#include "DialectExpression.h"
#include "HexText.h"
#include "uSC61860Const.h"

#include <array>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::uint8_t kNop = 0x4D;
constexpr int kMaxIncludeDepth = 16;
// Symbols that each name the next one twice double the text at every step; this bound stops the
// growth.
constexpr std::size_t kMaxLineAfterSubstitution = 1 << 16;

bool IsWordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifier(std::string_view s)
{
    if (s.empty() || !IsNameStart(s[0])) return false;
    for (const char c : s)
        if (!IsWordChar(c)) return false;
    return true;
}

// Blanks, tabs and control characters removed from both ends, as pasm trims.
std::string_view Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

bool ContainsNoCase(std::string_view text, std::string_view word)
{
    return UpperAscii(text).find(UpperAscii(word)) != std::string::npos;
}

// pasm's names for the opcodes: the worksheet's mnemonics with pasm's own spellings, LPnn and CALnn with
// a decimal parameter, and no name where pasm has none.
const std::unordered_map<std::string, int>& PasmOpcodes()
{
    // Built on the first call and shared from then on. emplace keeps an existing entry, so where
    // two opcodes have one name the lower one wins.
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        const std::unordered_map<int, std::string_view> own = {
            {0x23, "RA"},    {0x35, "DATA"}, {0x4F, "WAITI"}, {0x54, "READM"},
            {0x56, "READ"},  {0x69, "DTJ"},  {0x7A, "PTJ"},
        };
        const std::unordered_set<int> none = {0x6F, 0xD3, 0xD7};
        for (int op = 0; op < 0x80; ++op) {
            if (none.count(op)) continue;
            if (const auto it = own.find(op); it != own.end()) t.emplace(it->second, op);
            else if (OpcodeTable[op].Mnemonic != kUndefinedMnemonic) t.emplace(OpcodeTable[op].Mnemonic, op);
        }
        // The number sits in the opcode itself: LP05 is 85 and LP63 is BF.
        for (int n = 0; n < 64; ++n) t.emplace((n < 10 ? "LP0" : "LP") + std::to_string(n), 0x80 + n);
        for (int op = 0xC0; op < 0xE0; ++op) {
            if (none.count(op)) continue;
            if (OpcodeTable[op].Mnemonic != kUndefinedMnemonic) t.emplace(OpcodeTable[op].Mnemonic, op);
        }
        // CAL00 to CAL31 fill E0 to FF in the same way.
        for (int n = 0; n < 32; ++n) t.emplace((n < 10 ? "CAL0" : "CAL") + std::to_string(n), 0xE0 + n);
        return t;
    }();
    return table;
}

// Bytes pasm writes for an opcode from its table, opcode included: PTJ and DTJ stand alone there.
int PasmLength(int op)
{
    if (op == 0x69 || op == 0x7A) return 1;
    // CALnn takes its low address byte as the operand: CAL05 0x12 writes E5 12.
    if (op >= 0xE0) return 2;
    return 1 + OpcodeTable[op].OperandBytes;
}

bool IsAbsolute(int op) { return op == 0x10 || op == 0x78 || op == 0x79 || (op >= 0x7C && op <= 0x7F); }
bool IsRelative(int op) { return (op >= 0x28 && op <= 0x2D) || op == 0x2F || (op >= 0x38 && op <= 0x3B); }

// pasm's reading of hexadecimal digits in a .DS escape: every other character is skipped.
int ConvertHex(std::string_view s)
{
    int v = 0, shift = 0;
    // Goes from the right so that each digit found gets the next higher place, whatever is skipped
    // between: "1g2" gives 12 hexadecimal.
    for (std::size_t i = s.size(); i-- > 0;) {
        const char c = static_cast<char>(UpperAscii(std::string(1, s[i]))[0]);
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) continue;
        v += d << shift;
        shift += 4;
    }
    return v;
}

// Carries nothing: Abort puts the message in FError before throwing, and Run picks it up there.
struct TAbort {};

// One statement split up, with what is needed to assemble it again away from its line: Item is the
// index of its source line, Case whether it stood inside a CASE table.
struct TStatement {
    std::string Op, Params, Param1, Param2;
    bool Case = false;
    std::size_t Item = 0;
};

// Splits "OP params" as pasm does: the op up to the first blank, then the first comma of the rest taken
// for a blank, and the first operand up to the next blank.
TStatement Extract(std::string_view text)
{
    TStatement st;
    text = Trim(text);
    std::size_t i = 0;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    st.Op = UpperAscii(Trim(text.substr(0, i)));
    st.Params = std::string(Trim(text.substr(i)));
    std::string s = st.Params;
    // "MOV A, [DP]" gives Param1 "A" and Param2 "[DP]", while Params keeps the operand text with
    // its comma. Only the first comma is replaced, so "1,2,3" splits into "1" and "2,3".
    if (const std::size_t comma = s.find(','); comma != std::string::npos) s[comma] = ' ';
    std::size_t j = 0;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    st.Param1 = std::string(Trim(std::string_view(s).substr(0, j)));
    st.Param2 = std::string(Trim(std::string_view(s).substr(j)));
    return st;
}

// Assembles one program, once, since Run moves the lines out at the end. ReadFile feeds ReadLine,
// which records the line, defines its label, substitutes names and passes the statement to a
// directive or to DoAsm. The bytes go through Emit to offset FPos of the image. FCur names the
// source line that warnings and errors belong to, and whoever moves it away must bring it back.
class TPasm {
public:
    explicit TPasm(const TReadTextFile& read) : FRead(read), FCode(0x10000 + 8, 0) {}

    TDialectProgram Run(const std::string& file)
    {
        TDialectProgram program;
        try {
            const std::optional<std::string> text = FRead ? FRead(file) : std::nullopt;
            if (!text) {
                program.Error = TDialectMessage{file, 0, "cannot read the file"};
                return program;
            }
            ReadFile(file, *text, 0);
            FEnd = FPos;
            // A name still waiting here was never defined. FCur goes to the first waiting line so
            // that Abort reports that one and not the last line read.
            if (!FPending.empty()) {
                FCur = FPending.front().St.Item;
                Abort("label '" + FPending.front().Name + "' is not defined");
            }
        } catch (const TAbort&) {
            program.Error = FError;
            return program;
        }
        TAssembly a;
        a.Org = static_cast<std::uint16_t>(FStart & 0xFFFF);
        a.Image.assign(FCode.begin(), FCode.begin() + FEnd);
        a.Lines = std::move(FLines);
        // Labels are stored as offsets, so the start location is added here. The function uses
        // this object's tables and is called only while Run is active.
        a.LabelAddress = [this](std::string_view name) -> std::optional<std::uint16_t> {
            const TSymbolTable::TEntry* e = FLabels.Find(name);
            if (!e) return std::nullopt;
            return static_cast<std::uint16_t>((FStart + e->Value) & 0xFFFF);
        };
        RenderAssembly(a, program);
        // Collected only now, because assembling a line again replaces its warnings; this way they
        // also come out in source order.
        for (std::size_t i = 0; i < FWarnings.size(); ++i)
            for (const std::string& w : FWarnings[i])
                program.Warnings.push_back({a.Lines[i].File, a.Lines[i].Line, w});
        return program;
    }

private:
    // ---- Lines and files ----

    void ReadFile(const std::string& file, std::string_view text, int depth)
    {
        const std::vector<std::string_view> lines = SplitLines(text);
        FLines.reserve(FLines.size() + lines.size());
        FWarnings.reserve(FWarnings.size() + lines.size());
        for (std::size_t n = 0; n < lines.size(); ++n) ReadLine(file, static_cast<int>(n + 1), lines[n], depth);
    }

    void ReadLine(const std::string& file, int number, std::string_view raw, int depth)
    {
        // FLines and FWarnings grow together, so one index serves both.
        FLines.push_back({});
        FWarnings.emplace_back();
        FCur = FLines.size() - 1;
        {
            // The reference ends with this block: an include further down grows FLines and may
            // move its elements, so the later steps index by FCur.
            TAssembledLine& l = FLines.back();
            l.File = file;
            l.Line = number;
            l.Source = std::string(raw);
            // An empty range at the current position; a line that writes nothing keeps it.
            l.Start = l.End = static_cast<std::uint32_t>(FPos);
        }
        std::string_view t = Trim(raw);
        // The comment starts at the first ';' or '#' outside quotes; either quote toggles.
        bool quoted = false;
        std::size_t cut = t.size();
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\'' || t[i] == '"') quoted = !quoted;
            if (!quoted && (t[i] == ';' || t[i] == '#')) {
                cut = i;
                break;
            }
        }
        std::string_view code = Trim(t.substr(0, cut));
        FLines[FCur].Comment = std::string(t.substr(cut));
        if (!code.empty()) {
            if (const std::size_t colon = code.find(':'); colon != std::string_view::npos) {
                const std::string_view label = Trim(code.substr(0, colon));
                FLines[FCur].Label = std::string(label);
                code = Trim(code.substr(colon + 1));
                // The label is defined before the line's own statement is read, so "L: JMP L"
                // already finds L. Lines waiting for the label are filled in here as well.
                if (!label.empty()) AddLabel(label);
                FCur = FLines.size() - 1;
            }
        }
        FLines[FCur].Statement = std::string(code);
        if (code.empty()) return;
        if (FSkipping) {
            // Lines inside a .IFDEF whose symbol is not defined are read for their labels only.
            if (ContainsNoCase(code, ".endif")) FSkipping = false;
            return;
        }
        // .IFDEF needs the symbol's name, which substitution would replace by its text.
        const std::string line = ContainsNoCase(code, "ifdef") ? std::string(code) : Substitute(code);
        if (ContainsNoCase(line, ".endif")) return;
        TStatement st = Extract(line);
        st.Item = FCur;
        // Takes the text before substitution, because in line a defined label has already become a
        // number.
        SetOperandLabel(code);
        if (st.Op == ".ORG") {
            // Bytes and addresses written so far were computed from the old start, so it cannot
            // move any more.
            if (FPos > 0) Abort(".ORG after code: a worksheet has one start location");
            // While this flag is set, an undefined label aborts in AddPending: a waiting line is
            // finished by DoAsm, which knows no directives.
            FDirective = true;
            FStart = MathParse(st.Param1, 16);
            FDirective = false;
        } else if (st.Op == ".EQU") {
            // The exact spelling decides about duplicates and .IFDEF, the upper-cased one about
            // substitution. Where two symbols differ only in case, try_emplace keeps the first for
            // substitution.
            if (!FSymbolExact.insert(st.Param1).second) Abort("symbol '" + st.Param1 + "' defined twice");
            FSymbolIndex.try_emplace(UpperAscii(st.Param1), FSymbols.size());
            FSymbols.push_back(st.Param2);
        } else if (st.Op == ".IFDEF") {
            FSkipping = !FSymbolExact.count(st.Param1);
        } else if (st.Op == ".INCLUDE") {
            Include(file, st.Params, depth);
        } else if (st.Op == ".DB" || st.Op == ".DW" || st.Op == ".DS") {
            FLines[FCur].Kind = TAssembledLine::Data;
            FDirective = true;
            Data(st);
            FDirective = false;
        } else {
            FLines[FCur].Kind = TAssembledLine::Code;
            DoAsm(st);
        }
        FLines[FCur].End = static_cast<std::uint32_t>(FPos);
    }

    void Include(const std::string& file, const std::string& name, int depth)
    {
        // The main file has depth 0. The limit also ends a file that includes itself, which would
        // otherwise recurse without end.
        if (depth >= kMaxIncludeDepth) Abort("includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
        const std::string path = IncludePath(file, name);
        const std::optional<std::string> text = FRead(path);
        if (!text) Abort("include file '" + name + "' not found");
        const std::size_t at = FCur;
        ReadFile(path, *text, depth + 1);
        // The included lines have moved FCur; ReadLine still has to finish the .INCLUDE line
        // itself.
        FCur = at;
    }

    void SetOperandLabel(std::string_view code)
    {
        const TStatement raw = Extract(code);
        // Only a single bare name qualifies; LOOP+1 does not. A .EQU name is left out because it
        // stands for its text, not for an address.
        if (IsIdentifier(raw.Params) && !FSymbolIndex.count(UpperAscii(raw.Params))) FLines[FCur].OperandLabel = raw.Params;
    }

    // .EQU symbols by whole word in the order they were defined, then the labels defined so far by
    // their decimal address. A symbol's text is itself substituted by the symbols defined after it.
    std::string Substitute(std::string_view code)
    {
        std::string s = SubstituteSymbols(code, 0);
        if (FLabels.Size() == 0) return s;
        std::string out;
        out.reserve(s.size() + 8);
        ForWords(s, [&](std::string_view word) {
            // Words that start with a digit, such as 0x10, are numbers and are not looked up.
            const TSymbolTable::TEntry* e = IsNameStart(word[0]) ? FLabels.Find(word) : nullptr;
            // With start 8192 and LOOP at offset 16, "JMP LOOP" becomes "JMP 8208".
            if (e) out += std::to_string(FStart + e->Value);
            else out += word;
        }, out);
        return out;
    }

    std::string SubstituteSymbols(std::string_view text, std::size_t from)
    {
        if (FSymbols.empty()) return std::string(text);
        std::string out;
        out.reserve(text.size());
        ForWords(text, [&](std::string_view word) {
            const auto it = FSymbolIndex.find(UpperAscii(word));
            // The text of symbol 2 may use only symbols 3 and up. The index rises with each
            // nesting level, so the recursion ends even where symbols name each other.
            if (it != FSymbolIndex.end() && it->second >= from) out += SubstituteSymbols(FSymbols[it->second], it->second + 1);
            else out += word;
            // Tested after each word, so the growth stops while it happens and not after the whole
            // line is built.
            if (out.size() > kMaxLineAfterSubstitution) Abort("line too long after .EQU substitution");
        }, out);
        return out;
    }

    // Calls word for every maximal run of letters, digits and '_'; other characters go to out.
    template <class F>
    static void ForWords(std::string_view s, F&& word, std::string& out)
    {
        // The callback appends to the same string as this loop does, which keeps words and
        // separators in their order.
        for (std::size_t i = 0; i < s.size();) {
            if (!IsWordChar(s[i])) {
                out.push_back(s[i++]);
                continue;
            }
            const std::size_t b = i;
            while (i < s.size() && IsWordChar(s[i])) ++i;
            word(s.substr(b, i - b));
        }
    }

    // ---- Labels and forward references ----

    void AddLabel(std::string_view label)
    {
        const std::string name = UpperAscii(label);
        // The value is the offset of the next byte; the start location is added where an address
        // is needed.
        if (!FLabels.Add(name, FPos, FLines[FCur].File, FLines[FCur].Line))
            Abort("label '" + name + "' defined twice");
        // Every line waiting for this label is assembled again where pasm remembered it.
        for (;;) {
            // The search starts over each time because the list changes in between. The name is
            // defined by now, so assembling a line again can queue other missing names but not
            // this one, and the loop ends.
            std::size_t k = 0;
            while (k < FPending.size() && FPending[k].Name != name) ++k;
            if (k == FPending.size()) break;
            // A copy, since DoAsm can append to FPending and move its elements.
            const TPending p = FPending[k];
            const std::int64_t keepPos = FPos;
            const bool keepCase = FCase;
            const std::size_t keepCur = FCur;
            // The write position, the CASE state and the current line are set back to the waiting
            // statement's for the second assembly, then restored to those of the line being read.
            FPos = p.Pos;
            FCase = p.St.Case;
            FCur = p.St.Item;
            if (FPos < 0) Abort("pasm fills this line in before the program's start once '" + name + "' is defined");
            DoAsm(p.St);
            const TAssembledLine& item = FLines[p.St.Item];
            // Compares the bytes written now with those the line took at first. RJMP LABEL takes
            // two placeholder bytes, but becomes a three-byte absolute jump when the target turns
            // out to be more than 255 away, and so runs into the next line's byte.
            const std::int64_t wrote = FPos - p.Pos, had = static_cast<std::int64_t>(item.End) - item.Start;
            if (p.Pos != item.Start)
                Warn("pasm writes this line again " + std::to_string(item.Start - p.Pos) +
                     " byte(s) before its place once '" + name + "' is defined");
            else if (wrote > had)
                Warn("pasm writes " + std::to_string(wrote) + " bytes here once '" + name + "' is defined, over the " +
                     std::to_string(had) + " it took: the following byte is overwritten");
            FPos = keepPos;
            FCase = keepCase;
            FCur = keepCur;
            FPending.erase(FPending.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }

    void AddPending(const std::string& name, std::int64_t pos)
    {
        if (FDirective) Abort("label '" + name + "' is used before its definition, which pasm cannot fill in here");
        // FStatement holds the line after substitution, so the second assembly sees the .EQU texts
        // and labels as they stood when the line was read.
        TStatement st = FStatement;
        st.Case = FCase;
        FPending.push_back({UpperAscii(name), pos, std::move(st)});
    }

    std::optional<double> LabelValue(std::string_view name) const
    {
        const TSymbolTable::TEntry* e = FLabels.Find(name);
        if (!e) return std::nullopt;
        return static_cast<double>(FStart + e->Value);
    }

    // ---- Values ----

    // A formula cut to w bits; a label not yet defined makes it 0 and the line wait for the label.
    std::uint32_t MathParse(const std::string& s, int w)
    {
        const TEvaluation e = EvaluateExpression(s, TNumberStyle::Pasm, w, [this](std::string_view n) { return LabelValue(n); });
        // Must come before the Error test: missing names count as 0, so 10/LABEL also reports a
        // division by zero that means nothing yet.
        if (!e.Unknown.empty()) {
            // One byte back is the line's own start where the opcode is already out, as for the
            // instructions from the opcode table. Where the operand is read before anything is
            // written, as in MOV A,LABEL, it is the byte before the line. AddLabel then warns, or
            // aborts if that lies before the program's start.
            for (const std::string& n : e.Unknown) AddPending(n, FPos - 1);
            return 0;
        }
        if (!e.Error.empty()) Abort("formula error in '" + s + "': " + e.Error);
        const TCutValue cut = CutToWidth(e.Value, w);
        // 0x1FF read as 8 bits warns and keeps FF.
        if (cut.TooWide)
            Warn("value " + std::to_string(static_cast<long long>(e.Value)) + " does not fit " + std::to_string(w) +
                 " bits; pasm keeps " + IntToHex(cut.Value, w / 4));
        return cut.Value;
    }

    // The address operand of a jump, call or LIDP; nothing while a label in it is not defined.
    std::optional<std::uint32_t> CalcAdr(const TStatement& st)
    {
        // Scans the names before evaluating. Each missing one gets an entry of its own, so a line
        // with two of them is assembled again at each definition until none is missing.
        bool waiting = false, label = false;
        const std::string& p = st.Params;
        for (std::size_t i = 0; i < p.size();) {
            // A quoted character is skipped, or its letter would be taken for a label.
            if (p[i] == '\'' && i + 2 < p.size() && p[i + 2] == '\'') {
                i += 3;
            } else if (IsNameStart(p[i])) {
                const std::size_t b = i;
                while (i < p.size() && IsWordChar(p[i])) ++i;
                const std::string name = p.substr(b, i - b);
                // On first reading, defined labels have already become numbers, so a known name
                // here belongs to a line being assembled again.
                if (FLabels.Find(name)) label = true;
                else {
                    // Address operands are read before the opcode is written, so FPos itself is
                    // the line's start, unlike in MathParse.
                    AddPending(name, FPos);
                    waiting = true;
                }
            } else if (IsWordChar(p[i])) {
                while (i < p.size() && IsWordChar(p[i])) ++i;
            } else {
                ++i;
            }
        }
        if (waiting) return std::nullopt;
        // With a label the whole operand is one 16-bit formula; without, "hi lo" gives two bytes.
        if (label || st.Param2.empty()) return MathParse(label ? p : st.Param1, 16);
        // "0x20 0x10" gives 0x2010; each part is cut to its byte separately.
        return MathParse(st.Param1, 8) * 256 + MathParse(st.Param2, 8);
    }

    void Emit(int b)
    {
        if (FPos < 0 || FPos >= static_cast<std::int64_t>(FCode.size())) Abort("code exceeds maximum memory");
        FCode[static_cast<std::size_t>(FPos)] = static_cast<std::uint8_t>(b & 0xFF);
        ++FPos;
        // The position after the byte must also stay below 65536, so FFFE is the highest address
        // that can be written.
        if (FPos + FStart >= 65536) Abort("code exceeds maximum memory");
    }
    void Emit(std::initializer_list<int> bytes)
    {
        for (const int b : bytes) Emit(b);
    }
    // waiting tells the two uses apart: placeholders for a missing label stay silent because the
    // line is assembled again, while NOPs for a value of 0 are final and get a warning.
    void EmitNops(int count, bool waiting, const std::string& what)
    {
        if (!waiting) Warn(what + ": pasm writes NOP (4D) " + std::to_string(count) + " times");
        for (int k = 0; k < count; ++k) Emit(kNop);
    }
    // The distance byte of a relative jump to an address, counted from the distance byte itself.
    void EmitDistance(std::uint32_t target, bool forward, const std::string& mnemonic)
    {
        // The opcode is already written, so FPos stands on the distance byte: a jump at 2000 to
        // 2010 counts from 2001 and gets 0F.
        const std::int64_t here = FStart + FPos;
        // The sign is dropped here because the direction lies in the opcode; the two warnings
        // below compare that direction with the target.
        const std::int64_t d = std::llabs(here - static_cast<std::int64_t>(target));
        if (forward && target < here)
            Warn(mnemonic + " to a target behind it: pasm writes the distance " + std::to_string(d) + ", which jumps forward");
        else if (!forward && target > here)
            Warn(mnemonic + " to a target ahead of it: pasm writes the distance " + std::to_string(d) + ", which jumps back");
        if (d > 255) Warn("jump distance " + std::to_string(d) + " does not fit a byte; pasm keeps " + IntToHex(d & 0xFF, 2));
        Emit(static_cast<int>(d & 0xFF));
    }

    // ---- Statements ----

    void Data(const TStatement& st)
    {
        FStatement = st;
        std::string params = st.Params;
        if (st.Op == ".DS") {
            // The text starts after the first quote, or with the operand itself when there is
            // none, and runs to the next quote or the end.
            const std::size_t q = params.find('"');
            std::string_view s = std::string_view(params).substr(q == std::string::npos ? 0 : q + 1);
            while (!s.empty() && s[0] != '"') {
                // Tested before the general escape, which would swallow four characters.
                if (s[0] == '\\' && s.size() >= 2 && s[1] == '\\') {
                    Emit('\\');
                    s.remove_prefix(2);
                } else if (s[0] == '\\') {
                    // An escape is four characters: the backslash, one that is not looked at and
                    // two digits, so \x41 writes 41. The minimum keeps the cuts within the text
                    // when it ends inside an escape.
                    Emit(ConvertHex(s.substr(std::min<std::size_t>(2, s.size()), 2)));
                    s.remove_prefix(std::min<std::size_t>(4, s.size()));
                } else {
                    Emit(static_cast<unsigned char>(s[0]));
                    s.remove_prefix(1);
                }
            }
            return;
        }
        const bool word = st.Op == ".DW";
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = params.find(',', from);
            // An empty piece, as in "1,,2", reaches the evaluator as an empty formula and aborts.
            const std::string piece(Trim(std::string_view(params).substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
            if (word) {
                const std::uint32_t v = MathParse(piece, 16);
                // High byte first: .DW 0x1234 writes 12 34. Emit masks each value to its low byte.
                Emit({static_cast<int>(v >> 8), static_cast<int>(v)});
            } else {
                Emit(static_cast<int>(MathParse(piece, 8)));
            }
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }

    // One instruction or pseudo-instruction, as pasm assembles it.
    void DoAsm(const TStatement& st)
    {
        // Must be set before an operand is read, since AddPending copies it for a line that has to
        // wait.
        FStatement = st;
        // A second assembly replaces the warnings of the first, which were about placeholder
        // bytes.
        FWarnings[st.Item].clear();
        std::string p1(Trim(st.Param1));
        if (!p1.empty() && p1.back() == ',') p1.pop_back();
        const std::string p2(Trim(st.Param2));
        // Register operands compared without case; pasm wants them upper-case and writes nothing else.
        const std::string r1 = UpperAscii(p1), r2 = UpperAscii(p2);
        const std::string& op = st.Op;

        const auto& table = PasmOpcodes();
        // The opcode table comes first, so the pseudo-instructions below see only names it does
        // not have.
        if (const auto it = table.find(op); it != table.end()) {
            const int code = it->second;
            if (IsAbsolute(code)) {
                const std::optional<std::uint32_t> adr = CalcAdr(st);
                // Three bytes are written either way, so the placeholder has the length of the
                // finished jump.
                if (adr && *adr > 0) Emit({code, static_cast<int>(*adr >> 8), static_cast<int>(*adr)});
                else EmitNops(3, !adr, "address 0");
            } else if (IsRelative(code)) {
                const std::optional<std::uint32_t> adr = CalcAdr(st);
                // An operand of 8192 or more is a target address and gets a computed distance; a
                // smaller one is the distance itself.
                if (adr && *adr >= 8192) {
                    Emit(code);
                    EmitDistance(*adr, (code & 1) == 0, op);
                } else if (adr && *adr > 0) {
                    if (*adr > 255) Warn("distance " + std::to_string(*adr) + " does not fit a byte; pasm keeps " + IntToHex(*adr & 0xFF, 2));
                    Emit({code, static_cast<int>(*adr)});
                } else {
                    EmitNops(2, !adr, "distance 0");
                }
            } else {
                Emit(code);
                const int n = PasmLength(code);
                if (n == 2) Emit(static_cast<int>(MathParse(p1, 8)));
            }
            return;
        }
        if (op == "LP") {
            const std::uint32_t v = MathParse(p1, 8);
            // The value is added into the opcode and has to stay within 80 to BF: LP 5 writes 85.
            if (v > 63) Abort("LP operand exceeds 63");
            Emit(static_cast<int>(0x80 + v));
            return;
        }
        static const std::unordered_map<std::string, int> simple = {
            {"SUBW", 0x15}, {"SUBC", 0xC5}, {"ADDW", 0x14}, {"ADDC", 0xC4}, {"ROL", 0x5A},
            {"SLB", 0x1D},  {"ROR", 0xD2},  {"SRB", 0x1C},  {"SWAP", 0x58},
        };
        if (const auto it = simple.find(op); it != simple.end()) return Emit(it->second);
        if (op == "ADD" || op == "SUB" || op == "OR" || op == "AND") return Arithmetic(op, r1, r2, p2);
        if (op == "ADDB" || op == "SUBB") {
            const bool add = op == "ADDB";
            if (r1 == "[P]" && r2 == "A") return Emit(add ? 0x0C : 0x0D);
            if (r1 == "[P]" && r2 == "[Q]") return Emit(add ? 0x0E : 0x0F);
            return NoForm(st);
        }
        if (op == "OUT") {
            static const std::unordered_map<std::string, int> ports = {{"A", 0x5D}, {"B", 0xDD}, {"C", 0xDF}, {"F", 0x5F}};
            if (const auto it = ports.find(r1); it != ports.end()) return Emit(it->second);
            return NoForm(st);
        }
        if (op == "IN") {
            if (r1 == "A") return Emit(0x4C);
            if (r1 == "B") return Emit(0xCC);
            return NoForm(st);
        }
        if (op == "INC" || op == "DEC") return IncDec(op == "INC", r1, p1, st);
        static const std::unordered_map<std::string, int> jumps = {
            {"JMP", 0x79}, {"JPLO", 0x7F}, {"JPSH", 0x7D}, {"JPNE", 0x7C}, {"JPEQ", 0x7E}};
        if (const auto it = jumps.find(op); it != jumps.end()) {
            const std::optional<std::uint32_t> adr = CalcAdr(st);
            if (adr && *adr > 0) Emit({it->second, static_cast<int>(*adr >> 8), static_cast<int>(*adr)});
            else EmitNops(3, !adr, "address 0");
            return;
        }
        if (op == "RJMP") return RelativeJump(st);
        struct TBranch {
            int Plus, Minus, Absolute;
        };
        static const std::unordered_map<std::string, TBranch> branches = {
            {"BRLO", {0x3A, 0x3B, 0x7F}}, {"BRSH", {0x2A, 0x2B, 0x7D}}, {"BRNE", {0x28, 0x29, 0x7C}}, {"BREQ", {0x38, 0x39, 0x7E}}};
        if (const auto it = branches.find(op); it != branches.end()) return Branch(op, it->second.Plus, it->second.Minus, it->second.Absolute, st);
        if (op == "CASE") {
            Emit(0x7A);
            FCase = true;
            // The three bytes from here are the case count and the end address. Neither is known
            // before ENDCASE, which comes back to this place to fill them in.
            FCaseAt = FPos;
            FCaseCount = 0;
            Emit({kNop, kNop, kNop, 0x69});
            FLines[st.Item].CaseStart = true;
            return;
        }
        // Inside a table an op that matched nothing above is an entry's value, such as 0x41. MOV
        // and NOP below are not reached until ENDCASE clears the flag.
        if (FCase) return CaseEntry(st);
        if (op == "MOV") return Move(r1, r2, p2, st);
        if (op == "NOP") {
            if (p1.empty()) return Emit(kNop);
            // With an operand it becomes a different, two-byte instruction: NOP 5 writes 4E 05.
            return Emit({0x4E, static_cast<int>(MathParse(p1, 8))});
        }
        Abort("unknown mnemonic '" + op + "'");
    }

    void Arithmetic(const std::string& op, const std::string& r1, const std::string& r2, const std::string& p2)
    {
        // The opcodes for [P] with A, [P] with a number, [DP] with a number and A with a number;
        // -1 marks a form that does not exist.
        struct TForms {
            int MemA, MemN, DpN, AN;
        };
        static const std::unordered_map<std::string, TForms> forms = {
            {"ADD", {0x44, 0x70, -1, 0x74}}, {"SUB", {0x45, 0x71, -1, 0x74}},
            {"OR", {0x47, 0x61, 0xD5, 0x65}}, {"AND", {0x46, 0x60, 0xD4, 0x64}}};
        const TForms& f = forms.at(op);
        if (r1 == "[P]" && r2 == "A") return Emit(f.MemA);
        // Anything but A as the second operand is read as a formula, so a register name here
        // counts as a label.
        if (r1 == "[P]") return Emit({f.MemN, static_cast<int>(MathParse(p2, 8))});
        if (r1 == "[DP]" && f.DpN >= 0) return Emit({f.DpN, static_cast<int>(MathParse(p2, 8))});
        if (r1 == "A") {
            if (op == "SUB") Warn("SUB A: pasm writes ADIA (74), which adds");
            return Emit({f.AN, static_cast<int>(MathParse(p2, 8))});
        }
        NoForm(FStatement);
    }

    void IncDec(bool inc, const std::string& r1, const std::string& p1, const TStatement& st)
    {
        // Number lets a register be given by its number: INC 2 is INC A. P has -1, which no value
        // from MathParse matches, so it goes by name only.
        struct TReg {
            const char* Name;
            int Number, Inc, Dec;
        };
        static constexpr std::array<TReg, 11> regs{{{"A", 2, 0x42, 0x43}, {"B", 3, 0xC2, 0xC3}, {"J", 1, 0xC0, 0xC1},
                                                    {"K", 8, 0x48, 0x49}, {"L", 9, 0xC8, 0xC9}, {"M", 10, 0x4A, 0x4B},
                                                    {"N", 11, 0xCA, 0xCB}, {"P", -1, 0x50, 0x51}, {"X", 4, 0x04, 0x05},
                                                    {"Y", 6, 0x06, 0x07}, {"I", 0, 0x40, 0x41}}};
        for (const TReg& r : regs)
            if (r1 == r.Name) return Emit(inc ? r.Inc : r.Dec);
        if (p1.empty()) return NoForm(st);
        const std::uint32_t n = MathParse(p1, 8);
        for (const TReg& r : regs)
            if (r.Number == static_cast<int>(n)) return Emit(inc ? r.Inc : r.Dec);
        NoForm(st);
    }

    void Move(const std::string& r1, const std::string& r2, const std::string& p2, const TStatement& st)
    {
        // Second is a byte to write after Code, or -1 for none: MOV [P],A writes DB 59.
        struct TPair {
            const char* Dst;
            const char* Src;
            int Code, Second;
        };
        static const std::array<TPair, 16> pairs{{
            {"A", "[+X]", 0x24, -1}, {"A", "[-X]", 0x25, -1}, {"[+Y]", "A", 0x26, -1}, {"[-Y]", "A", 0x27, -1},
            {"A", "R", 0x22, -1},    {"R", "A", 0x32, -1},    {"A", "Q", 0x21, -1},    {"Q", "A", 0x31, -1},
            {"A", "P", 0x20, -1},    {"P", "A", 0x30, -1},    {"[P]", "[DP]", 0x55, -1}, {"[DP]", "[P]", 0x53, -1},
            {"A", "[DP]", 0x57, -1}, {"[DP]", "A", 0x52, -1}, {"A", "[P]", 0x59, -1},  {"[P]", "A", 0xDB, 0x59},
        }};
        // Exact operand pairs go first. What is not among them is tried as a load with a number:
        // MOV A,5 writes 02 05.
        for (const TPair& p : pairs)
            if (r1 == p.Dst && r2 == p.Src) {
                Emit(p.Code);
                if (p.Second >= 0) Emit(p.Second);
                return;
            }
        static const std::unordered_map<std::string, int> loads = {
            {"A", 0x02}, {"B", 0x03}, {"I", 0x00}, {"J", 0x01}, {"P", 0x12}, {"Q", 0x13}, {"DPL", 0x11}};
        if (const auto it = loads.find(r1); it != loads.end()) return Emit({it->second, static_cast<int>(MathParse(p2, 8))});
        if (r1 == "DP") {
            // Read once into a variable, as both bytes come from it and a second reading would
            // queue a missing label twice. MOV DP,0x1234 writes 10 12 34.
            const std::uint32_t v = MathParse(p2, 16);
            return Emit({0x10, static_cast<int>(v >> 8), static_cast<int>(v)});
        }
        NoForm(st);
    }

    void RelativeJump(const TStatement& st)
    {
        const std::optional<std::uint32_t> adr = CalcAdr(st);
        if (adr && *adr >= 8192) {
            const std::int64_t here = FStart + FPos;
            // The reach is measured from the opcode but the distance from the byte after it, so a
            // target exactly 255 behind gives 256, which EmitDistance warns about.
            if (std::llabs(static_cast<std::int64_t>(*adr) - here) <= 255) {
                // A jump to its own address takes the backward form with distance 1.
                Emit(*adr > here ? 0x2C : 0x2D);
                EmitDistance(*adr, *adr > here, "RJMP");
            } else {
                Emit({0x79, static_cast<int>(*adr >> 8), static_cast<int>(*adr)});
            }
        } else if (adr && *adr >= 1 && *adr <= 255) {
            Emit({0x2C, static_cast<int>(*adr)});
        } else {
            // 0 and 256 to 8191 are neither distance nor address and end up here. value_or only
            // fills a text that EmitNops leaves unused for a waiting line.
            EmitNops(2, !adr, "RJMP operand " + std::to_string(adr.value_or(0)));
        }
    }

    void Branch(const std::string& op, int plus, int minus, int absolute, const TStatement& st)
    {
        const std::optional<std::uint32_t> adr = CalcAdr(st);
        if (adr && *adr >= 8192) {
            const std::int64_t here = FStart + FPos;
            // Unlike RJMP, a branch to a far address does not change to the absolute form.
            if (std::llabs(static_cast<std::int64_t>(*adr) - here) > 255) Abort("relative jump exceeds 255 bytes");
            const bool forward = *adr > here;
            // pasm writes JRNZP for BRNE whichever way it goes.
            const int code = op == "BRNE" ? plus : forward ? plus : minus;
            if (op == "BRNE" && !forward) Warn("backward BRNE: pasm writes JRNZP (28), which jumps forward");
            Emit(code);
            // Computed after the opcode went out, so FPos is the distance byte.
            const std::int64_t d = std::llabs(FStart + FPos - static_cast<std::int64_t>(*adr));
            if (d > 255) Warn("jump distance " + std::to_string(d) + " does not fit a byte; pasm keeps " + IntToHex(d & 0xFF, 2));
            Emit(static_cast<int>(d & 0xFF));
        } else if (adr && *adr >= 1 && *adr <= 255) {
            Emit({plus, static_cast<int>(*adr)});
        } else if (adr && *adr >= 256) {
            // From 256 to 8191 the operand is an offset from the instruction's own address, too
            // large for a relative jump: 0x200 at 2000 becomes an absolute jump to 2200.
            const std::int64_t target = FStart + FPos + *adr;
            Emit({absolute, static_cast<int>(target >> 8), static_cast<int>(target)});
        } else {
            EmitNops(2, !adr, "distance 0");
        }
    }

    void CaseEntry(const TStatement& st)
    {
        if (st.Op == "ENDCASE") {
            FCase = false;
            // Goes back to the three bytes CASE left open, then returns. With CASE at 2000 and two
            // entries plus ELSE, the table ends at 200D and the bytes become 02 20 0D. ENDCASE
            // itself takes no room.
            const std::int64_t end = FPos;
            FPos = FCaseAt;
            const std::int64_t target = end + FStart;
            Emit({FCaseCount, static_cast<int>(target >> 8), static_cast<int>(target)});
            FPos = end;
            FLines[st.Item].CaseEnd = true;
            return;
        }
        // An entry starts with its value, so that is what Op holds. ELSE has none: it writes only
        // its address and is not counted, as RenderCase expects.
        if (st.Op != "ELSE") {
            Emit(static_cast<int>(MathParse(st.Op, 8)));
            ++FCaseCount;
        }
        // pasm steps back one byte while it reads the address, and remembers that place for a label
        // defined later.
        --FPos;
        // For an entry with a value, the place remembered is the entry's first byte, so a second
        // assembly lands on it. For ELSE it is the byte before the line, which AddLabel reports.
        const std::optional<std::uint32_t> adr = CalcAdr(st);
        ++FPos;
        if (adr && *adr > 0) Emit({static_cast<int>(*adr >> 8), static_cast<int>(*adr)});
        else EmitNops(2, !adr, "address 0");
    }

    void NoForm(const TStatement& st)
    {
        Abort(st.Op + " has no form for the operands '" + st.Params + "'");
    }

    void Warn(std::string text) { FWarnings[FCur].push_back(std::move(text)); }

    // Blames the line FCur points at, which is why AddLabel sets FCur to the waiting line before
    // assembling it again. Nothing after a call is executed.
    [[noreturn]] void Abort(std::string text)
    {
        const TAssembledLine& l = FLines[FCur];
        FError = {l.File, l.Line, std::move(text)};
        throw TAbort{};
    }

    // One entry per missing name, upper-cased as in the symbol table. Pos is the image offset
    // where the second assembly starts and can be -1.
    struct TPending {
        std::string Name;
        std::int64_t Pos;
        TStatement St;
    };

    const TReadTextFile& FRead;
    std::vector<std::uint8_t> FCode;
    // FPos and FEnd are offsets into FCode, FStart is an address; an address is always FStart plus
    // an offset.
    std::int64_t FPos = 0, FEnd = 0, FStart = 0;
    std::vector<TAssembledLine> FLines;
    std::vector<std::vector<std::string>> FWarnings;
    std::size_t FCur = 0;
    TSymbolTable FLabels;  // value: the label's offset from the start location
    std::vector<std::string> FSymbols;
    std::unordered_map<std::string, std::size_t> FSymbolIndex;
    std::unordered_set<std::string> FSymbolExact;
    std::vector<TPending> FPending;
    TStatement FStatement;
    // FDirective: the operand being read cannot wait for a label. FSkipping: inside an .IFDEF
    // whose symbol is missing. FCase: between CASE and ENDCASE.
    bool FDirective = false, FSkipping = false, FCase = false;
    std::int64_t FCaseAt = 0;
    int FCaseCount = 0;
    TDialectMessage FError;
};

}  // namespace

TDialectProgram ReadPasmSource(const std::string& file, const TReadTextFile& read) { return TPasm(read).Run(file); }

bool HasPasmHeader(std::string_view text)
{
    // A UTF-8 byte order mark would otherwise hide the ';'.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Without an LF this is npos, and substr then takes the whole text.
    const std::size_t end = text.find('\n');
    const std::string first = UpperAscii(Trim(text.substr(0, end)));
    // "; pasm file" is accepted in either case, with or without blanks after the ';' and with more
    // text behind it.
    return first.starts_with(";") && TidyText(first.substr(1)).starts_with("PASM FILE");
}
