// The behaviour object that turns a grid into a line editor: Enter walks the input cells, the
// arrow keys grow and trim the bottom row, and keys insert and delete rows with their row objects.
#pragma once

#include "GridData.h"
#include "GridKeys.h"

#include <cstdint>
#include <functional>
#include <string>

enum TSortMode : std::uint8_t { smAuto, smAsc, smDesc };

// ErrFlg arrives false; the callee sets it to reject the Enter.
using TErrorCheckEvent = std::function<void(TGridData& Sender, int ACol, int ARow, bool& ErrFlg)>;
using TDoubleClickCheckEvent = std::function<void(TGridData& Sender)>;

class TAltComboGridMethod {
public:
    int Sort_Column = -1;
    TSortMode Sort_Mode = smAuto;
    bool Sort_Flg = false;
    std::string CopyBuf_Row;
    std::string CopyBuf_Col;
    int CopyBuf_Col_Width = 0;
    TCellKind CopyBuf_Col_CellKind;

    // Stored for the form's use; no behaviour of this object reads Master or SyncGrid.
    bool Master = false;
    TGridData* SyncGrid = nullptr;
    bool CanSort = true;
    TErrorCheckEvent OnErrorCheck;
    TDoubleClickCheckEvent OnDoubleClickCheck;

    // The worksheet: Enter, Up, Down and the row keys. Key becomes 0 when the key was acted on.
    void OnKeyDown_Editor(TGridData& Sender, int& Key, TShiftState Shift);
    // Grids of fixed size: Enter only, with any modifiers, and never a new row.
    void OnKeyDown_EditorFix(TGridData& Sender, int& Key, TShiftState Shift);

    // The move after an accepted Enter; fixVariant stops only on plain edit columns and stays put
    // at the end of the last row instead of appending one.
    void MoveAfterEnter(TGridData& grid, bool fixVariant);
    static int FirstInputCol(TGridData& grid);

    // Opens an empty row at the current row; that row and those below move down with their objects.
    static void InsertCurrentRow(TGridData& grid);
    // Removes the current row; the only data row is emptied instead, so a grid keeps one.
    static void DeleteCurrentRow(TGridData& grid);

    // The grids keep no undo history.
    void CopyToUndoBuf(TGridData&) {}
    void CopyFromUndoBuf(TGridData&) {}

private:
    void EnterRule(TGridData& grid, int& Key, bool fixVariant);
    static void UpRule(TGridData& grid, int& Key);
    static void DownRule(TGridData& grid, int& Key);
};
