#include "WorksheetFixture.h"

#include <random>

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
        for (std::size_t i = 0; i < c.lines.size(); ++i) Line(int(i), c.lines[i].opcode, c.lines[i].operand);
        Sheet.AssignAddresses();  // the CASE1 operand was typed after its OP code commit
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Address(int(i)), c.lines[i].address) << i;
    }
}

TEST_F(WorksheetTest, LinesWithoutCodeKeepTheirAddressAndTakeNoRoom)
{
    Line(0, "LIA", "5A");
    Line(2, "RTN");
    Line(3, "CALL", "12 34");
    Sheet.Lines[1].Address = "ABCD";
    Type(colOperand, 3, "12 zz");  // turns invalid, keeps C103
    Line(4, "RTN");
    EXPECT_EQ(Address(0), "C100");
    EXPECT_EQ(Address(1), "ABCD");
    EXPECT_EQ(Address(2), "C102");
    EXPECT_EQ(Address(3), "C103");
    EXPECT_EQ(Address(4), "C103");

    EXPECT_EQ(Sheet.FirstInvalidLine(), 3);
}

TEST_F(WorksheetTest, ACaseCountEditLeavesTheTableBelowInvalidUntilItIsTypedAgain)
{
    Line(0, "CASE1", "03 00 00");
    Line(1, "CASE2");
    Line(2, "RTN");
    ASSERT_EQ(Address(2), "C110");
    Type(colOperand, 0, "01 00 00");
    // The table keeps its three cases and its bytes, but no longer the count the CASE1 line gives.
    EXPECT_EQ(Address(2), "C110");
    EXPECT_EQ(Sheet.FirstInvalidLine(), 1);
    Type(colOperand, 1, "01 C1 20 00 00");
    EXPECT_EQ(Sheet.FirstInvalidLine(), std::nullopt);
    EXPECT_EQ(Address(2), "C10A");
}

TEST_F(WorksheetTest, ValidWorksheetPassesTheCheckSilently)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    Lines(3);  // empty trailing line
    EXPECT_EQ(Sheet.FirstInvalidLine(), std::nullopt);
}

TEST_F(WorksheetTest, NextAndPreviousInvalidLineGoRoundTheEnds)
{
    Line(0, "LIA", "5A");
    Line(1, "XYZ");          // no such mnemonic
    Line(2, "RTN");
    Line(3, "JRP", "away");  // unknown label
    Line(4, "RTN");
    struct Case { int from; bool forward; std::optional<int> found; };
    const Case cases[] = {
        {0, true, 1}, {1, true, 3}, {3, true, 1}, {4, true, 1}, {-1, true, 1}, {5, true, 1},
        {4, false, 3}, {3, false, 1}, {1, false, 3}, {0, false, 3}, {-1, false, 3}, {5, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sheet.NextInvalidLine(c.from, c.forward), c.found) << c.from << (c.forward ? " forward" : " back");
    EXPECT_EQ(Sheet.InvalidLineText(3), "Line 4 does not assemble: unknown label: away");

    Type(colOperand, 3, "01");
    Type(colOpCode, 1, "NOPW");
    EXPECT_EQ(Sheet.NextInvalidLine(2, true), std::nullopt);
    EXPECT_EQ(Sheet.NextInvalidLine(2, false), std::nullopt);
}

TEST_F(WorksheetTest, MarkerGoesToTheLineWhoseBytesStartAtTheAddress)
{
    Line(0, "LIA", "5A");
    Type(colDescription, 1, "no code");
    Line(2, "RTN");
    Line(3, "CALL", "12");  // "??": takes no room
    Line(4, "INCA");
    // A stale Address cell is not where the line's bytes go.
    Sheet.Lines[3].Address = "C103";
    const struct {
        std::uint16_t address;
        int line;  // -1: none
    } cases[] = {{0xC100, 0}, {0xC102, 2}, {0xC103, 4}, {0xC101, -1}, {0x0000, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Sheet.ShowPCMarker(c.address);
        for (int line = 0; line < Sheet.LineCount(); ++line)
            EXPECT_EQ(Cell(colMarker, line), line == c.line ? kPCMarker : "") << line;
    }
}

TEST_F(WorksheetTest, ChangesListTheLinesTouched)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    Lines(4);
    TLineChanges changes = Sheet.TakeChanges();
    EXPECT_TRUE(changes.Shape);  // a new worksheet is shown whole once
    EXPECT_TRUE(Sheet.TakeChanges().Empty());

    Sheet.ShowPCMarker(0xC100);
    EXPECT_EQ(Sheet.TakeChanges().Lines, std::vector<int>{0});
    Sheet.ShowPCMarker(0xC102);
    EXPECT_EQ(Sheet.TakeChanges().Lines, (std::vector<int>{0, 1}));

    // Lines the view inserts or deletes itself shift what is still to be shown.
    Sheet.ShowPCMarker(0xC100);
    Sheet.InsertLine(0);
    Sheet.DeleteLine(3);
    changes = Sheet.TakeChanges();
    EXPECT_FALSE(changes.Shape);
    EXPECT_EQ(changes.Lines, (std::vector<int>{1, 2}));

    Sheet.New();
    EXPECT_TRUE(Sheet.TakeChanges().Shape);
}

TEST_F(WorksheetTest, RowKeysInsertEmptyLinesAndKeepOne)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    Sheet.InsertLine(1);
    ASSERT_EQ(Sheet.LineCount(), 3);
    EXPECT_EQ(Sheet.Lines[1], TWorksheetLine{});
    EXPECT_EQ(MCode(2), "37");
    Sheet.DeleteLine(0);
    Sheet.DeleteLine(0);
    EXPECT_EQ(MCode(0), "37");
    Sheet.DeleteLine(0);  // the only line is emptied, RowOpcode 0 as a new row of the grid
    ASSERT_EQ(Sheet.LineCount(), 1);
    EXPECT_EQ(Sheet.Lines[0], TWorksheetLine{});
    Sheet.DeleteLine(5);
    EXPECT_EQ(Sheet.LineCount(), 1);
}

// A pass resumes at the first line changed since the previous one; after any edits it must still give
// every line the address that a pass over the same lines from the top gives.
TEST_F(WorksheetTest, ResumedPassGivesTheAddressesOfAFullOne)
{
    const std::string opcodes[] = {"", "RTN", "CALL", "CASE1", "CASE2", ".DB8", "FOO", "LIDP"};
    const std::string operands[] = {"", "03 00 00", "00 00 00", "12 34", "zz", "05 01 02"};
    std::mt19937 random(7);
    for (int edit = 0; edit < 3000; ++edit) {
        const int line = static_cast<int>(random() % 12);
        switch (random() % 8) {
        case 0: Sheet.InsertLine(std::min(line, Sheet.LineCount())); break;
        case 1: Sheet.DeleteLine(line); break;
        case 2: Sheet.LocateAddress = static_cast<std::uint16_t>(random() % 3 * 0x7FFF); break;
        case 3: case 4: Type(colOpCode, line, opcodes[random() % std::size(opcodes)]); break;
        default: Type(colOperand, line, operands[random() % std::size(operands)]); break;
        }
        Sheet.AssignAddresses();
        TWorksheet fresh;
        fresh.Lines = Sheet.Lines;
        fresh.LocateAddress = Sheet.LocateAddress;
        fresh.AssignAddresses();
        ASSERT_EQ(fresh.Lines, Sheet.Lines) << "after edit " << edit;
    }
}
