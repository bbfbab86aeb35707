/*
 * Keeps cell texts and row objects in parallel vectors indexed by row, which every insert, delete
 * and resize must change together. Text and shape changes pass through NoteCells and NoteShape,
 * which tell the listener at once or, between BeginUpdate and EndUpdate, merge into one report.
 * Moves of the current cell, SetCellKind and OnRowChange are not held back by that batching.
 */
#include "GridData.h"

#include <algorithm>

namespace {

// Pads the list to two entries so either index is valid; a mere read can therefore lengthen Items
// and make the kind compare unequal to an earlier copy.
std::string& ItemText(std::vector<TCellItem>& items, std::size_t index)
{
    if (items.size() < 2) items.resize(2);
    return items[index].Text;
}
}  // namespace

const std::string& TCellKind::EditMask() { return ItemText(Items, 0); }
const std::string& TCellKind::FormatString() { return ItemText(Items, 1); }

// The initialisers rely on the members' declaration order: counts first, then the fixed parts
// clamped to leave at least one data row and column, then the storage and current cell.
TGridData::TGridData(int colCount, int rowCount, int fixedCols, int fixedRows)
    : FColCount(std::max(colCount, 1)), FRowCount(std::max(rowCount, 1)),
      FFixedCols(std::clamp(fixedCols, 0, FColCount - 1)), FFixedRows(std::clamp(fixedRows, 0, FRowCount - 1)),
      FCells(FRowCount, std::vector<TCellText>(FColCount)), FRowObjects(FRowCount, 0),
      FCol(FFixedCols), FRow(FFixedRows)
{
}

void TGridData::SetRowCount(int rowCount)
{
    rowCount = std::max(rowCount, FFixedRows + 1);
    if (rowCount == FRowCount) return;
    const int old = FRowCount;
    FCells.resize(rowCount, std::vector<TCellText>(FColCount));
    FRowObjects.resize(rowCount, 0);
    FRowCount = rowCount;
    // Must follow the new FRowCount, which it clamps against; the listener may thus be given an
    // old row that no longer exists.
    ClampCurrent();
    NoteShape();
    if (!OnRowChange) return;
    for (int row = old; row < rowCount; ++row) OnRowChange(TRowChange::Inserted, row);
    // Going from the last row upwards keeps each index valid in a list that follows along: cutting
    // 5 rows to 3 reports 4, then 3.
    for (int row = old - 1; row >= rowCount; --row) OnRowChange(TRowChange::Deleted, row);
}

void TGridData::InsertRow(int row)
{
    // The upper bound is FRowCount itself, so appending works. FRow is not shifted, so a row
    // inserted above leaves the current cell on other text.
    row = std::clamp(row, FFixedRows, FRowCount);
    FCells.insert(FCells.begin() + row, std::vector<TCellText>(FColCount));
    FRowObjects.insert(FRowObjects.begin() + row, 0);
    ++FRowCount;
    NoteShape();
    if (OnRowChange) OnRowChange(TRowChange::Inserted, row);
}

void TGridData::DeleteRow(int row)
{
    if (row < FFixedRows || row >= FRowCount) return;
    if (FRowCount == FFixedRows + 1) {
        TGridUpdate update(*this);
        for (int col = 0; col < FColCount; ++col) SetCell(col, row, {});
        FRowObjects[row] = 0;
    } else {
        FCells.erase(FCells.begin() + row);
        FRowObjects.erase(FRowObjects.begin() + row);
        --FRowCount;
        ClampCurrent();
        NoteShape();
    }
    if (OnRowChange) OnRowChange(TRowChange::Deleted, row);
}

void TGridData::SetColCount(int colCount)
{
    colCount = std::max(colCount, FFixedCols + 1);
    if (colCount == FColCount) return;
    for (auto& row : FCells) row.resize(colCount);
    FColCount = colCount;
    ClampCurrent();
    NoteShape();
}

const TCellText& TGridData::Cell(int col, int row) const
{
    static const TCellText empty;
    return InRange(col, row) ? FCells[row][col] : empty;
}

void TGridData::SetCell(int col, int row, std::string text)
{
    if (!InRange(col, row)) return;
    TCellText& cell = FCells[row][col];
    // Rewriting the same text causes no report, hence no repaint.
    if (cell == text) return;
    cell = std::move(text);
    NoteCells(col, row, col, row);
}

std::int64_t TGridData::RowObjects(int row) const
{
    return row >= FFixedRows && row < FRowCount ? FRowObjects[row] : 0;
}

void TGridData::SetRowObjects(int row, std::int64_t value)
{
    if (row >= FFixedRows && row < FRowCount) FRowObjects[row] = value;
}

void TGridData::SetCol(int col) { SetCurrent(col, FRow); }
void TGridData::SetRow(int row) { SetCurrent(FCol, row); }

void TGridData::SetCurrent(int col, int row)
{
    col = std::clamp(col, FFixedCols, FColCount - 1);
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    if (col == FCol && row == FRow) return;
    const int oldCol = FCol, oldRow = FRow;
    // Stored before the call, so the listener already reads the new position.
    FCol = col;
    FRow = row;
    if (FListener) FListener->CurrentCellChanged(oldCol, oldRow);
}

TCellKind& TGridData::CellKind(int index)
{
    index = std::max(index, 0);
    // Growth can move the kinds, so a reference from an earlier call may dangle.
    if (static_cast<std::size_t>(index) >= FCellKinds.size()) FCellKinds.resize(index + 1);
    return FCellKinds[index];
}

void TGridData::SetCellKind(int index, const TCellKind& value)
{
    CellKind(index).Assign(value);
    if (FListener) FListener->CellKindChanged(std::max(index, 0));
}

void TGridData::InitGrid()
{
    TGridUpdate update(*this);
    SetRowCount(FFixedRows + 1);
    // Only one data row is left here, so DeleteRow empties it and clears its object instead of
    // removing it.
    DeleteRow(FFixedRows);
}

void TGridData::BeginUpdate() { ++FUpdateDepth; }

void TGridData::EndUpdate()
{
    if (FUpdateDepth == 0 || --FUpdateDepth > 0) return;
    if (!FListener) {
        FPendingShape = FPendingCells = false;
        return;
    }
    if (FPendingShape) {
        // The flags are cleared before the call, so changes made by the listener start a fresh
        // batch. A shape report replaces the cell report, whose range may no longer exist.
        FPendingShape = FPendingCells = false;
        FListener->ShapeChanged();
    } else if (FPendingCells) {
        FPendingCells = false;
        FListener->CellsChanged(FDirtyCol0, FDirtyRow0, FDirtyCol1, FDirtyRow1);
    }
}

void TGridData::NoteCells(int col0, int row0, int col1, int row1)
{
    if (FUpdateDepth == 0) {
        if (FListener) FListener->CellsChanged(col0, row0, col1, row1);
        return;
    }
    // The first change sets the bounds afresh, as those of the last batch are still stored. Later
    // ones widen them: cells (1,2) and (4,7) give columns 1 to 4, rows 2 to 7, unchanged cells
    // included.
    if (!FPendingCells) {
        FPendingCells = true;
        FDirtyCol0 = col0, FDirtyRow0 = row0, FDirtyCol1 = col1, FDirtyRow1 = row1;
        return;
    }
    FDirtyCol0 = std::min(FDirtyCol0, col0);
    FDirtyRow0 = std::min(FDirtyRow0, row0);
    FDirtyCol1 = std::max(FDirtyCol1, col1);
    FDirtyRow1 = std::max(FDirtyRow1, row1);
}

void TGridData::NoteShape()
{
    if (FUpdateDepth == 0) {
        if (FListener) FListener->ShapeChanged();
        return;
    }
    FPendingShape = true;
}

void TGridData::ClampCurrent()
{
    const int col = std::clamp(FCol, FFixedCols, FColCount - 1);
    const int row = std::clamp(FRow, FFixedRows, FRowCount - 1);
    if (col != FCol || row != FRow) SetCurrent(col, row);
}
