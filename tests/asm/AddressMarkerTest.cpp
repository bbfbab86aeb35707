#include "WorksheetFixture.h"

TEST_F(WorksheetTest, AddressesFollowLineLengths)
{
    struct LineSpec { std::string opcode, operand, address; };
    struct Case { const char* name; std::uint16_t locate; std::vector<LineSpec> lines; };
    const Case cases[] = {
        {"three lengths", 0xC100, {{"LIDP", "", "C100"}, {"RTN", "", "C103"}, {".DB4", "", "C104"}, {"RTN", "", "C108"}}},
        {"CASE2 after CASE1 of 3", 0xC100, {{"CASE1", "03 00 00", "C100"}, {"CASE2", "", "C104"}, {"RTN", "", "C110"}}},
        {"CASE2 alone", 0xC100, {{"CASE2", "", "C100"}, {"RTN", "", "C109"}}},
        {"wrap past FFFF", 0xFFFE, {{"CALL", "", "FFFE"}, {"RTN", "", "0001"}}},
        {"one-byte call and loop", 0x0000, {{"CAL+1F", "", "0000"}, {"LOOP", "", "0002"}, {"LP+3F", "", "0004"}, {".DB8", "", "0005"}, {"RTN", "", "000D"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet.New();
        Sheet.LocateAddress = c.locate;
        for (std::size_t i = 0; i < c.lines.size(); ++i) Line(int(i) + 1, c.lines[i].opcode, c.lines[i].operand);
        Sheet.AssignAddresses();  // the CASE1 operand was typed after its OP code commit
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Address(int(i) + 1), c.lines[i].address) << i;
    }
}

TEST_F(WorksheetTest, LinesWithoutCodeKeepTheirAddressAndTakeNoRoom)
{
    Line(1, "LIA", "5A");
    Line(3, "RTN");
    Line(4, "CALL", "12 34");
    Grid.SetCell(colAddress, 2, "ABCD");
    Type(colOperand, 4, "12 zz");  // turns invalid, keeps C103
    Line(5, "RTN");
    EXPECT_EQ(Address(1), "C100");
    EXPECT_EQ(Address(2), "ABCD");
    EXPECT_EQ(Address(3), "C102");
    EXPECT_EQ(Address(4), "C103");
    EXPECT_EQ(Address(5), "C103");

    EXPECT_FALSE(Sheet.CheckMachineCode());
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"invalid", "focus 4,4"}));
    EXPECT_EQ(Grid.Col(), colOpCode);
    EXPECT_EQ(Grid.Row(), 4);
}

TEST_F(WorksheetTest, OperandCommitLeavesAddressesUntilTheNextAssignment)
{
    Line(1, "CASE1", "03 00 00");
    Line(2, "CASE2");
    Line(3, "RTN");
    ASSERT_EQ(Address(3), "C110");
    Type(colOperand, 1, "01 00 00");
    EXPECT_EQ(Address(3), "C110");
    // The running count now says 1 case although CASE2 still holds three.
    Sheet.AssignAddresses();
    EXPECT_EQ(Address(3), "C10A");
}

TEST_F(WorksheetTest, ValidWorksheetPassesTheCheckSilently)
{
    Line(1, "LIA", "5A");
    Line(2, "RTN");
    Grid.SetRowCount(4);  // empty trailing line
    EXPECT_TRUE(Sheet.CheckMachineCode());
    EXPECT_TRUE(Host.Calls.empty());
}

TEST_F(WorksheetTest, MarkerGoesToEveryLineShowingTheAddress)
{
    Grid.SetRowCount(5);
    const char* addresses[] = {"", "C100", "C102", "C100", ""};
    for (int row = 1; row < 5; ++row) Grid.SetCell(colAddress, row, addresses[row]);

    Sheet.ShowPCMarker(0xC100);
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(Cell(colMarker, row), row == 1 || row == 3 ? kPCMarker : "") << row;

    Sheet.ShowPCMarker(0xC102);
    for (int row = 1; row < 5; ++row) EXPECT_EQ(Cell(colMarker, row), row == 2 ? kPCMarker : "") << row;

    Sheet.ShowPCMarker(0x0000);
    for (int row = 1; row < 5; ++row) EXPECT_EQ(Cell(colMarker, row), "") << row;
    EXPECT_EQ(Cell(colMarker, 0), "");
}

TEST_F(WorksheetTest, DoubleClickMovesThePCToTheLine)
{
    Line(1, "LIA", "5A");
    Line(2, "RTN");
    Grid.SetRowCount(4);
    struct Case { const char* name; int col, row; bool moves; std::uint16_t pc; };
    const Case cases[] = {
        {"header row", colOpCode, 0, false, 0},
        {"line without address", colLabel, 3, false, 0},
        {"beyond the last line", colLabel, 9, false, 0},
        {"marker column of line 2", colMarker, 2, true, 0xC102},
        {"description of line 1", colDescription, 1, true, 0xC100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine->PC = 0x5555;
        Sheet.ShowPCMarker(0x5555);
        Host.Calls.clear();
        Sheet.DoubleClick(c.col, c.row);
        EXPECT_EQ(Machine->PC, c.moves ? c.pc : 0x5555);
        EXPECT_EQ(Host.Calls, c.moves ? std::vector<std::string>{"registers"} : std::vector<std::string>{});
        for (int row = 1; row < 4; ++row)
            EXPECT_EQ(Cell(colMarker, row), c.moves && Address(row) == IntToHex(c.pc, 4) ? kPCMarker : "") << row;
    }
}
