/*
 * Checks the way between source text and worksheet: text goes through Read and LoadSource into a
 * TWorksheet, and SaveSource with WriteSource brings it back. Cells flattens the worksheet into
 * one string, optionally with M code and Address, for comparison with fixed text or with another
 * worksheet. The main rule is that opening a source gives the same cells as typing it, and that
 * saving and opening again keeps them. The last test passes the source and the loaded worksheet to
 * CheckOpened, which reports what was dropped or cannot be assembled.
 */
#include "WorksheetFixture.h"
#include "uWorksheetSource.h"

#include <random>

namespace {

// Text that does not parse fails the test without ending it; the empty source returned then loads
// as a worksheet of one empty line.
TSourceText Read(std::string_view text)
{
    const TSourceResult r = ParseSource(text);
    if (const auto* e = std::get_if<TSourceError>(&r)) ADD_FAILURE() << "line " << e->Line << ": " << e->Message;
    const auto* source = std::get_if<TSourceText>(&r);
    return source ? *source : TSourceText{};
}

// Label, OP code, Operand, Description and M code of every line, one line of text each.
std::string Cells(const TWorksheet& sheet, bool withMCode = true)
{
    std::string out;
    for (const TWorksheetLine& l : sheet.Lines) {
        out += "[" + l.Label + "][" + l.OpCode + "][" + l.Operand + "][" + l.Description + "]";
        // A line without an address ends in a bare "@", so a missing address shows up in the
        // comparison as well.
        if (withMCode) out += " " + l.MCode + " @" + l.Address;
        out += "\n";
    }
    return out;
}

}  // namespace

TEST_F(WorksheetTest, OpenTypesEveryLine)
{
    // Differs from the .ORG in the text, so the check below proves that loading replaced it.
    Sheet.LocateAddress = 0x1234;
    LoadSource(Sheet, Read(".org c100\n"
                           "start: lia 5a ; load\n"
                           "\t78\t1234\n"
                           "\n"
                           "  foo 1\n"
                           "  call 12 zz\n"
                           "  \"\" 12 34 ; kept\n"
                           "  rtn 99\n"));
    EXPECT_EQ(Sheet.LocateAddress, 0xC100);
    // Typed forms are normalised: 78 becomes CALL, and 1234 becomes 12 34. FOO names no
    // instruction, so it loses its operand, has no address and takes no room: the next CALL is at
    // C105, three bytes after C102. That CALL has an unreadable second byte and is not counted
    // either, so RTN also gets C105.
    EXPECT_EQ(Cells(Sheet), "[start][LIA][5A][load] 02 5A @C100\n"
                            "[][CALL][12 34][] 78 12 34 @C102\n"
                            "[][][][]  @\n"
                            "[][FOO][][] ?? @\n"
                            "[][CALL][12 ??][] 78 12 ?? @C105\n"
                            "[][][12 34][kept] ?? @\n"
                            "[][RTN][][] 37 @C105\n");
    EXPECT_EQ(Sheet.RowOpcode(2), 0);  // added as the Down key adds lines
    EXPECT_EQ(Sheet.Commit.LastEditValue, kNoEditValue);

    // Loading replaces the earlier lines instead of adding to them: seven lines become one.
    LoadSource(Sheet, Read("  RTN\n"));
    EXPECT_EQ(Sheet.LocateAddress, 0xC100);  // no .ORG: the start location stays
    EXPECT_EQ(Cells(Sheet), "[][RTN][][] 37 @C100\n");
    LoadSource(Sheet, {});
    // An empty source still leaves one empty line. Its row opcode is kNoOpcode, unlike the empty
    // line inside a program above, which has 0.
    EXPECT_EQ(Cells(Sheet), "[][][][]  @\n");
    EXPECT_EQ(Sheet.RowOpcode(0), kNoOpcode);
}

// Labels resolve once, after the last line is in; each resolution depends only on the lines as they
// stand, so the cells are those of typing the file line by line with every label resolved on the way.
TEST_F(WorksheetTest, OpenResolvesLabelsAsTypingInOrderDoes)
{
    const std::string text = ".org c100\n"
                             "top:   LIA   05\n"
                             "again: DECA\n"
                             "       JRZP  out\n"
                             "       CALL  12 zz\n"
                             "       JRM   again\n"
                             "       JRNZP top\n"
                             "       JP    nowhere\n"
                             "again: INCB\n"
                             "out:   CAL   sub\n"
                             "sub:   RTN\n";
    const TSourceText source = Read(text);
    LoadSource(Sheet, source);

    // A second typist for a second worksheet, since the fixture's own one is bound to Sheet. The
    // using declaration makes the protected Type callable from the test.
    struct TTypist : TSheetTyping {
        explicit TTypist(TWorksheet& sheet) : TSheetTyping(sheet) {}
        using TSheetTyping::Type;
    };
    TWorksheet typed;
    // The typed worksheet never sees the .ORG line, so it is given the same start location by
    // hand.
    typed.LocateAddress = 0xC100;
    TTypist typist(typed);
    for (int i = 0; i < static_cast<int>(source.Lines.size()); ++i) {
        const TSourceLine& l = source.Lines[i];
        typist.Type(colLabel, i, l.Label);
        typist.Type(colOpCode, i, l.OpCode);
        if (!l.Operand.empty()) typist.Type(colOperand, i, l.Operand);
    }
    EXPECT_EQ(Cells(Sheet), Cells(typed));
    // Cells leaves out Problem and LabelOperand, so these are compared line by line.
    for (int i = 0; i < Sheet.LineCount(); ++i) {
        EXPECT_EQ(Sheet.Lines[i].Problem, typed.Lines[i].Problem) << i;
        EXPECT_EQ(Sheet.Lines[i].LabelOperand, typed.Lines[i].LabelOperand) << i;
    }
    std::string problems;
    for (const TWorksheetLine& l : Sheet.Lines) problems += l.MCode + " @" + l.Address + " " + l.Problem + "\n";
    EXPECT_EQ(problems, "02 05 @C100 \n"
                        "43 @C102 \n"
                        "38 09 @C103 \n"
                        "78 12 ?? @C105 \n"  // the Address cell its OP code commit gave
                        "2D ?? @C105 label defined twice: again\n"
                        "28 ?? @C107 wrong direction: 0x08 back\n"
                        "79 ?? ?? @C109 unknown label: nowhere\n"
                        "C2 @C10C label defined twice: again, first on line 2\n"
                        "?? ?? @C10D out of range: 0xC10F\n"
                        "37 @C10F \n");
}

// Texts that typing line by line in order cannot give, but that the user got by editing lines again.
TEST_F(WorksheetTest, OpenKeepsOperandsThatLaterEditsLeft)
{
    struct Case {
        const char* name;
        std::string text, cells;
    };
    const Case cases[] = {
        {"operand beside an OP code that names no instruction", "  FOO 12 34 56\n  RTN\n",
         "[][FOO][12 34 56][] ?? @\n[][RTN][][] 37 @C100\n"},
        {"operand beside blanks typed as OP code", "  \"\" 12\n  RTN\n", "[][][12][] ?? @\n[][RTN][][] 37 @C100\n"},
        {"table of one case beside an unknown OP code", "  FOO 01 00 00 00 00\n", "[][FOO][01 00 00 00 00][] ?? @\n"},
        {"CASE2 typed under an earlier count", "  CASE1 01 00 00\n  CASE2 01 00 00 02 00 00 00 00\n  RTN\n",
         "[][CASE1][01 00 00][] 7A 01 00 00 @C100\n[][CASE2][01 00 00 02 00 00 00 00][] 69 01 00 00 02 00 00 00 00 "
         "@C104\n[][RTN][][] 37 @C10D\n"},
        {"CASE2 kept after its CASE1 went", "  CASE2 01 00 00 00 00\n  RTN\n",
         "[][CASE2][01 00 00 00 00][] 69 01 00 00 00 00 @C100\n[][RTN][][] 37 @C106\n"},
        {"label operand beside an OP code that names no instruction", "  FOO zz\n  RTN\n",
         "[][FOO][zz][] ?? @\n[][RTN][][] 37 @C100\n"},
        {"LP's unreadable operand beside an OP code that names no instruction", "  FOO 12 34 56 78 9A BC\n",
         "[][FOO][12 34 56 78 9A BC][] ?? @\n"},
        {"CASE2 with labels typed under an earlier count", "x: CASE1 02 00 00\n  CASE2 01 x x\n  RTN\n",
         "[x][CASE1][02 00 00][] 7A 02 00 00 @C100\n[][CASE2][01 x x][] 69 ?? ?? ?? ?? ?? @C104\n[][RTN][][] 37 @C10A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the texts has an .ORG, so every case starts at the C100 set by the fixture.
        LoadSource(Sheet, Read(c.text));
        EXPECT_EQ(Cells(Sheet), c.cells);
    }
}

// Worksheets made by random edits in any order, row inserts and deletes included, saved and opened.
TEST_F(WorksheetTest, OpenOfSaveShowsTheSameCells)
{
    // Mixes mnemonics in both cases, opcodes typed as hexadecimal numbers, names of no
    // instruction, blanks, and texts that need quotes in a file.
    const std::string opcodes[] = {"",      "  ",  "rtn",  "CALL", "78",   "16",  "7a",   "CASE1", "CASE2", "case2",
                                   ".DB",   ".db4", "LIDP", "FOO", "lp+3f", "LI A", "-dmy-", ".org", "\"x\"", ";",
                                   "JRNZP", "jrm",  "LP",   "cal", "JP"};
    const std::string operands[] = {"",   "12 34", "1234", "1 2", "zz",  "03 00 00", "01 C1 00", "5",
                                    "00", "12 3",  "-dmy-", " 7 ", "a;b", "00 00 00 00 00 00 00 00 00",
                                    "x",  "&C1",   "01 x zz", "0x50", "x 02 zz"};
    const std::string texts[] = {"", "x", "zz:", "a b", "a:b", "; c", "\"q\"", " lead", "two\nlines", "tab\there", "-dmy-"};
    std::mt19937 random(2024);
    // Generic, because the three lists are arrays of different lengths and therefore of different
    // types.
    const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    for (int round = 0; round < 300; ++round) {
        // Each round starts from a new worksheet, so that a failure depends only on its own 40
        // edits and start location.
        Sheet.New();
        Sheet.LocateAddress = static_cast<std::uint16_t>(random());
        for (int edit = 0; edit < 40; ++edit) {
            const int line = static_cast<int>(random() % 6);
            // Of ten draws, three go to the OP code, three to the operand, and one each to
            // inserting, deleting, label and description. Most edits thus change instructions, and
            // often lines that were filled before.
            switch (random() % 10) {
            // The drawn line can lie beyond the end; the limit turns that into adding a line at
            // the end.
            case 0: Sheet.InsertLine(std::min(line, Sheet.LineCount())); break;
            case 1: Sheet.DeleteLine(line); break;
            case 2: case 3: case 4: Type(colOpCode, line, pick(opcodes)); break;
            case 5: case 6: case 7: Type(colOperand, line, pick(operands)); break;
            case 8: Type(colLabel, line, pick(texts)); break;
            default: Type(colDescription, line, pick(texts)); break;
            }
        }
        const std::string saved = WriteSource(SaveSource(Sheet));
        SCOPED_TRACE(saved);
        // A fresh worksheet, so that what it shows can come only from the saved text.
        TWorksheet opened;
        LoadSource(opened, Read(saved));
        // A label typed with its colon ("zz:") comes back as the same name without it.
        TWorksheet expected = Sheet;
        for (TWorksheetLine& l : expected.Lines) l.Label = FileLabel(l.Label);
        // M code is left out here because it may differ on lines with blanks as OP code; the loop
        // below compares it where it must agree.
        EXPECT_EQ(Cells(opened, false), Cells(expected, false));
        EXPECT_EQ(opened.LocateAddress, Sheet.LocateAddress);
        // Saving what was opened must give the identical text, so repeated saving and opening
        // changes nothing further.
        EXPECT_EQ(WriteSource(SaveSource(opened)), saved);
        // Blanks typed as OP code leave "??" beside an empty OP code, which the file cannot tell apart.
        for (int i = 0; i < Sheet.LineCount(); ++i) {
            const TWorksheetLine& l = Sheet.Lines[i];
            if (l.OpCode.empty() && l.Operand.empty()) continue;
            EXPECT_EQ(opened.Lines[i].MCode, l.MCode) << i;
        }
        for (int i = 0; i < Sheet.LineCount(); ++i) EXPECT_EQ(opened.Lines[i].Problem, Sheet.Lines[i].Problem) << i;
    }
}

// Once every line of a source with a stale CASE2 table sat at one address, saved and opened again the
// last one moved: the pass gives the same addresses however the lines were typed.
TEST_F(WorksheetTest, OpenOfSaveKeepsTheAddressesOfTableLines)
{
    LoadSource(Sheet, Read(" CASE1 0\n CASE2 1 &0 0 0\n 2 -"));
    // Taken with M code and Address, because the addresses are what this test is about.
    const std::string first = Cells(Sheet);
    TWorksheet again;
    LoadSource(again, Read(WriteSource(SaveSource(Sheet))));
    EXPECT_EQ(Cells(again), first);
}

// What Open takes but not as written, and what it must not take, by text line.
TEST_F(WorksheetTest, OpenCheckWarnsOfDroppedBytesAndUnusedTwiceLabelsAndRefusesImpossiblePrograms)
{
    // Warnings are compared whole, with line and message; errors only by their text line.
    struct Case {
        const char* name;
        std::string text;
        std::vector<TSourceWarning> warnings;
        std::vector<int> errorLines;
    };
    std::string table = " CASE1 00 00 00\n CASE2";
    for (int k = 0; k < 256; ++k) table += " 01 C1 00";
    table += " 00 00\n";
    std::string huge = ".ORG 0000\n";
    for (int k = 0; k < 0x10000 / 8 + 1; ++k) huge += " .DB8 00 00 00 00 00 00 00 00\n";
    // "CALL 1234" brings no warning, since four digits are two bytes and CALL takes two. Label y
    // is also defined twice, but JP uses it, so only the unused x is listed.
    const Case cases[] = {
        {"surplus operand bytes", "; header\n.ORG C100\n LIA 12 34\n LIDP 1 2 3\n CALL 1234\n RTN 5\n",
         {{3, "2 operand bytes given, LIA takes 1; the rest is dropped"},
          {4, "3 operand bytes given, LIDP takes 2; the rest is dropped"},
          {6, "1 operand bytes given, RTN takes 0; the rest is dropped"}},
         {}},
        {"label defined twice and never used", "x: RTN\nx: RTN\ny: RTN\ny: RTN\n JP y\n",
         {{2, "label defined twice: x, first on line 1, and never used"}}, {}},
        {"a CASE2 table of 256 entries", table, {}, {2}},
        {"a program longer than the address space", huge, {}, {0x10000 / 8 + 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSourceText source = Read(c.text);
        LoadSource(Sheet, source);
        // Needs the source beside the worksheet, because surplus operand bytes are already gone
        // from the cells after loading.
        const TOpenCheck check = CheckOpened(source, Sheet);
        EXPECT_EQ(check.Warnings, c.warnings);
        std::vector<int> errorLines;
        for (const TSourceError& e : check.Errors) errorLines.push_back(e.Line);
        EXPECT_EQ(errorLines, c.errorLines);
    }
}
