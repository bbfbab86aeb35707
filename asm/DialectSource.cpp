/*
 * Turns an assembled program into worksheet lines and a listing, and holds the text, path and
 * message helpers the readers share. RenderAssembly runs a TRenderer, which copies the image,
 * makes one listing entry per source line and then renders the lines in order. A line becomes
 * plain text, a CASE1 and CASE2 pair, one instruction naming its label, instructions with
 * hexadecimal operands, or .DB lines. The more readable forms are tried first and used only where
 * their bytes are checked against the image; what fits none of them falls through to .DB.
 */
#include "DialectSource.h"

#include "uFileIO.h"
#include "HexText.h"
#include "uLabels.h"
#include "uSC61860Const.h"

#include <filesystem>
#include <unordered_set>

namespace {

// In this set the lowest bit gives the direction, even forward and odd back; SameFromLabel relies
// on it.
bool IsRelativeOp(int op) { return (op >= 0x28 && op <= 0x2D) || op == 0x2F || (op >= 0x38 && op <= 0x3B); }
bool IsAbsoluteOp(int op) { return op == 0x10 || op == 0x78 || op == 0x79 || (op >= 0x7C && op <= 0x7F); }

// A name the worksheet reads as a label in an operand, not as a number.
bool WorksheetReadsAsName(std::string_view name)
{
    // A name made only of hexadecimal digits, such as FACE, would be read as a number and lose its
    // label.
    return IsLabelName(name) && HexToIntDef(name, -1) == -1 && !ReadSpelledNumber(name);
}

// Bytes an opcode takes as one worksheet line by itself; 0 where it cannot stand alone (no instruction,
// or a CASE2 table whose length the CASE1 above decides).
std::size_t WorksheetLength(int op)
{
    // The range test must stay first, since it guards the table index.
    if (op < 0 || op > 0xFF || op == kOpCASE2 || OpcodeTable[op].Mnemonic == kUndefinedMnemonic) return 0;
    return 1 + static_cast<std::size_t>(OpcodeTable[op].OperandBytes);
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count)
{
    std::string s;
    s.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) s.push_back(' ');
        s += IntToHex(bytes[i], 2);
    }
    return s;
}

// The worksheet's bytes for a label operand equal the dialect's.
bool SameFromLabel(const std::uint8_t* b, std::size_t n, std::uint16_t address, std::uint16_t target)
{
    const int op = b[0];
    if (IsAbsoluteOp(op) && n == 3) return b[1] == (target >> 8) && b[2] == (target & 0xFF);
    if (IsRelativeOp(op) && n == 2) {
        // The distance counts from the byte after the opcode and wraps at 64K. Opcode 2C at 2000
        // with target 2010 counts from 2001, so its second byte must be 0F.
        const std::uint32_t from = (address + 1u) & 0xFFFF;
        const std::uint32_t way = (op & 1) ? (from - target) & 0xFFFF : (target - from) & 0xFFFF;
        return way <= 0xFF && b[1] == way;
    }
    return false;
}

std::string JoinDescription(std::string_view statement, std::string_view comment)
{
    std::string d = TidyText(statement);
    const std::string c = TidyText(comment);
    if (!d.empty() && !c.empty()) d += "  ";
    return d + c;
}

class TRenderer {
public:
    TRenderer(const TAssembly& a, TDialectProgram& p) : A(a), P(p)
    {
        // Gathered before any line is rendered, so an operand can name a label that stands further
        // down.
        for (const TAssembledLine& l : a.Lines)
            if (l.LabelShown && !l.Label.empty()) FShown.insert(UpperName(TidyText(l.Label)));
    }

    void Run()
    {
        P.Org = A.Org;
        P.Bytes = A.Image;
        P.Source.Org = A.Org;
        // The listing is built in a pass of its own because it keeps one entry per source line,
        // whereas RenderLine may drop, split or merge lines.
        for (std::size_t i = 0; i < A.Lines.size(); ++i) {
            const TAssembledLine& l = A.Lines[i];
            TDialectListingLine listing{l.File, l.Line, l.Source, std::nullopt, {}};
            if (End(l) > Start(l)) {
                listing.Address = static_cast<std::uint16_t>(A.Org + Start(l));
                listing.Bytes.assign(A.Image.begin() + Start(l), A.Image.begin() + End(l));
            }
            P.Listing.push_back(std::move(listing));
        }
        // RenderLine returns the last index it used, so a CASE table is stepped over as a whole.
        for (std::size_t i = 0; i < A.Lines.size(); ++i) i = RenderLine(i);
    }

private:
    // Start and End clamp a line's range to the image; a range that lies outside or runs backward
    // becomes empty.
    std::size_t Start(const TAssembledLine& l) const { return std::min<std::size_t>(l.Start, A.Image.size()); }
    std::size_t End(const TAssembledLine& l) const { return std::clamp<std::size_t>(l.End, Start(l), A.Image.size()); }
    std::string ShownLabel(const TAssembledLine& l) const { return l.LabelShown ? TidyText(l.Label) : std::string(); }

    void Push(std::string label, std::string op, std::string operand, std::string description)
    {
        P.Source.Lines.push_back({std::move(label), std::move(op), std::move(operand), std::move(description)});
    }

    // A line with neither label nor text gives no worksheet line, so blank source lines disappear.
    void PushText(const TAssembledLine& l)
    {
        const std::string label = ShownLabel(l);
        std::string d = JoinDescription(l.Statement, l.Comment);
        if (label.empty() && d.empty()) return;
        Push(label, {}, {}, std::move(d));
    }

    // Returns the index of the last source line it consumed.
    std::size_t RenderLine(std::size_t i)
    {
        const TAssembledLine& l = A.Lines[i];
        if (l.Kind == TAssembledLine::Text || End(l) == Start(l)) {
            PushText(l);
            return i;
        }
        if (l.CaseStart) {
            // A table that does not fit falls through to the general path, where CASE2 has no
            // length of its own and its byte comes out as .DB.
            if (const std::optional<std::size_t> last = RenderCase(i)) return *last;
        }
        const std::uint8_t* bytes = A.Image.data() + Start(l);
        const std::size_t n = End(l) - Start(l);
        std::string label = ShownLabel(l);
        std::string statement = TidyText(l.Statement);
        bool first = true;
        // One source line can give several worksheet lines. Only the first carries the label, the
        // statement and the comment.
        const auto push = [&](std::string op, std::string operand) {
            std::string description;
            if (first) {
                // The statement stays in view wherever the line shows something else.
                const std::string shown = op + (operand.empty() ? "" : " " + operand);
                description = JoinDescription(UpperName(shown) == UpperName(statement) ? std::string() : statement,
                                              l.Comment);
            }
            Push(first ? label : std::string(), std::move(op), std::move(operand), std::move(description));
            first = false;
        };
        std::size_t p = 0;
        if (l.Kind == TAssembledLine::Code) {
            // One instruction for the whole line may name its label operand.
            const std::size_t len = WorksheetLength(bytes[0]);
            // n is at least 1 here, so len == n also rules out a length of 0. The FShown test
            // keeps the operand from naming a label the worksheet does not contain.
            if (len == n && !l.OperandLabel.empty() && WorksheetReadsAsName(l.OperandLabel) &&
                FShown.count(UpperName(l.OperandLabel)) && A.LabelAddress) {
                const std::optional<std::uint16_t> target = A.LabelAddress(UpperName(l.OperandLabel));
                const auto address = static_cast<std::uint16_t>(A.Org + Start(l));
                if (target && SameFromLabel(bytes, n, address, *target)) {
                    push(std::string(OpcodeTable[bytes[0]].Mnemonic), l.OperandLabel);
                    return i;
                }
            }
            // Stops at the first byte that starts no instruction, or whose instruction would run
            // past the line; the .DB loop takes over from there.
            while (p < n) {
                const std::size_t len2 = WorksheetLength(bytes[p]);
                if (len2 == 0 || p + len2 > n) break;
                push(std::string(OpcodeTable[bytes[p]].Mnemonic), HexBytes(bytes + p + 1, len2 - 1));
                p += len2;
            }
        }
        // Data, and whatever of an instruction line no instruction reads: .DB lines of 8, 4, 2 and 1 bytes.
        while (p < n) {
            const std::size_t rest = n - p;
            // Largest piece first: 15 bytes give .DB8, .DB4, .DB2 and .DB.
            const std::size_t take = rest >= 8 ? 8 : rest >= 4 ? 4 : rest >= 2 ? 2 : 1;
            const char* op = take == 8 ? ".DB8" : take == 4 ? ".DB4" : take == 2 ? ".DB2" : ".DB";
            push(op, HexBytes(bytes + p, take));
            p += take;
        }
        return i;
    }

    // A CASE line (PTC and DTC) and its table as the worksheet's CASE1 and CASE2 lines, when the table's
    // length fits the case count; nothing otherwise.
    std::optional<std::size_t> RenderCase(std::size_t i)
    {
        const TAssembledLine& l = A.Lines[i];
        const std::size_t s = Start(l);
        // The CASE line must be exactly CASE1, the count, a two-byte address and CASE2. Nothing is
        // pushed before the last check has passed, so giving up leaves the program unchanged.
        if (End(l) - s != 5 || A.Image[s] != kOpCASE1 || A.Image[s + 4] != kOpCASE2) return std::nullopt;
        std::size_t j = i + 1, end = End(l);
        std::string entries;
        for (; j < A.Lines.size(); ++j) {
            const TAssembledLine& e = A.Lines[j];
            // The whole table becomes one CASE2 line, so a label inside it would have no line to
            // stand on.
            if (!ShownLabel(e).empty()) return std::nullopt;
            if (End(e) > Start(e)) {
                // The table's bytes must follow each other without a gap, as they are copied as
                // one run.
                if (Start(e) != end) return std::nullopt;
                end = End(e);
            }
            if (e.CaseEnd) break;
        }
        if (j == A.Lines.size()) return std::nullopt;
        const std::size_t count = A.Image[s + 1];
        // Each case takes a value and a two-byte address, and the default a two-byte address: a
        // count of 2 needs 8 bytes.
        if (end - (s + 5) != 3 * count + 2) return std::nullopt;
        const std::string caseLabel = ShownLabel(l);
        Push(caseLabel, std::string(OpcodeTable[kOpCASE1].Mnemonic), HexBytes(&A.Image[s + 1], 3),
             JoinDescription(l.Statement, l.Comment));
        Push({}, std::string(OpcodeTable[kOpCASE2].Mnemonic), HexBytes(&A.Image[s + 5], end - (s + 5)), {});
        // The table's source lines follow as text without bytes, so their statements stay
        // readable.
        for (std::size_t k = i + 1; k <= j; ++k) PushText(A.Lines[k]);
        return j;
    }

    const TAssembly& A;
    TDialectProgram& P;
    std::unordered_set<std::string> FShown;
};

}  // namespace

std::optional<TSourceSyntax> ParseSourceSyntax(std::string_view name)
{
    if (name == "kelvane") return TSourceSyntax::Kelvane;
    if (name == "pasm") return TSourceSyntax::Pasm;
    if (name == "yasm") return TSourceSyntax::Yasm;
    return std::nullopt;
}

std::string FormatDialectMessage(const TDialectMessage& message, bool warning)
{
    std::string s = message.File + ":" + std::to_string(message.Line) + ": ";
    if (warning) s += "warning: ";
    return s + message.Text;
}

TReadTextFile DiskTextReader()
{
    return [](const std::string& path) -> std::optional<std::string> {
        try {
            bool truncated = false;
            // Going through u8string makes the path's bytes count as UTF-8 on each platform.
            const std::u8string name(path.begin(), path.end());
            std::string text = ReadFileBounded(std::filesystem::path(name), kMaxSourceFileSize, &truncated);
            // A cut text would assemble to a different program, so it counts as unreadable.
            if (truncated) return std::nullopt;
            return text;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
}

// The name is joined to the including file's folder: "inc.asm" from "src/main.asm" gives
// "src/inc.asm".
std::string IncludePath(std::string_view including, std::string_view name)
{
    const std::u8string n(name.begin(), name.end()), f(including.begin(), including.end());
    const std::filesystem::path p(n);
    const std::u8string joined = p.is_absolute() ? p.u8string() : (std::filesystem::path(f).parent_path() / p).u8string();
    return std::string(joined.begin(), joined.end());
}

// The views point into text, which must outlive them. A closing LF adds no empty line: "a\n" is
// one line, "a\n\nb" three.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

std::string UpperName(std::string_view text) { return UpperAscii(text); }

std::string TidyText(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string s(text.substr(b, e - b));
    for (char& c : s)
        if (c == '\t') c = ' ';
    return s;
}

void RenderAssembly(const TAssembly& assembly, TDialectProgram& program) { TRenderer(assembly, program).Run(); }
