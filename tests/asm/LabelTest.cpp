/*
 * Checks how names in operands become bytes: distances for relative jumps, full addresses for
 * calls, absolute jumps and LIDP, and targets inside CASE2 tables. Most tests type a routine cell
 * by cell and then read machine code, addresses and Problem texts back from the sheet. The
 * expected numbers follow from where each line lands, so the start address, C100 in the fixture's
 * sheet, and the lengths of the lines above matter. The last two tests need no sheet and call the
 * source format and the spelled-operand functions directly.
 */
#include "WorksheetFixture.h"

#include "uLabels.h"
#include "uSourceFile.h"

#include <random>
#include <string>
#include <vector>

namespace {

struct TRoutineLine {
    std::string label, opcode, operand;
};

// Each cell as the grid reports a closed editor: the final text twice.
void TypeRoutine(TWorksheet& sheet, const std::vector<TRoutineLine>& routine)
{
    // Rows are appended until the wanted one exists, because a report for a line past the end
    // changes nothing.
    const auto type = [&sheet](int col, int line, const std::string& text) {
        while (sheet.LineCount() <= line) sheet.InsertLine(sheet.LineCount());
        sheet.SetEditText(col, line, text);
        sheet.SetEditText(col, line, text);
    };
    for (int i = 0; i < static_cast<int>(routine.size()); ++i) {
        const TRoutineLine& l = routine[i];
        if (!l.label.empty()) type(colLabel, i, l.label);
        // The OP code has to come before the operand: an operand committed on a line without an
        // instruction is emptied.
        type(colOpCode, i, l.opcode);
        if (!l.operand.empty()) type(colOperand, i, l.operand);
    }
}

// A counted loop with a forward exit, a call and a backward jump, as a listing prints it.
const std::vector<TRoutineLine> kWithLabels = {
    {"", "LIA", "05"},         {"start", "LIB", "00"}, {"loop1:", "DECA", ""},
    {"", "JRZP", "done"},      {"", "CALL", "Sub"},    {"", "JRM", "LOOP1"},
    {"DONE", "RTN", ""},       {"SUB", "INCB", ""},    {"", "RTN", ""},
};
// The same routine with its targets worked out. A distance counts from the offset byte itself:
// JRZP is at C105, its offset byte at C106 and DONE at C10C, which gives 06. JRM has its offset
// byte at C10B and the loop starts at C104, so it goes 07 back. SUB lands at C10D.
const std::vector<TRoutineLine> kWithNumbers = {
    {"", "LIA", "05"},   {"", "LIB", "00"},      {"", "DECA", ""}, {"", "JRZP", "06"}, {"", "CALL", "C1 0D"},
    {"", "JRM", "07"},   {"", "RTN", ""},        {"", "INCB", ""}, {"", "RTN", ""},
};

}  // namespace

TEST_F(WorksheetTest, RoutineWithLabelsGivesTheBytesOfTheRoutineWithNumbers)
{
    TypeRoutine(Sheet, kWithLabels);
    TWorksheet numbers;
    numbers.LocateAddress = 0xC100;
    TypeRoutine(numbers, kWithNumbers);

    EXPECT_EQ(Sheet.ProgramBytes(), numbers.ProgramBytes());
    EXPECT_EQ(MCode(3), "38 06");
    EXPECT_EQ(MCode(4), "78 C1 0D");
    EXPECT_EQ(MCode(5), "2D 07");
    for (int i = 0; i < Sheet.LineCount(); ++i) {
        EXPECT_EQ(Address(i), numbers.Lines[i].Address) << i;
        EXPECT_EQ(Sheet.Lines[i].Problem, "") << i;
    }
    // The operand keeps the name as typed.
    EXPECT_EQ(Operand(3), "done");
    EXPECT_FALSE(Sheet.FirstInvalidLine());
}

TEST_F(WorksheetTest, MovingLinesMovesTheOffsetsAndTargets)
{
    TypeRoutine(Sheet, kWithLabels);
    Sheet.InsertLine(4);
    Line(4, "NOPW");  // one byte more between the jumps and their targets
    EXPECT_EQ(MCode(3), "38 07");
    EXPECT_EQ(MCode(5), "78 C1 0E");
    EXPECT_EQ(MCode(6), "2D 08");

    // Deleting the line resolves again at once, before any new address assignment.
    Sheet.DeleteLine(4);
    EXPECT_EQ(MCode(3), "38 06");
    EXPECT_EQ(MCode(4), "78 C1 0D");
    EXPECT_EQ(MCode(5), "2D 07");

    // Only the absolute target in CALL follows the new start; a distance is the same wherever the
    // routine lies.
    Sheet.LocateAddress = 0xC200;
    Sheet.AssignAddresses();
    EXPECT_EQ(MCode(4), "78 C2 0D");
    EXPECT_EQ(MCode(3), "38 06");
}

TEST_F(WorksheetTest, EveryLabelOperandKind)
{
    // TOP: NOPW / the line under test / NOPW / END: RTN
    struct Case {
        std::string opcode, operand, mcode;
        std::uint16_t locate = 0xC100;
    };
    // From C100 the tested line is at C101 and a relative jump has its offset byte at C102: TOP is
    // 2 back, END at C104 is 2 ahead. A three-byte instruction pushes END to C105. CAL from 0800
    // finds END at 0804; the high byte 08 is added to E0, giving E8 04.
    const Case cases[] = {
        {"JRNZP", "END", "28 02"}, {"JRNCP", "end", "2A 02"},  {"JRP", "END", "2C 02"},
        {"JRZP", "END", "38 02"},  {"JRCP", "END", "3A 02"},   {"JRNZM", "TOP", "29 02"},
        {"JRNCM", "TOP", "2B 02"}, {"JRM", "TOP", "2D 02"},    {"JRZM", "TOP", "39 02"},
        {"JRCM", "TOP", "3B 02"},  {"LOOP", "TOP", "2F 02"},   {"CALL", "END", "78 C1 05"},
        {"JP", "TOP", "79 C1 00"}, {"JPNZ", "END", "7C C1 05"}, {"JPNC", "END", "7D C1 05"},
        {"JPZ", "END", "7E C1 05"}, {"JPC", "END", "7F C1 05"}, {"LIDP", "END", "10 C1 05"},
        {"CAL", "END", "E8 04", 0x0800}, {"cal", "top", "E8 00", 0x0800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode + " " + c.operand);
        Sheet.New();
        // New keeps the start address, so without this line a case would inherit the one before
        // it.
        Sheet.LocateAddress = c.locate;
        TypeRoutine(Sheet, {{"TOP", "NOPW", ""}, {"", c.opcode, c.operand}, {"", "NOPW", ""}, {"END", "RTN", ""}});
        EXPECT_EQ(MCode(1), c.mcode);
        EXPECT_EQ(Sheet.Lines[1].Problem, "");
    }
}

TEST_F(WorksheetTest, CaseTableEntriesTakeLabels)
{
    // The count 02 in CASE1 makes CASE2 read two pairs of value and target before its closing
    // target.
    TypeRoutine(Sheet, {{"", "CASE1", "02 00 00"},
                        {"", "CASE2", "01 ONE 02 two OTHER"},
                        {"ONE", "RTN", ""},
                        {"TWO", "RTN", ""},
                        {"OTHER", "RTN", ""}});
    // CASE1 4 bytes, CASE2 1 + 3 * 2 + 2 bytes: the targets start at C10D.
    EXPECT_EQ(MCode(1), "69 01 C1 0D 02 C1 0E C1 0F");
    EXPECT_EQ(Operand(1), "01 ONE 02 two OTHER");
}

TEST_F(WorksheetTest, UnresolvedLabelsGiveInvalidLinesWithTheReason)
{
    struct Case {
        const char* name;
        std::vector<TRoutineLine> routine;
        int line;
        std::string mcode, problem;
    };
    // The filler is 37 * 8 + 2 + 1 bytes long, which puts FAR at C22D while the offset byte is at
    // C101.
    std::vector<TRoutineLine> far = {{"", "JRNZP", "FAR"}};
    for (int i = 0; i < 37; ++i) far.push_back({"", ".DB8", ""});
    far.push_back({"", ".DB2", ""});
    far.push_back({"", ".DB", ""});
    far.push_back({"FAR", "RTN", ""});  // 299 bytes after the jump: 0x12C on from its offset byte
    // UP at C100 is 2 behind the offset byte at C102, and DOWN at C102 is 1 past the offset byte
    // at C101. CAL loses both bytes, not just the second, because the high part of its address
    // sits in the OP code byte.
    const Case cases[] = {
        {"forward jump to a line above", {{"UP", "NOPW", ""}, {"", "JRP", "UP"}}, 1, "2C ??",
         "wrong direction: 0x02 back"},
        {"backward jump to a line below", {{"", "JRCM", "DOWN"}, {"DOWN", "RTN", ""}}, 0, "3B ??",
         "wrong direction: 0x01 ahead"},
        {"more than 255 away", far, 0, "28 ??", "out of range: 0x12C"},
        {"no such label", {{"", "CALL", "NOWHERE"}}, 0, "78 ?? ??", "unknown label: NOWHERE"},
        {"CAL beyond 0x1FFF", {{"", "CAL", "HERE"}, {"HERE", "RTN", ""}}, 0, "?? ??", "out of range: 0xC102"},
        {"label defined twice", {{"X1", "RTN", ""}, {"x1", "RTN", ""}, {"", "JP", "X1"}}, 2, "79 ?? ??",
         "label defined twice: X1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.New();
        TypeRoutine(Sheet, c.routine);
        EXPECT_EQ(MCode(c.line), c.mcode);
        EXPECT_EQ(Sheet.Lines[c.line].Problem, c.problem);
        EXPECT_EQ(Sheet.FirstInvalidLine(), c.line);
        // The invalid line keeps its room, so no other line moves when it resolves.
        EXPECT_EQ(Address(c.line + 1).empty(), c.line + 1 >= Sheet.LineCount());
    }
    // The second definition carries the note; its own bytes stand.
    EXPECT_EQ(MCode(1), "37");
    EXPECT_EQ(Sheet.Lines[1].Problem, "label defined twice: x1, first on line 1");
}

TEST_F(WorksheetTest, ForwardReferenceResolvesOnceItsLabelExistsAndFailsWhenItGoes)
{
    Line(0, "JRP", "AHEAD");
    EXPECT_EQ(MCode(0), "2C ??");
    EXPECT_EQ(Sheet.Lines[0].Problem, "unknown label: AHEAD");
    Line(1, "NOPW");
    Line(2, "RTN");
    // The unresolved JRP already takes its two bytes and NOPW one, so this line does not move when
    // the name resolves. The distance is then C103 - C101 = 02.
    EXPECT_EQ(Address(2), "C103");
    Type(colLabel, 2, "ahead");
    EXPECT_EQ(MCode(0), "2C 02");
    EXPECT_EQ(Sheet.Lines[0].Problem, "");

    Type(colLabel, 2, "");
    EXPECT_EQ(MCode(0), "2C ??");
    // A plain operand replaces the name and the line assembles as typed.
    Type(colOperand, 0, "7");
    EXPECT_EQ(Operand(0), "07");
    EXPECT_EQ(MCode(0), "2C 07");
    EXPECT_EQ(Sheet.Lines[0].Problem, "");
}

TEST_F(WorksheetTest, HexadecimalReadingWinsOverALabel)
{
    // BEEF consists of hexadecimal digits, so it is read as a number although a label of that name
    // exists. JRP takes one byte, which keeps the last two digits.
    TypeRoutine(Sheet, {{"", "JRP", "BEEF"}, {"BEEF", "RTN", ""}});
    EXPECT_EQ(Operand(0), "EF");
    EXPECT_EQ(MCode(0), "2C EF");
}

TEST_F(WorksheetTest, ListingSpellings)
{
    struct Case {
        std::string opcode, operand;
        std::string opcodeCell, operandCell, mcode;
        std::int64_t rowOpcode;
        std::string problem;
    };
    // LP and CAL carry part of the operand in the opcode: LP 20 is 80 + 20 = A0, and CAL 0123 is
    // E0 + 01 = E1 followed by 23. LP therefore ends at 3F and CAL at 1FFF. A number with a prefix
    // fills the whole operand, so 0xc1 becomes 00 C1 for CALL.
    const Case cases[] = {
        {"LP", "20", "LP", "20", "A0", 0xA0, ""},
        {"lp", "&3f", "LP", "3F", "BF", 0xBF, ""},
        {"LP", "", "LP", "00", "80", 0x80, ""},
        {"LP", "40", "LP", "40", "??", -1, "out of range: 0x40"},
        {"CAL", "0123", "CAL", "01 23", "E1 23", 0xE1, ""},
        {"CAL", "1F FF", "CAL", "1F FF", "FF FF", 0xFF, ""},
        {"CAL", "0x2000", "CAL", "0x2000", "??", -1, "out of range: 0x2000"},
        {"LIA", "&5a", "LIA", "5A", "02 5A", 0x02, ""},
        {"LIA", "0x5A", "LIA", "5A", "02 5A", 0x02, ""},
        {"LIA", "5Ah", "LIA", "5A", "02 5A", 0x02, ""},
        {"LIA", "0ABH", "LIA", "AB", "02 AB", 0x02, ""},
        {"LIA", "$5A", "LIA", "5A", "02 5A", 0x02, ""},
        {"CALL", "&C100", "CALL", "C1 00", "78 C1 00", 0x78, ""},
        {"CALL", "0xc1", "CALL", "00 C1", "78 00 C1", 0x78, ""},
        {"LIDP", "$C1 80", "LIDP", "?? 80", "10 ?? 80", 0x10, ""},  // one piece is the whole word
        {".DB2", "&C100", ".DB2", "C1 00", "C1 00", 0x101, ""},
        {"ANIA", "&1 &2", "ANIA", "??", "64 ??", 0x64, ""},  // a piece too many
        {"LIA", "&123", "LIA", "??", "02 ??", 0x02, ""},
        {"PTC", "03 00 00", "PTC", "03 00 00", "7A 03 00 00", 0x7A, ""},
        {"ipxl", "", "IPXL", "", "4F", 0x4F, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode + " " + c.operand);
        Sheet.New();
        // The operand goes straight into the row, since typing it before the OP code would lose
        // it; the OP code commit then reads both together.
        Sheet.Lines[0].Operand = c.operand;
        Type(colOpCode, 0, c.opcode);
        EXPECT_EQ(Cell(colOpCode, 0), c.opcodeCell);
        EXPECT_EQ(Operand(0), c.operandCell);
        EXPECT_EQ(MCode(0), c.mcode);
        EXPECT_EQ(Sheet.RowOpcode(0), c.rowOpcode);
        EXPECT_EQ(Sheet.Lines[0].Problem, c.problem);
    }
}

TEST_F(WorksheetTest, OperandEditsKeepTheListingSpellingOfTheOpCode)
{
    Line(0, "LP", "20");
    Line(1, "CAL", "0123");
    Line(2, "RTN");
    // The OP code cell still says LP, so a new operand selects a new opcode: 80 + 21 = A1. In the
    // same way CAL 1234 gives E0 + 12 = F2, then 34.
    Type(colOperand, 0, "21");
    Type(colOperand, 1, "1234");
    EXPECT_EQ(MCode(0), "A1");
    EXPECT_EQ(MCode(1), "F2 34");
    EXPECT_EQ(Operand(1), "12 34");
    Type(colOperand, 0, "zz");
    EXPECT_EQ(MCode(0), "??");
    Type(colOperand, 0, "3");
    EXPECT_EQ(MCode(0), "83");
    Sheet.AssignAddresses();
    EXPECT_EQ(Address(2), "C103");
    // An emptied parameter shows as unknown bytes, which a source file keeps.
    Type(colOperand, 0, "");
    Type(colOperand, 1, "");
    EXPECT_EQ(Operand(0) + "|" + MCode(0), "??|??");
    EXPECT_EQ(Operand(1) + "|" + MCode(1), "?? ??|??");
}

TEST(LabelSource, LabelOperandsRoundTripThroughTheSourceFormat)
{
    TSourceText text;
    text.Lines = {{"loop1", "DECA", "", ""}, {"", "JRNZM", "loop1", "back"}, {"", "CALL", "Sub_2", ""}};
    const TSourceResult read = ParseSource(WriteSource(text));
    ASSERT_TRUE(std::holds_alternative<TSourceText>(read));
    EXPECT_EQ(std::get<TSourceText>(read), text);
}

// The case count a CASE2 operand reads under is the first count under which the whole operand reads.
TEST(LabelSource, SpelledCaseCountIsTheFirstCountThatReads)
{
    static const char* kPieces[] = {"12", "C1", "00", "zz", "next", "&C100", "0x5", "300H", "$1FFFF", "?", "7"};
    // The fixed seed and plain remainders, instead of a library distribution, give the same
    // operands on every run and platform, so a failure can be repeated.
    std::mt19937 rng(1216);
    int read = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string operand;
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) operand.append(kPieces[rng() % std::size(kPieces)]).append(" ");
        int first = -1;
        // The slow reference tries each count a byte can hold, from 0 up, and stops at the first
        // that assembles; -1 means that none does.
        for (int k = 0; k <= 0xFF && first < 0; ++k)
            if (AssembleSpelled({kOpCASE2, TOpForm::Table}, operand, k, nullptr, 0)) first = k;
        ASSERT_EQ(SpelledCaseCount(operand), first) << operand;
        read += first >= 0;
    }
    // The operands include tables that read under some count, not only ones that never do.
    EXPECT_GT(read, 100);
}
