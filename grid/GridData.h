// The plain data behind every grid of the program: cell texts, fixed rows and columns, one object
// slot per row, the current cell and the per-column cell kinds. The worksheet logic, the grid
// behaviours and the clipboard copy work on this; the Qt grid control only shows and edits it.
#pragma once

#include "CellText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TInplaceKind : std::uint8_t { ikEdit, ikComboBox, ikButton, ikCheckBox, ikDropDown, ikRefEdit };

enum TCellAlignment : std::uint8_t {
    caLeftJustify, caHCenter, caRightJustify, caTop, caVCenter, caBottom, caWordBreak
};
// A set of TCellAlignment, bit n for ordinal n: 17 is left and vertically centred, 18 centred.
using TCellAlignments = std::uint8_t;
constexpr bool Has(TCellAlignments set, TCellAlignment a) { return (set >> a) & 1u; }

struct TCellItem {
    std::string Text;
    int Tag = 0;
    bool operator==(const TCellItem&) const = default;
};

// How one column's cells are edited and placed.
struct TCellKind {
    TCellAlignments CellAlignment = 17;
    TInplaceKind CellKind = ikEdit;
    TCellAlignments FixedAlignment = 17;
    int ImeMode = 3;                // 1 closed, 3 don't care
    std::vector<TCellItem> Items;   // combo-box entries; for ikEdit: edit mask, number format
    bool IsInput = true;
    int ListWidth = 0;
    std::int8_t Margin = 2;
    int MaxLength = 0;              // 0: no limit

    void Assign(const TCellKind& Value) { *this = Value; }
    const std::string& EditMask();
    const std::string& FormatString();
    bool operator==(const TCellKind&) const = default;
};

// Told about every change, so that a view can repaint exactly what changed.
class IGridListener {
public:
    virtual ~IGridListener() = default;
    // Cells in columns col0..col1 and rows row0..row1 (inclusive) changed text.
    virtual void CellsChanged(int col0, int row0, int col1, int row1) = 0;
    // Row or column count changed; everything may have moved.
    virtual void ShapeChanged() = 0;
    virtual void CurrentCellChanged(int oldCol, int oldRow) = 0;
    virtual void CellKindChanged(int col) = 0;
};

enum class TRowChange { Inserted, Deleted };

class TGridData {
public:
    TGridData(int colCount, int rowCount, int fixedCols, int fixedRows);

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return FFixedRows; }
    // Growing appends empty rows without objects; shrinking discards the last rows. The current
    // cell is kept inside the grid.
    void SetRowCount(int rowCount);
    void SetColCount(int colCount);
    // Opens an empty row without object before row (RowCount() appends); rows below move down.
    void InsertRow(int row);
    // Removes a data row; the only data row is emptied instead, so a grid keeps one.
    void DeleteRow(int row);

    // Out-of-range cells read as empty and ignore writes.
    const TCellText& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);

    // The row's object slot (in the worksheet the line's RowOpcode); 0 is "no object".
    // Fixed rows read as 0 and ignore writes.
    std::int64_t RowObjects(int row) const;
    void SetRowObjects(int row, std::int64_t value);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCol(int col);
    void SetRow(int row);
    void SetCurrent(int col, int row);

    // Grows the kind list on demand; never fails for a non-negative index.
    TCellKind& CellKind(int index);
    void SetCellKind(int index, const TCellKind& value);
    int CellKindCount() const { return static_cast<int>(FCellKinds.size()); }

    // Cuts the grid to its fixed rows plus one empty data row without objects.
    void InitGrid();

    // Told of each data row inserted or deleted, one call per row, as it happens: a second list of
    // the same rows follows the grid with this. Rows added or cut by SetRowCount count too.
    std::function<void(TRowChange change, int row)> OnRowChange;

    // Changes between BeginUpdate and EndUpdate reach the listener as one report.
    void BeginUpdate();
    void EndUpdate();
    void SetListener(IGridListener* listener) { FListener = listener; }

private:
    bool InRange(int col, int row) const { return col >= 0 && row >= 0 && col < FColCount && row < FRowCount; }
    void NoteCells(int col0, int row0, int col1, int row1);
    void NoteShape();
    void ClampCurrent();

    int FColCount, FRowCount, FFixedCols, FFixedRows;
    std::vector<std::vector<TCellText>> FCells;  // by row, then column
    std::vector<std::int64_t> FRowObjects;
    std::vector<TCellKind> FCellKinds;
    int FCol, FRow;

    IGridListener* FListener = nullptr;
    int FUpdateDepth = 0;
    bool FPendingShape = false;
    bool FPendingCells = false;
    int FDirtyCol0 = 0, FDirtyRow0 = 0, FDirtyCol1 = 0, FDirtyRow1 = 0;
};

// RAII form of BeginUpdate/EndUpdate.
class TGridUpdate {
public:
    explicit TGridUpdate(TGridData& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    ~TGridUpdate() { FGrid.EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    TGridData& FGrid;
};
