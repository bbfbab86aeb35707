/*
 * Turns worksheet lines into source text and source text back into worksheet lines. ReadSourceFile
 * loads the bytes and hands them to ParseSource, which cuts them into lines and lets ReadLine take
 * label, OP code, operand and description off a TLineReader; the reader's Error carries the first
 * problem back up with its line number. WriteSource goes the other way through WriteLine, which
 * pads the fields to columns and quotes those that would not read back plainly. The Quote
 * functions and the stop characters in ReadLine are two halves of one rule, so a change to either
 * needs the matching change in the other. The .ORG line is not kept among the lines: its address
 * and its place are stored beside them.
 */
#include "uSourceFile.h"

#include "uFileIO.h"
#include "HexText.h"

#include <algorithm>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kOrg = ".ORG";

// Columns of the written fields; a longer field is followed by a single blank.
constexpr std::size_t kOpCodeColumn = 8, kOperandColumn = 16, kDescriptionColumn = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Folds only a, so b must already be upper case; the calls here pass kOrg as b. Only ASCII letters
// are folded, whatever the locale.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                       [](char x, char y) { return (x >= 'a' && x <= 'z' ? x - 'a' + 'A' : x) == y; });
}

bool HasAny(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != text.npos; }

// Texts a plain field can never hold: control characters, a leading quote, blanks at either end.
bool NeedsQuotes(std::string_view text)
{
    if (text.empty()) return false;
    if (text.front() == '"' || IsBlank(text.front()) || IsBlank(text.back())) return true;
    return std::any_of(text.begin(), text.end(), IsControl);
}

// Inside quotes a quote is doubled and control characters become escapes, the exact inverse of
// QuotedField. Unquoted text goes out unchanged, backslashes included, because the plain reading
// knows no escapes.
void AppendField(std::string& out, std::string_view text, bool quote)
{
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\"\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Two digits, since QuotedField takes exactly two after \x: byte 0x1B is written as
            // \x1B, and a digit that follows in the text is not swallowed.
            if (IsControl(c)) out.append("\\x").append(IntToHex(static_cast<unsigned char>(c), 2));
            else out += c;
        }
    }
    out += '"';
}

// A plain label ends at its first ':', and a leading byte-order mark would be skipped on the first line.
bool QuoteLabel(std::string_view label)
{
    return NeedsQuotes(label) || HasAny(label, " :;\"") || label.starts_with(kBom);
}

bool QuoteOpCode(std::string_view opcode)
{
    // An empty OP code is written as "" when only an operand is present; otherwise the operand
    // would be read back as the OP code. A bare .ORG would be taken for the start location line,
    // which the leading quote prevents. Tabs are covered by NeedsQuotes as control characters.
    return opcode.empty() || NeedsQuotes(opcode) || HasAny(opcode, " ;") || EqualsNoCase(opcode, kOrg);
}

// Inner blanks need no quotes, because a plain operand runs up to the ';'.
bool QuoteOperand(std::string_view operand) { return NeedsQuotes(operand) || HasAny(operand, ";"); }

// Columns count characters, not bytes, so that fields line up in an editor.
void PadTo(std::string& out, std::size_t lineStart, std::size_t column)
{
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts as one column.
    const auto width = static_cast<std::size_t>(std::count_if(
        out.begin() + static_cast<std::ptrdiff_t>(lineStart), out.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    // "LOOP:" is 5 characters wide and gets 3 blanks to reach column 8. A width of 8 or more still
    // gets one blank, without which the two fields would run together.
    out.append(width < column ? column - width : 1, ' ');
}

}  // namespace

// WriteLine puts a ':' after the label, so one that the cell already ends with is dropped: "LOOP:"
// gives "LOOP" and reads back without its colon. If the shortened name would need quotes, as in "A
// B:", the label stays whole and is quoted with its colon. The result is a view into the argument
// and must not outlive it.
std::string_view FileLabel(std::string_view label)
{
    if (label.size() < 2 || !label.ends_with(':')) return label;
    const std::string_view name = label.substr(0, label.size() - 1);
    return QuoteLabel(name) ? label : name;
}

namespace {

// Appends one line without its line end, which WriteSource adds. A line with no field at all
// leaves nothing, and reads back as an empty line.
void WriteLine(std::string& out, const TSourceLine& l)
{
    const std::size_t start = out.size();
    if (l.Label.empty() && l.OpCode.empty() && l.Operand.empty()) {
        if (!l.Description.empty()) {
            out += "; ";
            AppendField(out, l.Description, NeedsQuotes(l.Description));
        }
        return;
    }
    if (!l.Label.empty()) {
        const std::string_view label = FileLabel(l.Label);
        AppendField(out, label, QuoteLabel(label));
        out += ':';
    }
    if (!l.OpCode.empty() || !l.Operand.empty()) {
        // Without a label this writes eight blanks; ReadLine needs at least one in front, or it
        // would take the OP code for a label.
        PadTo(out, start, kOpCodeColumn);
        AppendField(out, l.OpCode, QuoteOpCode(l.OpCode));
    }
    if (!l.Operand.empty()) {
        PadTo(out, start, kOperandColumn);
        AppendField(out, l.Operand, QuoteOperand(l.Operand));
    }
    if (!l.Description.empty()) {
        PadTo(out, start, kDescriptionColumn);
        out += "; ";
        AppendField(out, l.Description, NeedsQuotes(l.Description));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads one text line, its trailing blanks already cut off.
class TLineReader {
public:
    TLineReader(std::string_view text, int number) : FText(text), FNumber(number) {}

    std::optional<TSourceError> Error;

    bool AtEnd() const { return FPos >= FText.size(); }
    char Peek() const { return FText[FPos]; }
    std::string_view Rest() const { return FText.substr(FPos); }
    void Skip(std::size_t n) { FPos += n; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Peek())) ++FPos;
    }

    // The field from a plain run up to one of stops, or a quoted text.
    std::string Field(std::string_view stops)
    {
        if (!AtEnd() && Peek() == '"') return QuotedField();
        // With no stop character found the field runs to the end of the line. The stop itself is
        // not consumed, so the caller can see what ended the field.
        const std::size_t end = std::min(FText.find_first_of(stops, FPos), FText.size());
        std::string field(FText.substr(FPos, end - FPos));
        FPos = end;
        return field;
    }

    void Fail(std::string message)
    {
        // The first error stays, and later ones do not overwrite it.
        if (!Error) Error = TSourceError{FNumber, std::move(message)};
    }

private:
    // Starts with FPos on the opening quote and leaves it just behind the closing one. A backslash
    // does not protect a quote: in \" the backslash is kept as text and the quote closes the
    // field, unless a second quote follows.
    std::string QuotedField()
    {
        std::string out;
        for (std::size_t i = FPos + 1; i < FText.size(); ++i) {
            const char c = FText[i];
            if (c == '"') {
                if (i + 1 < FText.size() && FText[i + 1] == '"') {
                    out += '"';
                    ++i;
                    continue;
                }
                FPos = i + 1;
                return out;
            }
            if (c == '\\' && i + 1 < FText.size()) {
                // A backslash before any other character stands for itself.
                const char e = FText[i + 1];
                if (e == '\\' || e == 'n' || e == 'r' || e == 't') {
                    out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : '\\';
                    ++i;
                    continue;
                }
                // The bound makes sure that both digits lie within the line. For \x1B the result
                // is 1 << 4 | 11 = 27, and i moves on to the last digit; with fewer than two
                // hexadecimal digits the backslash stays as text.
                if (e == 'x' && i + 3 < FText.size() && HexDigit(FText[i + 2]) >= 0 && HexDigit(FText[i + 3]) >= 0) {
                    out += static_cast<char>(HexDigit(FText[i + 2]) << 4 | HexDigit(FText[i + 3]));
                    i += 3;
                    continue;
                }
            }
            out += c;
        }
        FPos = FText.size();
        Fail("unterminated quote");
        return out;
    }

    std::string_view FText;
    int FNumber;
    std::size_t FPos = 0;
};

}  // namespace

bool IsHeaderLine(const TSourceLine& line) { return line.Label.empty() && line.OpCode.empty() && line.Operand.empty(); }

namespace {

// The word must end there or be followed by a blank, so ".ORGX" is not a start location line.
bool StartsWithOrg(std::string_view text)
{
    return text.size() >= kOrg.size() && EqualsNoCase(text.substr(0, kOrg.size()), kOrg) &&
           (text.size() == kOrg.size() || IsBlank(text[kOrg.size()]));
}

// After a field only blanks may come, then one of the characters in next or the end of the line.
bool ExpectSeparator(TLineReader& r, std::string_view next)
{
    // A plain field has stopped at a blank, a ';' or the end of the line, so this can fail only
    // after a quoted one.
    if (r.AtEnd() || IsBlank(r.Peek()) || next.find(r.Peek()) != next.npos) return true;
    r.Fail("blank expected after the closing quote");
    return false;
}

// Gives nothing only after r.Error has been set; ParseSource dereferences the error without
// testing it, so a new failing path must call Fail first.
std::optional<TSourceLine> ReadLine(TLineReader& r)
{
    TSourceLine line;
    // Column one decides: any character there other than a blank or ';' begins a label. "NOPW" at
    // the very start of a line is therefore an error, while " NOPW" is an instruction.
    if (!r.AtEnd() && !IsBlank(r.Peek()) && r.Peek() != ';') {
        if (r.Peek() == '"') {
            line.Label = r.Field({});
            if (r.Error) return std::nullopt;
            if (r.AtEnd() || r.Peek() != ':') {
                r.Fail("':' expected after the label");
                return std::nullopt;
            }
        } else {
            line.Label = r.Field(":; \t");
            if (r.AtEnd() || r.Peek() != ':') {
                r.Fail("a label ends with ':'; an instruction line starts with a blank or tab");
                return std::nullopt;
            }
        }
        r.Skip(1);
    }
    // No blank is required after the colon, so "L1:NOPW" reads as label and OP code.
    r.SkipBlanks();
    if (!r.AtEnd() && r.Peek() != ';') {
        line.OpCode = r.Field("; \t");
        if (r.Error || !ExpectSeparator(r, ";")) return std::nullopt;
        r.SkipBlanks();
    }
    if (!r.AtEnd() && r.Peek() != ';') {
        if (r.Peek() == '"') {
            line.Operand = r.Field({});
            if (r.Error) return std::nullopt;
            r.SkipBlanks();
            if (!r.AtEnd() && r.Peek() != ';') {
                r.Fail("';' expected after the operand");
                return std::nullopt;
            }
        } else {
            std::string operand = r.Field(";");
            while (!operand.empty() && IsBlank(operand.back())) operand.pop_back();
            // Tabs separate operand bytes as blanks do; a tab typed into the cell is written quoted.
            std::replace(operand.begin(), operand.end(), '\t', ' ');
            line.Operand = operand;
        }
    }
    // Whatever is left begins with ';' here, because the branches above stop at one or have
    // returned with an error.
    if (!r.AtEnd()) {
        r.Skip(1);  // the ';'
        r.SkipBlanks();
        if (!r.AtEnd() && r.Peek() == '"') {
            line.Description = r.Field({});
            if (r.Error) return std::nullopt;
            if (!r.AtEnd()) {
                r.Fail("nothing may follow the quoted description");
                return std::nullopt;
            }
        } else {
            // A plain description takes the rest literally, with further ';' characters and
            // backslashes as they stand.
            line.Description = std::string(r.Rest());
        }
    }
    return line;
}

// ".ORG hhhh": one to four significant hexadecimal digits.
std::optional<std::uint16_t> ReadOrg(TLineReader& r)
{
    r.SkipBlanks();
    r.Skip(kOrg.size());
    r.SkipBlanks();
    const std::int32_t v = HexToIntDef(r.Rest(), -1);
    if (v < 0 || v > 0xFFFF) {
        r.Fail(".ORG needs a start location from 0000 to FFFF and nothing after it");
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
}

}  // namespace

TSourceResult ParseSource(std::string_view text)
{
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    TSourceText source;
    // Counted before anything is allocated for the lines: a file of newlines alone would need far more
    // memory as worksheet lines than as text.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                       (text.empty() || text.back() == '\n' ? 0 : 1);
    const auto tooLong = [] {
        return TSourceError{static_cast<int>(kMaxSourceLines + 1),
                            "more than " + std::to_string(kMaxSourceLines) + " lines; a worksheet holds at most that many"};
    };
    // This is only the coarse bound; the exact one is checked after the loop, when it is known
    // whether a line was the .ORG line.
    if (lines > kMaxSourceLines + 1) return tooLong();  // one text line may be the .ORG line
    source.Lines.reserve(lines);
    int number = 0;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view raw = text.substr(0, lf);
        text.remove_prefix(lf == text.npos ? text.size() : lf + 1);
        ++number;
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        while (!raw.empty() && IsBlank(raw.back())) raw.remove_suffix(1);

        // The reader gets the line with its leading blanks, which ReadLine needs to tell an
        // instruction from a label. The stripped copy serves the .ORG test alone.
        TLineReader r(raw, number);
        std::string_view start = raw;
        while (!start.empty() && IsBlank(start.front())) start.remove_prefix(1);
        if (StartsWithOrg(start)) {
            if (source.Org) return TSourceError{number, "second .ORG"};
            // Empty and comment lines may come first, as a header; they stay the lines above.
            const bool header = std::all_of(source.Lines.begin(), source.Lines.end(), IsHeaderLine);
            if (!header) return TSourceError{number, ".ORG must come before the first instruction or label"};
            source.Org = ReadOrg(r);
            // Remembers how many header lines stood above, so that WriteSource can put .ORG back
            // in the same place.
            source.LinesBeforeOrg = source.Lines.size();
            if (r.Error) return *r.Error;
            continue;
        }
        std::optional<TSourceLine> line = ReadLine(r);
        if (!line) return *r.Error;
        source.Lines.push_back(std::move(*line));
    }
    if (source.Lines.size() > kMaxSourceLines) return tooLong();
    return source;
}

// Gives nothing when a progress report returns false, and the text built so far is dropped.
std::optional<std::string> WriteSource(const TSourceText& text, const TProgress& progress)
{
    const std::size_t total = text.Lines.size();
    std::string out;
    out.reserve(total * 40 + 16);
    // The .ORG line goes below the header lines it was read after, and above every other line.
    std::size_t org = 0;
    while (org < text.LinesBeforeOrg && org < total && IsHeaderLine(text.Lines[org])) ++org;
    // Runs one step past the last line, so that .ORG is still written when there are no lines or
    // only header lines.
    for (std::size_t i = 0; i <= total; ++i) {
        if (i == org && text.Org) out += std::string(kOrg) + ' ' + IntToHex(*text.Org, 4) + '\n';
        if (i == total) break;
        if (!ReportProgressEvery(progress, i, total)) return std::nullopt;
        WriteLine(out, text.Lines[i]);
        out += '\n';
    }
    if (!ReportProgress(progress, total, total)) return std::nullopt;
    return out;
}

// Dereferences the result untested, and so relies on an empty progress never stopping the writing.
std::string WriteSource(const TSourceText& text) { return *WriteSource(text, {}); }

// Gives "file:line: message", for example "demo.asm:12: second .ORG".
std::string FormatSourceError(std::string_view file, const TSourceError& error)
{
    std::string out(file);
    return out.append(":").append(std::to_string(error.Line)).append(": ").append(error.Message);
}

// The string alternative is an error message ready for display, not file content. Only
// filesystem_error is turned into one; other exceptions pass through to the caller.
std::variant<TSourceText, std::string> ReadSourceFile(const std::filesystem::path& file)
{
    const std::u8string name8 = file.u8string();
    const std::string name(name8.begin(), name8.end());
    std::string bytes;
    bool truncated = false;
    try {
        bytes = ReadFileBounded(file, kMaxSourceFileSize, &truncated);
    } catch (const std::filesystem::filesystem_error& e) {
        return std::string(e.what());
    }
    // Must come before parsing: a file cut off at the limit could otherwise read as a shorter but
    // valid source.
    if (truncated) return name + ": larger than " + std::to_string(kMaxSourceFileSize >> 20) + " MB";
    // Lines ended by CR alone (old Mac OS) would read as one long line; the writer never leaves a lone CR.
    for (std::size_t cr = bytes.find('\r'); cr != std::string::npos; cr = bytes.find('\r', cr + 1)) {
        if (cr + 1 < bytes.size() && bytes[cr + 1] == '\n') continue;
        // The line number is one more than the count of LFs before the CR, which agrees with the
        // numbering in ParseSource.
        const auto line = static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cr), '\n')) + 1;
        return FormatSourceError(name, {line, "a line ends in CR alone; save the file with LF or CR LF line ends"});
    }
    TSourceResult result = ParseSource(bytes);
    if (const auto* error = std::get_if<TSourceError>(&result)) return FormatSourceError(name, *error);
    return std::move(std::get<TSourceText>(result));
}
