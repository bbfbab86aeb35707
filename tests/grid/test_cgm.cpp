/*
 * Drives the grid model and its key handler without any widget. A typical test builds a TGridData,
 * sets the current cell, passes a key code by reference to OnKeyDown_Editor or
 * OnKeyDown_EditorFix, and then compares position, row count, texts and row objects. A key that
 * comes back as 0 was consumed; one that comes back unchanged is left to the grid. The editor
 * variant also adds and removes rows, while the fix variant is expected to keep the row count. The
 * last tests exercise the model directly: cell kinds on demand, InitGrid, and the row reports a
 * parallel list depends on.
 */
#include "uCGM.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The worksheet: 7 columns, 2 fixed; "M code" shows but takes no input, "OP code" is a combo box.
TGridData Worksheet(int lines)
{
    // Row 0 is the fixed header, so Worksheet(3) has RowCount 4 and its data rows are 1 to 3.
    TGridData grid(7, lines + 1, 2, 1);
    // With columns 0 to 2 closed to input, column 3 is the first input column and so the place
    // where Enter lands after a wrap.
    for (int col : {0, 1, 2}) grid.CellKind(col).IsInput = false;
    grid.CellKind(4).CellKind = ikComboBox;
    for (int row = 1; row <= lines; ++row) {
        grid.SetCell(1, row, "A" + std::to_string(row));
        grid.SetCell(3, row, "L" + std::to_string(row));
        // Objects start at 101, which keeps them distinct from the 0 of a row without an object.
        grid.SetRowObjects(row, 100 + row);
    }
    return grid;
}

// Memory page: address column fixed, "+0".."+7" input, "CS" not.
TGridData MemoryGrid()
{
    TGridData grid(10, 17, 1, 1);
    grid.CellKind(0).IsInput = false;
    grid.CellKind(9).IsInput = false;
    return grid;
}

// With a single input column, the next input cell is the one in the row below; data rows run from
// 1 to 96.
TGridData InternalRamGrid()
{
    TGridData grid(2, 97, 1, 1);
    grid.CellKind(0).IsInput = false;
    return grid;
}

// Each data row as "<fixed address text><label>#<object>".
std::vector<std::string> Rows(const TGridData& grid)
{
    // Starts below the fixed rows, so the header is left out. A fresh row reads as "#0", and a row
    // whose text moved without its object shows up as a wrong pairing such as "A3L3#102".
    std::vector<std::string> rows;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        rows.push_back(grid.Cell(1, row).str() + grid.Cell(3, row) + "#" + std::to_string(grid.RowObjects(row)));
    return rows;
}

struct TKey {
    // The shift state defaults to none, so TKey{vk::Up} is the bare key.
    int Key;
    TShiftState Shift = 0;
};

}  // namespace

TEST(EnterMove, WalksTheInputCellsOfEachLayout)
{
    enum Layout { Sheet, Memory, IntRam };
    // WantRows is the complete RowCount, header included, so an unwanted append shows even where
    // the position is right.
    struct Case {
        const char* Name;
        Layout Grid;
        bool Fix;
        int Col, Row;
        int WantCol, WantRow, WantRows;
    };
    // The two variants differ in the last cell. From column 6, row 3 of a three-line sheet, the
    // editor variant goes to column 3 of a new row 4 and RowCount grows from 4 to 5; the fix
    // variant stays at column 6, row 3 with 4 rows. From column 3 the editor variant stops at the
    // combo column 4, the fix variant goes on to 5.
    const Case cases[] = {
        {"worksheet Label to OP code", Sheet, false, 3, 1, 4, 1, 4},
        {"worksheet OP code to Operand", Sheet, false, 4, 2, 5, 2, 4},
        {"worksheet Operand to Description (last column is input)", Sheet, false, 5, 1, 6, 1, 4},
        {"worksheet Description wraps to next Label", Sheet, false, 6, 1, 3, 2, 4},
        {"worksheet Description of last line appends a line", Sheet, false, 6, 3, 3, 4, 5},
        {"fix variant skips the combo column", Sheet, true, 3, 1, 5, 1, 4},
        {"fix variant on last line stays put", Sheet, true, 6, 3, 6, 3, 4},
        {"memory +0 to +1", Memory, true, 1, 1, 2, 1, 17},
        {"memory +7 wraps past CS to next +0", Memory, true, 8, 5, 1, 6, 17},
        {"memory +7 of last row stays", Memory, true, 8, 16, 8, 16, 17},
        {"internal RAM moves down in Data", IntRam, true, 1, 5, 1, 6, 97},
        {"internal RAM last row stays", IntRam, true, 1, 96, 1, 96, 97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new grid for each case, because an append would otherwise change the row count the
        // next case starts from.
        TGridData grid = c.Grid == Sheet ? Worksheet(3) : c.Grid == Memory ? MemoryGrid() : InternalRamGrid();
        grid.SetCurrent(c.Col, c.Row);
        TAltComboGridMethod cgm;
        int key = vk::Return;
        if (c.Fix) cgm.OnKeyDown_EditorFix(grid, key, 0);
        else cgm.OnKeyDown_Editor(grid, key, 0);
        // Enter is consumed even in the cases where the position does not change.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(grid.Col(), c.WantCol);
        EXPECT_EQ(grid.Row(), c.WantRow);
        EXPECT_EQ(grid.RowCount(), c.WantRows);
    }
}

TEST(EnterMove, AppendedLineIsEmptyWithoutObject)
{
    TGridData grid = Worksheet(1);
    grid.SetCurrent(6, 1);
    int key = vk::Return;
    TAltComboGridMethod().OnKeyDown_Editor(grid, key, 0);
    // The old line keeps its text and object, and the new one has neither.
    EXPECT_EQ(Rows(grid), (std::vector<std::string>{"A1L1#101", "#0"}));
}

TEST(EnterMove, FirstInputColSkipsColumnsThatTakeNoInput)
{
    TGridData grid = Worksheet(1);
    EXPECT_EQ(TAltComboGridMethod::FirstInputCol(grid), 3);
    grid.CellKind(3).IsInput = false;
    // A combo column counts as input here, although Enter in the fix variant passes over it.
    EXPECT_EQ(TAltComboGridMethod::FirstInputCol(grid), 4);
}

TEST(EnterMove, ShiftEnterInFixedGridsMovesLikeEnter)
{
    TGridData grid = MemoryGrid();
    grid.SetCurrent(8, 1);
    int key = vk::Return;
    // In the worksheet variant Shift+Enter inserts a row. Here the shift state makes no
    // difference: column 8 wraps past column 9, which takes no input, to column 1 of row 2.
    TAltComboGridMethod().OnKeyDown_EditorFix(grid, key, ssShift | ssCtrl);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.RowCount(), 17);
}

TEST(EnterMove, FixedGridsLeaveEveryOtherKeyAlone)
{
    for (TKey k : {TKey{vk::Up}, TKey{vk::Down}, TKey{vk::Insert, ssShift}, TKey{vk::Delete, ssShift},
                   TKey{vk::Y, ssCtrl}}) {
        TGridData grid = MemoryGrid();
        // Row 16 is the last row, the place where Down in the worksheet variant would append one.
        grid.SetCurrent(3, 16);
        int key = k.Key;
        TAltComboGridMethod().OnKeyDown_EditorFix(grid, key, k.Shift);
        // The code has to come back unchanged, since 0 would tell the grid that nothing is left to
        // do.
        EXPECT_EQ(key, k.Key);
        EXPECT_EQ(grid.RowCount(), 17);
        EXPECT_EQ(grid.Row(), 16);
    }
}

TEST(ErrorCheck, RejectionConsumesEnterAndKeepsTheCell)
{
    // Both variants have to ask the check before they move.
    for (bool fix : {false, true}) {
        TGridData grid = Worksheet(2);
        grid.SetCurrent(5, 2);
        TAltComboGridMethod cgm;
        int seenCol = -1, seenRow = -1;
        TGridData* seenGrid = nullptr;
        cgm.OnErrorCheck = [&](TGridData& sender, int col, int row, bool& err) {
            seenGrid = &sender;
            seenCol = col;
            seenRow = row;
            // The flag arrives as false, so a handler that does not touch it accepts the cell.
            EXPECT_FALSE(err);
            err = true;
        };
        int key = vk::Return;
        if (fix) cgm.OnKeyDown_EditorFix(grid, key, 0);
        else cgm.OnKeyDown_Editor(grid, key, 0);
        // A rejected Enter still counts as handled; only the move is dropped.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(seenGrid, &grid);
        EXPECT_EQ(seenCol, 5);
        EXPECT_EQ(seenRow, 2);
        EXPECT_EQ(grid.Col(), 5);
        EXPECT_EQ(grid.Row(), 2);
    }
}

TEST(ErrorCheck, AcceptedEnterMovesAndShiftEnterSkipsTheCheck)
{
    TGridData grid = Worksheet(2);
    grid.SetCurrent(5, 1);
    TAltComboGridMethod cgm;
    int calls = 0;
    cgm.OnErrorCheck = [&](TGridData&, int, int, bool&) { ++calls; };
    int key = vk::Return;
    cgm.OnKeyDown_Editor(grid, key, 0);
    // The handler leaves its flag alone, so Enter moves from column 5 to 6 after one call.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(grid.Col(), 6);

    key = vk::Return;
    cgm.OnKeyDown_Editor(grid, key, ssShift);
    EXPECT_EQ(calls, 1);
    // Header and two lines make 3 rows, and the insert makes 4. The call count stays at 1 because
    // Shift+Enter inserts without asking the check.
    EXPECT_EQ(grid.RowCount(), 4);
}

// Named key sequences on a worksheet of five lines, each line "A<n>L<n>" with object 100 + n.
TEST(WorksheetKeys, RowsTextsAndObjectsFollowTheKeys)
{
    struct Case {
        const char* Name;
        int Lines;
        int StartRow;
        std::vector<TKey> Keys;
        // True only if every key of the sequence came back as 0.
        bool Consumed;
        std::vector<std::string> Want;
        int WantRow;
    };
    const std::vector<std::string> untouched{"A1L1#101", "A2L2#102", "A3L3#103", "A4L4#104", "A5L5#105"};
    // The new row takes index 3 and the former row 3 moves down together with its object 103.
    const std::vector<std::string> inserted{"A1L1#101", "A2L2#102", "#0", "A3L3#103", "A4L4#104", "A5L5#105"};
    const std::vector<std::string> deleted{"A1L1#101", "A2L2#102", "A4L4#104", "A5L5#105"};
    // In "Down then Up" the five lines gain an empty row 6, and Up returns to row 5 and drops row
    // 6 again, which leaves the original rows. Deleting the last row leaves the current row at 4,
    // the new last one. Deleting the only line empties it, because one data row has to remain.
    const Case cases[] = {
        {"Shift+Enter inserts at row 3", 5, 3, {{vk::Return, ssShift}}, true, inserted, 3},
        {"Shift+Insert inserts at row 3", 5, 3, {{vk::Insert, ssShift}}, true, inserted, 3},
        {"Ctrl+Shift+Enter inserts", 5, 3, {{vk::Return, ssShift | ssCtrl}}, true, inserted, 3},
        {"Shift+Insert on the first line", 1, 1, {{vk::Insert, ssShift}}, true, {"#0", "A1L1#101"}, 1},
        {"Alt+Insert is left to the grid", 5, 3, {{vk::Insert, ssAlt}}, false, untouched, 3},
        {"Insert alone is left to the grid", 5, 3, {{vk::Insert}}, false, untouched, 3},
        {"Shift+Delete removes row 3", 5, 3, {{vk::Delete, ssShift}}, true, deleted, 3},
        {"Ctrl+Y removes row 3", 5, 3, {{vk::Y, ssCtrl}}, true, deleted, 3},
        {"Ctrl+Alt+Y removes row 3", 5, 3, {{vk::Y, ssCtrl | ssAlt}}, true, deleted, 3},
        {"Ctrl+Delete is left to the grid", 5, 3, {{vk::Delete, ssCtrl}}, false, untouched, 3},
        {"Y alone is left to the grid", 5, 3, {{vk::Y}}, false, untouched, 3},
        {"Shift+Delete on the last row moves up first",
         5, 5, {{vk::Delete, ssShift}}, true, {"A1L1#101", "A2L2#102", "A3L3#103", "A4L4#104"}, 4},
        {"Ctrl+Y on the only line empties it", 1, 1, {{vk::Y, ssCtrl}}, true, {"#0"}, 1},
        {"Down on the last row appends", 5, 5, {{vk::Down}},
         true, {"A1L1#101", "A2L2#102", "A3L3#103", "A4L4#104", "A5L5#105", "#0"}, 6},
        {"Down twice from the last row appends twice", 5, 5, {{vk::Down}, {vk::Down}},
         true, {"A1L1#101", "A2L2#102", "A3L3#103", "A4L4#104", "A5L5#105", "#0", "#0"}, 7},
        {"Down then Up removes the new empty row", 5, 5, {{vk::Down}, {vk::Up}}, true, untouched, 5},
        {"Down in the middle only moves", 5, 2, {{vk::Down, ssShift}}, true, untouched, 3},
        {"Up keeps a filled last row", 5, 4, {{vk::Up}}, true, untouched, 3},
        {"Up on the first data row is left to the grid", 5, 1, {{vk::Up}}, false, untouched, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridData grid = Worksheet(c.Lines);
        grid.SetCurrent(3, c.StartRow);
        TAltComboGridMethod cgm;
        bool allConsumed = true;
        // The keys act on the same grid one after another, so the second key starts from the
        // position and rows the first one left.
        for (TKey k : c.Keys) {
            int key = k.Key;
            cgm.OnKeyDown_Editor(grid, key, k.Shift);
            if (key != 0) {
                allConsumed = false;
                // A key that is not consumed must keep its code; a changed code would make the
                // grid act on a different key.
                EXPECT_EQ(key, k.Key);
            }
        }
        EXPECT_EQ(allConsumed, c.Consumed);
        EXPECT_EQ(Rows(grid), c.Want);
        EXPECT_EQ(grid.Row(), c.WantRow);
        // Row operations and vertical moves keep the column.
        EXPECT_EQ(grid.Col(), 3);
    }
}

TEST(WorksheetKeys, InsertAndDeleteMoveEveryColumnFixedOnesIncluded)
{
    TGridData grid = Worksheet(2);
    for (int col = 0; col < 7; ++col) grid.SetCell(col, 1, "c" + std::to_string(col));
    grid.SetCurrent(3, 1);
    TAltComboGridMethod::InsertCurrentRow(grid);
    for (int col = 0; col < 7; ++col) {
        EXPECT_EQ(grid.Cell(col, 1), "");
        EXPECT_EQ(grid.Cell(col, 2), "c" + std::to_string(col));
    }
    // The current row is still the empty one just inserted at row 1, so the delete takes that row
    // out and the old texts move back up.
    TAltComboGridMethod::DeleteCurrentRow(grid);
    for (int col = 0; col < 7; ++col) EXPECT_EQ(grid.Cell(col, 1), "c" + std::to_string(col));
    EXPECT_EQ(grid.Cell(3, 2), "L2");
    // Row 0 is the header, which the shifting of data rows must not reach.
    EXPECT_EQ(grid.Cell(0, 0), "");
    EXPECT_EQ(grid.RowCount(), 3);
}

// The current row goes from 3 to 2 while the row under test is row 5. Up therefore looks at the
// last row of the grid, not at the row it leaves.
TEST(WorksheetKeys, UpRemovesOnlyTheLastRowWhenItIsEmpty)
{
    struct Case {
        const char* Name;
        std::vector<std::string> LastRow;  // columns 0..6
        bool Removed;
    };
    // Emptiness is judged cell by cell. CR in column 2 and LF in column 3 would join to a CR LF,
    // yet neither cell is empty by itself, so the row stays.
    const Case cases[] = {
        {"all empty", {"", "", "", "", "", "", ""}, true},
        {"a cell holding only CR LF counts as empty", {"", "", "\r\n", "", "", "", ""}, true},
        {"text in a fixed column keeps it", {"", "C104", "", "", "", "", ""}, false},
        {"a lone LF keeps it", {"", "", "", "\n", "", "", ""}, false},
        {"CR and LF split over two cells keep it", {"", "", "\r", "\n", "", "", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridData grid = Worksheet(5);
        for (int col = 0; col < 7; ++col) grid.SetCell(col, 5, c.LastRow[col]);
        grid.SetCurrent(4, 3);
        int key = vk::Up;
        TAltComboGridMethod().OnKeyDown_Editor(grid, key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(grid.Row(), 2);
        // Header and five lines make 6 rows; 5 means the last one was removed.
        EXPECT_EQ(grid.RowCount(), c.Removed ? 5 : 6);
    }
}

// Listeners see one report for a whole row operation, so the view repaints once.
TEST(WorksheetKeys, RowOperationsReachTheListenerAsOneShapeReport)
{
    // Declared before the grid and so destroyed after it, which keeps the registered pointer valid
    // for as long as the grid exists.
    struct Counter : IGridListener {
        int Cells = 0, Shapes = 0;
        void CellsChanged(int, int, int, int) override { ++Cells; }
        void ShapeChanged() override { ++Shapes; }
        void CurrentCellChanged(int, int) override {}
        void CellKindChanged(int) override {}
    } counter;
    TGridData grid = Worksheet(5);
    grid.SetListener(&counter);
    grid.SetCurrent(3, 2);
    TAltComboGridMethod::InsertCurrentRow(grid);
    TAltComboGridMethod::DeleteCurrentRow(grid);
    // One report for the insert and one for the delete. The texts that move inside the operation
    // must not be reported as cell changes.
    EXPECT_EQ(counter.Shapes, 2);
    EXPECT_EQ(counter.Cells, 0);
}

TEST(GridData, KindsGrowOnDemandAndInitGridLeavesOneEmptyLine)
{
    TGridData grid(7, 10, 2, 1);
    TCellKind fixed;
    fixed.IsInput = false;
    fixed.FixedAlignment = 18;
    for (int col = 0; col < 7; ++col) grid.SetCellKind(col, col < 3 ? fixed : TCellKind{});

    // Asking beyond the column count gives a default edit column and fills the gap with defaults.
    const TCellKind far = grid.CellKind(10);
    EXPECT_EQ(far, TCellKind{});
    // Asking for index 10 makes kinds 0 to 10, that is 11, although the grid has 7 columns.
    EXPECT_EQ(grid.CellKindCount(), 11);
    EXPECT_EQ(grid.CellKind(8), TCellKind{});
    // Growing the list must not disturb the kinds set before.
    EXPECT_EQ(grid.CellKind(1), fixed);

    grid.SetRowObjects(0, 5);
    // A fixed row takes no object: the call is ignored and the row still reads 0.
    EXPECT_EQ(grid.RowObjects(0), 0);

    grid.SetCell(3, 0, "Label");
    for (int row = 1; row < 10; ++row) {
        for (int col = 0; col < 7; ++col) grid.SetCell(col, row, "x");
        grid.SetRowObjects(row, row);
    }
    // Row 8 no longer exists after InitGrid, so the current row has to fall back to 1 while column
    // 4 is kept.
    grid.SetCurrent(4, 8);
    grid.InitGrid();
    EXPECT_EQ(grid.RowCount(), 2);
    // InitGrid clears the data rows but keeps the header text.
    EXPECT_EQ(grid.Cell(3, 0), "Label");
    for (int col = 0; col < 7; ++col) EXPECT_EQ(grid.Cell(col, 1), "") << col;
    EXPECT_EQ(grid.RowObjects(1), 0);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 4);
}

// A second list of the same rows follows the grid through these reports alone.
TEST(GridData, EveryRowInsertedOrDeletedIsReported)
{
    TGridData grid = Worksheet(3);
    std::vector<std::string> reports;
    // A report becomes a sign and a row, so inserting at row 2 reads "+2".
    grid.OnRowChange = [&](TRowChange change, int row) {
        reports.push_back((change == TRowChange::Inserted ? "+" : "-") + std::to_string(row));
    };
    struct Case {
        const char* Name;
        std::function<void()> Act;
        std::vector<std::string> Want;
        int Rows;
    };
    // The cases share one grid and depend on their order. Growing from 4 to 6 rows reports 4 then
    // 5, and cutting back reports 5 then 4, so each index is valid at the moment a following list
    // applies it. InitGrid reports row 1 as deleted although an empty row 1 remains. In the last
    // case rows 0 and 2 lie outside the data and give no report, while an insert at 9 lands at the
    // end, row 2.
    const Case cases[] = {
        {"Shift+Insert", [&] { grid.SetCurrent(3, 2); int key = vk::Insert; TAltComboGridMethod().OnKeyDown_Editor(grid, key, ssShift); }, {"+2"}, 5},
        {"Ctrl+Y", [&] { int key = vk::Y; TAltComboGridMethod().OnKeyDown_Editor(grid, key, ssCtrl); }, {"-2"}, 4},
        {"Down on the last row", [&] { grid.SetCurrent(3, 3); int key = vk::Down; TAltComboGridMethod().OnKeyDown_Editor(grid, key, 0); }, {"+4"}, 5},
        {"Up from an empty last row", [&] { int key = vk::Up; TAltComboGridMethod().OnKeyDown_Editor(grid, key, 0); }, {"-4"}, 4},
        {"growing and cutting", [&] { grid.SetRowCount(6); grid.SetRowCount(4); }, {"+4", "+5", "-5", "-4"}, 4},
        {"InitGrid", [&] { grid.InitGrid(); }, {"-3", "-2", "-1"}, 2},
        {"deleting the only row", [&] { grid.SetCell(3, 1, "x"); grid.DeleteRow(1); }, {"-1"}, 2},
        {"rows outside the data", [&] { grid.DeleteRow(0); grid.DeleteRow(2); grid.InsertRow(9); }, {"+2"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the reports start afresh; the grid keeps what the case before left.
        reports.clear();
        c.Act();
        EXPECT_EQ(reports, c.Want);
        EXPECT_EQ(grid.RowCount(), c.Rows);
    }
    // Row 1 held "x" before it was deleted, so the empty text shows that the remaining row was
    // really cleared.
    EXPECT_EQ(grid.Cell(3, 1), "");
    EXPECT_EQ(grid.Cell(3, 0), "");
}
