#include "WorksheetFixture.h"

TEST_F(WorksheetTest, SetupGivesCaptionsColumnKindsAndOneEmptyLine)
{
    EXPECT_EQ(Grid.RowCount(), 2);
    const char* captions[] = {"", "Address", "M code", "Label", "OP code", "Operand", "Description"};
    for (int col = 0; col < kWorksheetColCount; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(Cell(col, 0), captions[col]);
        const TCellKind& kind = Grid.CellKind(col);
        EXPECT_EQ(kind.IsInput, col >= colLabel);
        EXPECT_EQ(kind.FixedAlignment, 18);
        EXPECT_EQ(kind.CellAlignment, col <= colAddress ? 18 : 17);
        EXPECT_EQ(kind.CellKind, col == colOpCode ? ikComboBox : ikEdit);
    }
    EXPECT_EQ(Grid.CellKind(colOpCode).ListWidth, 185);
    EXPECT_EQ(Grid.CellKind(colOpCode).ImeMode, 1);
    EXPECT_EQ(Sheet.RowOpcode(1), -1);

    FillOpcodeList(Grid);
    FillOpcodeList(Grid);
    const auto& items = Grid.CellKind(colOpCode).Items;
    ASSERT_EQ(items.size(), 234u);
    EXPECT_EQ(items.front().Text, "LII");
    EXPECT_EQ(items.back().Text, ".DB8");
}

TEST_F(WorksheetTest, ActsOnlyWhenTheSameTextIsReportedTwice)
{
    Grid.SetCell(colOpCode, 1, "RTN");
    Sheet.SetEditText(colOpCode, 1, "RTN");
    EXPECT_EQ(MCode(1), "");
    Sheet.SetEditText(colOpCode, 1, "RTN");
    EXPECT_EQ(MCode(1), "37");
    EXPECT_EQ(Sheet.Commit.LastEditValue, "-dmy-");
    // After acting, the next single report is only remembered again.
    Sheet.SetEditText(colOpCode, 1, "RTN");
    EXPECT_EQ(Sheet.Commit.LastEditValue, "RTN");
}

TEST_F(WorksheetTest, TypicalTwoLineProgram)
{
    Line(1, "LIA", "5A");
    Line(2, "RTN");
    EXPECT_EQ(MCode(1), "02 5A");
    EXPECT_EQ(MCode(2), "37");
    EXPECT_EQ(Address(1), "C100");
    EXPECT_EQ(Address(2), "C102");
    EXPECT_EQ(Sheet.RowOpcode(1), 0x02);
    EXPECT_EQ(Sheet.RowOpcode(2), 0x37);
}

TEST_F(WorksheetTest, OpCodeCommit)
{
    struct Case {
        const char* name;
        std::string typed, operandBefore;
        std::string opcode, operand, mcode;
        std::int64_t rowOpcode;
    };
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
        Grid.SetCell(colOperand, 1, c.operandBefore);
        Type(colOpCode, 1, c.typed);
        EXPECT_EQ(Cell(colOpCode, 1), c.opcode);
        EXPECT_EQ(Operand(1), c.operand);
        EXPECT_EQ(MCode(1), c.mcode);
        EXPECT_EQ(Sheet.RowOpcode(1), c.rowOpcode);
        EXPECT_EQ(Address(1), c.rowOpcode >= 0 ? "C100" : "");
    }
}

TEST_F(WorksheetTest, OperandNormalisedForCall)
{
    struct Case { std::string typed, operand; };
    const Case cases[] = {
        {"1234", "12 34"},         {"1 2", "01 02"},         {"12 3", "12 ??"},  // compact cut wins at length 4
        {"123 5", "23 05"},        {"12 34 56", "12 34"},    {"12", "12 ??"},
        {"zz 12", "?? 12"},        {"12  34", "12 ??"},      {"ffffffff 1", "?? 01"},
        {"  ab cd  ", "AB CD"},    {"", "?? ??"},            {"\xC3\xA9\xC3\xA9" "AB", "?? AB"},
    };
    Line(1, "CALL");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(colOperand, 1, c.typed);
        EXPECT_EQ(Operand(1), c.operand);
        EXPECT_EQ(MCode(1), "78 " + c.operand);
        EXPECT_EQ(Sheet.RowOpcode(1), 0x78);
    }
}

TEST_F(WorksheetTest, OperandCommitOnOtherLines)
{
    Line(1, "RTN");
    Type(colOperand, 1, "12");
    EXPECT_EQ(Operand(1), "");
    EXPECT_EQ(MCode(1), "37");

    Line(2, ".DB4");
    Type(colOperand, 2, "1 2 3 4");
    EXPECT_EQ(MCode(2), "01 02 03 04");

    Line(3, "XYZ");
    Type(colOperand, 3, "12");
    EXPECT_EQ(MCode(3), "??");
    EXPECT_EQ(Operand(3), "");
    EXPECT_EQ(Sheet.RowOpcode(3), -1);

    Type(colOperand, 4, "12");  // a line without OP code
    EXPECT_EQ(MCode(4), "");
    EXPECT_EQ(Operand(4), "");
    EXPECT_EQ(Sheet.RowOpcode(4), -1);

    // A slot left at 0 by the grid's own row insertion is not LII.
    Grid.SetRowCount(6);
    Type(colOperand, 5, "12");
    EXPECT_EQ(MCode(5), "");
    EXPECT_EQ(Sheet.RowOpcode(5), -1);
}

TEST_F(WorksheetTest, ChangingTheInstructionRefitsTheOperand)
{
    Line(1, "CALL", "12 34");
    Type(colOpCode, 1, "LIDL");
    EXPECT_EQ(Operand(1), "12");
    EXPECT_EQ(MCode(1), "11 12");
    Type(colOpCode, 1, ".DB4");
    EXPECT_EQ(Operand(1), "12 ?? ?? ??");
    EXPECT_EQ(MCode(1), "12 ?? ?? ??");
}

TEST_F(WorksheetTest, LabelAndDescriptionNeverAssemble)
{
    Line(1, "CALL", "12 34");
    Type(colLabel, 1, "loop");
    Type(colDescription, 1, "RTN");
    EXPECT_EQ(MCode(1), "78 12 34");
    EXPECT_EQ(Sheet.RowOpcode(1), 0x78);
}

TEST_F(WorksheetTest, EmptiedOpCodeClearsTheLineButKeepsItsRowOpcode)
{
    Line(1, "CASE1", "03 00 00");
    Line(2, "RTN");
    Type(colOpCode, 1, "");
    EXPECT_EQ(MCode(1), "");
    EXPECT_EQ(Operand(1), "");
    EXPECT_EQ(Address(1), "");
    EXPECT_EQ(Sheet.RowOpcode(1), 0x7A);
    EXPECT_EQ(Address(2), "C100");
    // Still found as CASE1; its empty operand counts as 2.
    EXPECT_EQ(Sheet.PrecedingCaseCount(2), 2);
}

TEST_F(WorksheetTest, CaseTablesTakeTheirLengthFromTheNearestCase1)
{
    struct Case { const char* name; std::string case1Operand; std::string case2Operand; };
    const Case cases[] = {
        {"no CASE1 above", "", "01 00 00 02 00 00 00 00"},
        {"three cases", "03 00 00", "01 00 00 02 00 00 03 00 00 00 00"},
        {"no cases", "00 00 00", "00 00"},
        {"unreadable count", "zz", "01 00 00 02 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.New();
        if (c.case1Operand.empty()) Line(1, "RTN");
        else Line(1, "CASE1", c.case1Operand);
        Line(2, "CASE2");
        EXPECT_EQ(Operand(2), c.case2Operand);
        EXPECT_EQ(MCode(2), "69 " + c.case2Operand);
        // An operand commit refits to the same count whatever length was typed.
        Type(colOperand, 2, "01");
        EXPECT_EQ(Operand(2).size(), c.case2Operand.size());
    }
}

TEST_F(WorksheetTest, NewLeavesOneEmptyLineAndKeepsTheRest)
{
    Line(1, "LIA", "5A");
    Line(2, "RTN");
    Machine->PC = 0x1234;
    Sheet.LocateAddress = 0xC200;
    Sheet.Commit.LastEditValue = "x";
    Sheet.New();
    EXPECT_EQ(Grid.RowCount(), 2);
    for (int col = 0; col < kWorksheetColCount; ++col) EXPECT_EQ(Cell(col, 1), "") << col;
    EXPECT_EQ(Cell(colOpCode, 0), "OP code");
    EXPECT_EQ(Sheet.RowOpcode(1), -1);
    EXPECT_EQ(Machine->PC, 0x1234);
    EXPECT_EQ(Sheet.LocateAddress, 0xC200);
    EXPECT_EQ(Sheet.Commit.LastEditValue, "x");
}

TEST_F(WorksheetTest, ReportsOutsideTheLinesChangeNothing)
{
    Line(1, "RTN");
    for (int row : {-1, 0, 2, 1000}) {
        SCOPED_TRACE(row);
        Sheet.SetEditText(colOpCode, row, "RTN");
        Sheet.SetEditText(colOpCode, row, "RTN");
        Sheet.SetEditText(colOperand, row, "12");
        Sheet.SetEditText(colOperand, row, "12");
    }
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(Cell(colOpCode, 0), "OP code");
    EXPECT_EQ(MCode(1), "37");
}
