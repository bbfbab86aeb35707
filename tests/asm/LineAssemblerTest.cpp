#include "WorksheetFixture.h"

TEST_F(WorksheetTest, NewWorksheetHoldsOneLineWithoutInstruction)
{
    ASSERT_EQ(Sheet.LineCount(), 1);
    EXPECT_EQ(Sheet.RowOpcode(0), kNoOpcode);
    for (int col = 0; col < kWorksheetColCount; ++col) EXPECT_EQ(Cell(col, 0), "") << col;
}

TEST_F(WorksheetTest, ActsOnlyWhenTheSameTextIsReportedTwice)
{
    Sheet.SetEditText(colOpCode, 0, "RTN");
    EXPECT_EQ(Cell(colOpCode, 0), "RTN");  // stored at once, assembled only on the repeat
    EXPECT_EQ(MCode(0), "");
    Sheet.SetEditText(colOpCode, 0, "RTN");
    EXPECT_EQ(MCode(0), "37");
    // Acting replaces the remembered text with this marker. If the text stayed, a third equal
    // report would count as a repeat and act again.
    EXPECT_EQ(Sheet.Commit.LastEditValue, "-dmy-");
    // After acting, the next single report is only remembered again.
    Sheet.SetEditText(colOpCode, 0, "RTN");
    EXPECT_EQ(Sheet.Commit.LastEditValue, "RTN");
}

TEST_F(WorksheetTest, TypicalTwoLineProgram)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    EXPECT_EQ(MCode(0), "02 5A");
    EXPECT_EQ(MCode(1), "37");
    EXPECT_EQ(Address(0), "C100");
    EXPECT_EQ(Address(1), "C102");
    EXPECT_EQ(Sheet.RowOpcode(0), 0x02);
    EXPECT_EQ(Sheet.RowOpcode(1), 0x37);
}

TEST_F(WorksheetTest, OpCodeCommit)
{
    struct Case {
        const char* name;
        std::string typed, operandBefore;
        std::string opcode, operand, mcode;
        std::int64_t rowOpcode;
    };
    // An OP code may be a mnemonic or a hexadecimal table index: 78 becomes CALL, and 100 becomes
    // .DB. ADB and DECA consist of hex digits yet still name their instructions. 104 is one past
    // the last row, .DB8 at 103, so it stays as typed.
    const Case cases[] = {
        {"lower-case mnemonic", "rtn", "", "RTN", "", "37", 0x37},
        {"surrounding blanks", "  lia ", "", "LIA", "00", "02 00", 0x02},
        {"hex CALL gets default operand", "78", "", "CALL", "00 00", "78 00 00", 0x78},
        {"hex CASE1", "7a", "", "CASE1", "02 00 00", "7A 02 00 00", 0x7A},
        {"hex .DB", "100", "", ".DB", "00", "00", 0x100},
        {"hex 0 is LII", "0", "", "LII", "00", "00 00", 0x00},
        {"undefined opcode stays as typed", "16", "12", "16", "12", "??", -1},
        {"hex beyond the table", "104", "", "104", "", "??", -1},
        {"mnemonic that reads as hex", "ADB", "", "ADB", "", "14", 0x14},
        {"another one", "deca", "", "DECA", "", "43", 0x43},
        {"blanks only", "   ", "", "", "", "??", -1},
        {"undefined marker names nothing", "@@@@", "", "@@@@", "", "??", -1},
        {"unknown", "LP+40", "", "LP+40", "", "??", -1},
        {"parameter in the opcode", "lp+3f", "", "LP+3F", "", "BF", 0xBF},
        {"CAL takes one byte", "CAL+1F", "", "CAL+1F", "00", "FF 00", 0xFF},
        {"existing operand kept and normalised", "CALL", "1234", "CALL", "12 34", "78 12 34", 0x78},
        {"instruction without operand empties it", "RTN", "12", "RTN", "", "37", 0x37},
        {".DB2 with spaced digits", ".db2", "1 2", ".DB2", "01 02", "01 02", 0x101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.New();
        // Written straight into the row, so that the OP code commit is the first to handle it.
        Sheet.Lines[0].Operand = c.operandBefore;
        Type(colOpCode, 0, c.typed);
        EXPECT_EQ(Cell(colOpCode, 0), c.opcode);
        EXPECT_EQ(Operand(0), c.operand);
        EXPECT_EQ(MCode(0), c.mcode);
        EXPECT_EQ(Sheet.RowOpcode(0), c.rowOpcode);
        // A line without a valid instruction gets no address: 16 is an index inside the table but
        // undefined, so its row opcode is -1.
        EXPECT_EQ(Address(0), c.rowOpcode >= 0 ? "C100" : "");
    }
}

TEST_F(WorksheetTest, OperandNormalisedForCall)
{
    struct Case { std::string typed, operand; };
    // Text of four characters is cut into twos before blanks count: "12 3" gives 12 and a blank
    // with 3, which is no byte. The other lengths here are split at blanks, so "123 5" gives 23,
    // the last two digits, and 05, while the doubled blank in "12  34" leaves an empty second
    // piece. Pieces beyond the second are dropped.
    const Case cases[] = {
        {"1234", "12 34"},         {"1 2", "01 02"},         {"12 3", "12 ??"},  // compact cut wins at length 4
        {"123 5", "23 05"},        {"12 34 56", "12 34"},    {"12", "12 ??"},
        {"zz 12", "?? 12"},        {"12  34", "12 ??"},      {"ffffffff 1", "?? 01"},
        {"  ab cd  ", "AB CD"},    {"", "?? ??"},            {"\xC3\xA9\xC3\xA9" "AB", "?? AB"},
    };
    Line(0, "CALL");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(colOperand, 0, c.typed);
        EXPECT_EQ(Operand(0), c.operand);
        EXPECT_EQ(MCode(0), "78 " + c.operand);
        EXPECT_EQ(Sheet.RowOpcode(0), 0x78);
    }
}

TEST_F(WorksheetTest, OperandCommitOnOtherLines)
{
    Line(0, "RTN");
    Type(colOperand, 0, "12");
    EXPECT_EQ(Operand(0), "");
    EXPECT_EQ(MCode(0), "37");

    Line(1, ".DB4");
    Type(colOperand, 1, "1 2 3 4");
    EXPECT_EQ(MCode(1), "01 02 03 04");

    Line(2, "XYZ");
    Type(colOperand, 2, "12");
    EXPECT_EQ(MCode(2), "??");
    EXPECT_EQ(Operand(2), "");
    EXPECT_EQ(Sheet.RowOpcode(2), -1);

    Type(colOperand, 3, "12");  // a line without OP code
    EXPECT_EQ(MCode(3), "");
    EXPECT_EQ(Operand(3), "");
    EXPECT_EQ(Sheet.RowOpcode(3), -1);

    // A slot left at 0 by the grid's own row insertion is not LII.
    Lines(5);
    Type(colOperand, 4, "12");
    EXPECT_EQ(MCode(4), "");
    EXPECT_EQ(Sheet.RowOpcode(4), -1);
}

TEST_F(WorksheetTest, ChangingTheInstructionRefitsTheOperand)
{
    Line(0, "CALL", "12 34");
    Type(colOpCode, 0, "LIDL");
    EXPECT_EQ(Operand(0), "12");
    EXPECT_EQ(MCode(0), "11 12");
    // The byte 34 was lost when LIDL took only one, so .DB4 has just 12 to start from and fills up
    // with unknown bytes.
    Type(colOpCode, 0, ".DB4");
    EXPECT_EQ(Operand(0), "12 ?? ?? ??");
    EXPECT_EQ(MCode(0), "12 ?? ?? ??");
}

TEST_F(WorksheetTest, LabelAndDescriptionNeverAssemble)
{
    Line(0, "CALL", "12 34");
    Type(colLabel, 0, "loop");
    Type(colDescription, 0, "RTN");
    EXPECT_EQ(MCode(0), "78 12 34");
    EXPECT_EQ(Sheet.RowOpcode(0), 0x78);
}

TEST_F(WorksheetTest, EmptiedOpCodeClearsTheLineButKeepsItsRowOpcode)
{
    Line(0, "CASE1", "03 00 00");
    Line(1, "RTN");
    Type(colOpCode, 0, "");
    EXPECT_EQ(MCode(0), "");
    EXPECT_EQ(Operand(0), "");
    EXPECT_EQ(Address(0), "");
    // The old opcode stays in the row after the cell is emptied, and the count lookup at the end
    // of this test depends on it.
    EXPECT_EQ(Sheet.RowOpcode(0), 0x7A);
    EXPECT_EQ(Address(1), "C100");
    // Still found as CASE1; its empty operand counts as 2.
    EXPECT_EQ(Sheet.PrecedingCaseCount(1), 2);
}

TEST_F(WorksheetTest, CaseTablesTakeTheirLengthFromTheNearestCase1)
{
    struct Case { const char* name; std::string case1Operand; std::string case2Operand; };
    // A table of n cases has n * 3 + 2 operand bytes: a value and a two-byte target for each case,
    // then a closing target. Three cases give 11 bytes and none gives 2. Without a CASE1, or with
    // an unreadable count, two cases are assumed, giving 8. The values are numbered from 01.
    const Case cases[] = {
        {"no CASE1 above", "", "01 00 00 02 00 00 00 00"},
        {"three cases", "03 00 00", "01 00 00 02 00 00 03 00 00 00 00"},
        {"no cases", "00 00 00", "00 00"},
        {"unreadable count", "zz", "01 00 00 02 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.New();
        if (c.case1Operand.empty()) Line(0, "RTN");
        else Line(0, "CASE1", c.case1Operand);
        Line(1, "CASE2");
        EXPECT_EQ(Operand(1), c.case2Operand);
        EXPECT_EQ(MCode(1), "69 " + c.case2Operand);
        // An operand commit refits to the same count whatever length was typed.
        Type(colOperand, 1, "01");
        // Known and unknown bytes both take two characters, so equal text lengths mean equal byte
        // counts.
        EXPECT_EQ(Operand(1).size(), c.case2Operand.size());
    }
}

TEST_F(WorksheetTest, NewLeavesOneEmptyLineAndKeepsTheRest)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    Sheet.LocateAddress = 0xC200;
    Sheet.Commit.LastEditValue = "x";
    Sheet.New();
    ASSERT_EQ(Sheet.LineCount(), 1);
    for (int col = 0; col < kWorksheetColCount; ++col) EXPECT_EQ(Cell(col, 0), "") << col;
    EXPECT_EQ(Sheet.RowOpcode(0), -1);
    EXPECT_EQ(Sheet.LocateAddress, 0xC200);
    EXPECT_EQ(Sheet.Commit.LastEditValue, "x");
}

TEST_F(WorksheetTest, ReportsOutsideTheLinesChangeNothing)
{
    Line(0, "RTN");
    // With one line in the sheet, 1 is the first index past the end. Each report is sent twice
    // below, since a single one would not act and so would prove nothing.
    for (int line : {-2, -1, 1, 1000}) {
        SCOPED_TRACE(line);
        Sheet.SetEditText(colOpCode, line, "RTN");
        Sheet.SetEditText(colOpCode, line, "RTN");
        Sheet.SetEditText(colOperand, line, "12");
        Sheet.SetEditText(colOperand, line, "12");
    }
    // A column that is no column only feeds the rule.
    Sheet.SetEditText(kWorksheetColCount, 0, "x");
    Sheet.SetEditText(-1, 0, "x");
    EXPECT_EQ(Sheet.LineCount(), 1);
    EXPECT_EQ(Cell(colOpCode, 0), "RTN");
    EXPECT_EQ(Cell(colDescription, 0), "");
    EXPECT_EQ(MCode(0), "37");
}

// A listing's line typed into the OP code cell alone: the words after the mnemonic are the operand.
TEST_F(WorksheetTest, ListingSpellingsInTheOpCodeCellAlone)
{
    struct Case {
        const char* typed;
        const char* opcode;
        const char* operand;
        const char* mcode;
    };
    // The first word may also be a hexadecimal opcode, as in 78 C1 00. When it names no
    // instruction the text is not split: FOO 12 stays whole in its cell and the operand stays
    // empty.
    const Case cases[] = {
        {"LP 20", "LP", "20", "A0"},
        {"cal 0123", "CAL", "01 23", "E1 23"},
        {"LIA &5A", "LIA", "5A", "02 5A"},
        {"  CALL   12 34 ", "CALL", "12 34", "78 12 34"},
        {"78 C1 00", "CALL", "C1 00", "78 C1 00"},
        {"FOO 12", "FOO 12", "", "??"},
    };
    for (int line = 0; line < static_cast<int>(std::size(cases)); ++line) {
        const Case& c = cases[line];
        SCOPED_TRACE(c.typed);
        Type(colOpCode, line, c.typed);
        EXPECT_EQ(Cell(colOpCode, line), c.opcode);
        EXPECT_EQ(Operand(line), c.operand);
        EXPECT_EQ(MCode(line), c.mcode);
    }
}
