/*
 * Checks the source text format in both directions: WriteSource turns a TSourceText into text, and
 * ParseSource turns text into either a TSourceText or a TSourceError. The tests compare whole
 * sources through Show, which flattens the start location and the four fields of each line into
 * one string, so that a mismatch prints as readable text. Parsed unwraps a successful parse, and
 * AsWritten applies the one change that writing makes to a label. Tables of fixed cases pin the
 * exact output, the tolerated input and the error messages; a seeded random test then tries
 * mixtures that the tables do not list.
 */
#include "uSourceFile.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A parse error is added as a non-fatal failure and an empty source is returned, so the caller's
// comparison still runs and the SCOPED_TRACE around it still tells which case failed.
TSourceText Parsed(std::string_view text)
{
    const TSourceResult r = ParseSource(text);
    if (const auto* e = std::get_if<TSourceError>(&r)) ADD_FAILURE() << "line " << e->Line << ": " << e->Message;
    const auto* source = std::get_if<TSourceText>(&r);
    return source ? *source : TSourceText{};
}

// What a file gives back for source: a label typed with its colon reads back without it.
TSourceText AsWritten(TSourceText s)
{
    // Works on the parameter's own copy, so the caller's source keeps the label as typed.
    // FileLabel is expected to cut the colon from "START:" but to leave "A::" and ":" whole, since
    // those two are written in quotes and read back with their colons.
    for (TSourceLine& l : s.Lines) l.Label = FileLabel(l.Label);
    return s;
}

// Brackets make empty fields and blanks at a field's edges visible in a failure message.
std::string Show(const TSourceText& s)
{
    // A missing start location adds no line at all, so it differs from a start location of 0,
    // which shows as "org 0". The number is decimal: 0xC100 shows as "org 49408".
    std::string out = s.Org ? "org " + std::to_string(*s.Org) + "\n" : "";
    for (const TSourceLine& l : s.Lines)
        out += "[" + l.Label + "][" + l.OpCode + "][" + l.Operand + "][" + l.Description + "]\n";
    return out;
}

}  // namespace

TEST(SourceFile, WritesFieldsInColumnsAndReadsThemBack)
{
    // Covers the combinations of filled and empty fields, with a wholly empty line in the middle
    // that must survive as a blank text line.
    const TSourceText source{0xC100,
                             {{"START", "LIDP", "C1 80", "point at the table"},
                              {"", "LIA", "5A", ""},
                              {},
                              {"", "", "", "only a description"},
                              {"LOOP", "", "", ""},
                              {"LONGLABEL", "CALL", "12 34", ""},
                              {"", "", "12", "operand without OP code"},
                              {"END", "", "", "label and description"},
                              {"", "RTN", "", ""}}};
    // The OP code starts at column 8, the operand at 16 and the semicolon at 32, counted from 0.
    // "LONGLABEL:" is 10 characters long, so one blank follows and CALL starts at 11; its operand
    // is back at column 16. The empty OP code before an operand is written as "", because
    // otherwise 12 would be read as the OP code. A description on its own starts at column 0,
    // without padding.
    const std::string text = ".ORG C100\n"
                             "START:  LIDP    C1 80           ; point at the table\n"
                             "        LIA     5A\n"
                             "\n"
                             "; only a description\n"
                             "LOOP:\n"
                             "LONGLABEL: CALL 12 34\n"
                             "        \"\"      12              ; operand without OP code\n"
                             "END:                            ; label and description\n"
                             "        RTN\n";
    EXPECT_EQ(WriteSource(source), text);
    EXPECT_EQ(Show(Parsed(text)), Show(source));
    // No start location and no lines give no text at all, not even a line end.
    EXPECT_EQ(WriteSource({}), "");
    // The start location is padded to four hexadecimal digits, and a source without lines still
    // writes it.
    EXPECT_EQ(WriteSource({0x0005, {}}), ".ORG 0005\n");
}

// Each text is put into one field of an otherwise empty line with an OP code, written, and read back.
TEST(SourceFile, QuotesOnlyTextsThatCannotBeWrittenPlainly)
{
    struct Case {
        const char* name;
        TSourceLine line;
        // The expected text line without its LF, which the loop adds.
        std::string written;
    };
    // A field is quoted only where its plain form would read differently. A colon ends a label but
    // is plain in an OP code, a blank ends an OP code but is plain inside an operand, and a
    // semicolon is plain only in the description. Inside quotes, a quote and a backslash are
    // doubled: a"b becomes "a""b". Padding counts characters, not bytes: ÄÖ: is three characters
    // and gets five blanks to reach column 8. The string with the zero byte is given its length,
    // since a plain literal would end at that byte.
    const Case cases[] = {
        {"label with a quote", {"a\"b", "RTN", "", ""}, "\"a\"\"b\": RTN"},
        {"label with a blank", {"a b", "RTN", "", ""}, "\"a b\":  RTN"},
        {"label with a colon", {"a:b", "RTN", "", ""}, "\"a:b\":  RTN"},
        // A label typed with its colon is written as a person writes it, and reads back as the same name.
        {"label typed with its colon", {"START:", "RTN", "", ""}, "START:  RTN"},
        {"label typed with two colons", {"A::", "RTN", "", ""}, "\"A::\":  RTN"},
        {"label that is a colon", {":", "RTN", "", ""}, "\":\":    RTN"},
        {"label with a semicolon", {"a;b", "RTN", "", ""}, "\"a;b\":  RTN"},
        {"label after a byte-order mark", {"\xEF\xBB\xBFx", "RTN", "", ""}, "\"\xEF\xBB\xBFx\":   RTN"},
        {"label looking like the directive", {".ORG", "RTN", "", ""}, ".ORG:   RTN"},
        {"OP code with a blank", {"", "LI A", "", ""}, "        \"LI A\""},
        {"OP code with a semicolon", {"", "A;B", "", ""}, "        \"A;B\""},
        {"OP code that reads as the directive", {"", ".org", "C100", ""}, "        \".org\"  C100"},
        {"OP code with a colon stays plain", {"", "A:B", "", ""}, "        A:B"},
        {"operand with a semicolon", {"", "CALL", "12;34", ""}, "        CALL    \"12;34\""},
        {"operand with blanks around", {"", "CALL", " 12 ", ""}, "        CALL    \" 12 \""},
        {"operand starting with a quote", {"", "CALL", "\"1", ""}, "        CALL    \"\"\"1\""},
        {"operand with a quote inside stays plain", {"", "CALL", "1\"2", ""}, "        CALL    1\"2"},
        {"description with a semicolon stays plain", {"", "RTN", "", "a; b"}, "        RTN                     ; a; b"},
        {"description with a leading blank", {"", "RTN", "", " x"}, "        RTN                     ; \" x\""},
        {"description starting with a quote", {"", "RTN", "", "\"hi\""}, "        RTN                     ; \"\"\"hi\"\"\""},
        {"line breaks and tabs escaped", {"", "RTN", "", "a\nb\r\tc"}, "        RTN                     ; \"a\\nb\\r\\tc\""},
        {"other control characters in hex",
         {"", "RTN", "", std::string("a\0b\x7F", 4)},
         "        RTN                     ; \"a\\x00b\\x7F\""},
        {"backslash plain, doubled in quotes", {"", "RTN", "C:\\x", " C:\\x"}, "        RTN     C:\\x            ; \" C:\\\\x\""},
        {"non-ASCII stays as it is", {"ÄÖ", "RTN", "", "ü€"}, "ÄÖ:     RTN                     ; ü€"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a start location there is no .ORG line, so the output is exactly the one line
        // under test.
        const TSourceText source{std::nullopt, {c.line}};
        const std::string written = WriteSource(source);
        EXPECT_EQ(written, c.written + "\n");
        // AsWritten changes only the case typed as "START:"; all others must come back exactly as
        // they went in.
        EXPECT_EQ(Show(Parsed(written)), Show(AsWritten(source)));
    }
}

TEST(SourceFile, ReadsForgivingly)
{
    struct Case {
        const char* name;
        std::string text;
        TSourceText expected;
    };
    // Addresses count by value, so c1 gives 0x00C1 and the eight digits 0000C100 give 0xC100. A
    // tab inside a plain operand becomes a blank, but stays a tab in a description or inside
    // quotes. An escape that is not complete, such as \x4 with one digit, is kept as typed. The
    // first colon ends the label, so "A:B: x" has label A and OP code "B:". A final LF ends the
    // last line and does not begin another: "\n   \n;\n" is three lines.
    const Case cases[] = {
        {"lower case directive and digits", ".org c1\n", {0x00C1, {}}},
        {"indented directive, tab before the address", "  .ORG\t0000C100\n", {0xC100, {}}},
        {"byte-order mark, CR LF", "\xEF\xBB\xBF.ORG C100\r\n\trtn\r\n", {0xC100, {{"", "rtn", "", ""}}}},
        {"tabs between fields, trailing blanks cut",
         "L:\tcall\t12 34 \t;\tnote  \t\n",
         {std::nullopt, {{"L", "call", "12 34", "note"}}}},
        {"no blank after the colon or before the semicolon", "L:RTN;x\n", {std::nullopt, {{"L", "RTN", "", "x"}}}},
        {"operand runs to the semicolon", "  LIA 5A;x\n", {std::nullopt, {{"", "LIA", "5A", "x"}}}},
        {"tabs inside a plain operand are blanks", "  CALL 12\t34 ; a\tb\n", {std::nullopt, {{"", "CALL", "12 34", "a\tb"}}}},
        {"last line without a line end", "  RTN", {std::nullopt, {{"", "RTN", "", ""}}}},
        {"blank lines and a lone semicolon are empty lines", "\n   \n;\n", {std::nullopt, {{}, {}, {}}}},
        {"a second colon belongs to the OP code", "A:B: x\n", {std::nullopt, {{"A", "B:", "x", ""}}}},
        {"unknown escape keeps its backslash", "  RTN ; \"a\\qb\\x4\"\n", {std::nullopt, {{"", "RTN", "", "a\\qb\\x4"}}}},
        {"escapes in any case", "  \"\\x4a\\x4A\"\n", {std::nullopt, {{"", "JJ", "", ""}}}},
        {"quoted empty label", "\"\": RTN\n", {std::nullopt, {{"", "RTN", "", ""}}}},
        {"raw tab inside quotes", "  \"a\tb\"\n", {std::nullopt, {{"", "a\tb", "", ""}}}},
        {"directive text after a label is a line", "X: .ORG C100\n", {std::nullopt, {{"X", ".ORG", "C100", ""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(Parsed(c.text)), Show(c.expected));
    }
}

TEST(SourceFile, UnreadableLinesNameTheirLine)
{
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"\"label: RTN\n", 1, "unterminated quote"},
        {"  RTN\n  \"RTN\n", 2, "unterminated quote"},
        {"\n\n  CALL \"12 34 ; x\n", 3, "unterminated quote"},
        {"  RTN ; \"x\n", 1, "unterminated quote"},
        {"  RTN ; \"x\"\"\n", 1, "unterminated quote"},
        {".ORG C100\n  RTN\n.ORG C200\n", 3, "second .ORG"},
        {"; header\n  RTN\n.ORG C100\n", 3, ".ORG must come before the first instruction or label"},
        {"\r\nstart:\r\n  .org C100\r\n", 3, ".ORG must come before the first instruction or label"},
        {".ORG\n", 1, ".ORG needs a start location from 0000 to FFFF and nothing after it"},
        {".ORG 10000\n", 1, ".ORG needs a start location from 0000 to FFFF and nothing after it"},
        {".ORG C100 ; start\n", 1, ".ORG needs a start location from 0000 to FFFF and nothing after it"},
        {"  RTN\nRTN\n", 2, "a label ends with ':'; an instruction line starts with a blank or tab"},
        {"two words: RTN\n", 1, "a label ends with ':'; an instruction line starts with a blank or tab"},
        {"\"a b\" RTN\n", 1, "':' expected after the label"},
        {"  \"RTN\"x\n", 1, "blank expected after the closing quote"},
        {"  CALL \"12\" 34\n", 1, "';' expected after the operand"},
        {"  RTN ; \"a\" b\n", 1, "nothing may follow the quoted description"},
    };
    for (const Case& c : cases) {
        // These cases have no name, so the text itself identifies the one that failed.
        SCOPED_TRACE(c.text);
        const TSourceResult r = ParseSource(c.text);
        const auto* e = std::get_if<TSourceError>(&r);
        // If the text parses after all, there is no error to dereference, so the test ends here
        // instead of going on to the next case.
        ASSERT_NE(e, nullptr);
        // Compares line and message together. The extra parentheses keep the macro from splitting
        // its arguments at the comma inside the braces.
        EXPECT_EQ(*e, (TSourceError{c.line, c.message}));
    }
    EXPECT_EQ(FormatSourceError("prog.asm", {7, "second .ORG"}), "prog.asm:7: second .ORG");
}

// A header of comments and empty lines may stand above .ORG: its lines stay worksheet lines above the
// first instruction, are written back above .ORG and count as text lines for messages.
TEST(SourceFile, OrgMayFollowAHeaderOfCommentsAndEmptyLines)
{
    const std::string text = "; divide by two\n\n.ORG C100\n  RTN\n";
    const TSourceResult r = ParseSource(text);
    const auto* source = std::get_if<TSourceText>(&r);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Org, 0xC100);
    // Has to be fatal, because the checks below index up to Lines[2]. The three lines are the
    // comment, the blank line and RTN; .ORG itself makes none.
    ASSERT_EQ(source->Lines.size(), 3u);
    EXPECT_EQ(source->Lines[0].Description, "divide by two");
    EXPECT_EQ(source->Lines[2].OpCode, "RTN");
    // .ORG goes back to where it stood, while RTN moves from column 2 to column 8.
    EXPECT_EQ(WriteSource(*source), "; divide by two\n\n.ORG C100\n        RTN\n");
    EXPECT_EQ(SourceLineNumber(*source, 1), 2);
    EXPECT_EQ(SourceLineNumber(*source, 2), 4);
}

TEST(SourceFile, MoreLinesThanAWorksheetHoldsAreRefusedBeforeTheyAreRead)
{
    // Each LF alone is one empty line, so this text is exactly one line over the limit.
    const TSourceResult r = ParseSource(std::string(kMaxSourceLines + 1, '\n'));
    const auto* e = std::get_if<TSourceError>(&r);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->Message.find("1000000 lines"), std::string::npos) << e->Message;
    // The limit itself is still accepted.
    EXPECT_TRUE(std::holds_alternative<TSourceText>(ParseSource(std::string(kMaxSourceLines, '\n'))));
}

// Random worksheets whose cells are built from the characters that the format treats specially.
TEST(SourceFile, AnyWorksheetTextSurvivesWriteAndRead)
{
    // The zero byte needs the count constructor, because a string built from the literal "\0"
    // would be empty. \xFF is no valid UTF-8, so bytes that form no character must survive too.
    static const std::string kPieces[] = {"",   " ",  "\t",  ":",     ";",      "\"",     "\"\"",        "\\",
                                          "\\n", "\\x41", "\n", "\r",   "\r\n",   std::string(1, '\0'), "\x7F", "a",
                                          "Z",  "LIA", ".ORG", ".org", "12 34", "\xEF\xBB\xBF", "é",   "\xFF", "  x"};
    // A fixed seed gives the same worksheets in each run, so a failing round can be repeated.
    std::mt19937 random(20260101);
    const auto text = [&] {
        std::string t;
        // About a third of the fields are left empty, so that lines with missing fields come up
        // often; the others join one to five pieces.
        if (random() % 3 == 0) return t;
        for (unsigned n = random() % 5 + 1; n > 0; --n) t += kPieces[random() % std::size(kPieces)];
        return t;
    };
    for (int round = 0; round < 500; ++round) {
        TSourceText source;
        // About half of the rounds have a start location; the cast keeps the low 16 bits, so every
        // address can occur.
        if (random() % 2) source.Org = static_cast<std::uint16_t>(random());
        // Elements of a braced list are evaluated from left to right, so the fields take their
        // random numbers in a fixed order.
        for (unsigned n = random() % 8; n > 0; --n) source.Lines.push_back({text(), text(), text(), text()});
        const std::string written = WriteSource(source);
        SCOPED_TRACE(written);
        // One text line per worksheet line, each ended by LF alone.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), std::ssize(source.Lines) + (source.Org ? 1 : 0));
        // A CR inside a field must come out as the escape \r, never as the raw character, which
        // could be taken for part of a line end.
        EXPECT_EQ(written.find('\r'), std::string::npos);
        EXPECT_EQ(Show(Parsed(written)), Show(AsWritten(source)));
    }
}
