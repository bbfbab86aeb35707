// The grid control of the worksheet and the machine views: a view over TGridData that paints the
// cells itself (fixed rows and columns stay while the rest scrolls) and edits a cell in place with
// a line edit or an editable combo box, as the column's TCellKind says.
#pragma once

#include "GridData.h"
#include "GridKeys.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QContextMenuEvent;
class QLineEdit;

// Windows virtual-key number for a Qt key; keys without one get a number no virtual key uses.
int VirtualKeyFromQt(int qtKey);
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

// The most characters a cell's editor takes where its column sets no limit of its own: a paste of
// more is cut there, with a message at the editor.
inline constexpr int kMaxCellTextLength = 4096;

// What a cell of width pixels can show of text: a cell holds at most one character per pixel, so
// the rest need not be laid out at every repaint. Left-aligned text keeps its start, right-aligned
// its end, centred text its middle.
QString VisibleCellText(const QString& text, int width, TCellAlignments alignment);

class TAltComboGrid : public QAbstractScrollArea, private IGridListener {
    Q_OBJECT

public:
    explicit TAltComboGrid(int colCount, int rowCount, int fixedCols, int fixedRows, QWidget* parent = nullptr);
    ~TAltComboGrid() override;

    TGridData& Data() { return FData; }
    const TGridData& Data() const { return FData; }

    TCellKind& GetCellKind(int index) { return FData.CellKind(index); }
    void SetCellKind(int index, const TCellKind& value) { FData.SetCellKind(index, value); }
    std::int64_t RowObjects(int row) const { return FData.RowObjects(row); }
    void SetRowObjects(int row, std::int64_t value) { FData.SetRowObjects(row, value); }
    // Row objects are plain numbers here, so there is nothing to free whatever FreeObject says.
    void InitGrid(bool FreeObject);

    // The width set is the column's least: a column given a weight also takes a share, by weight,
    // of the room the columns leave in the view.
    void SetColWidth(int col, int pixels);
    void SetColStretch(int col, int weight);
    int ColWidth(int col) const;
    int MinColWidth(int col) const;
    // The height set is the rows' least; with stretching rows, they grow while all of them fit the view.
    void SetDefaultRowHeight(int pixels);
    void SetStretchRows(bool on);
    int DefaultRowHeight() const { return FRowHeight; }
    // The internal RAM and memory grids keep an editor open on the current cell at all times.
    void SetAlwaysShowEditor(bool on);
    bool AlwaysShowEditor() const { return FAlwaysShowEditor; }

    bool FocusCellDraw = true;
    bool ShowInplaceEditorBorder = false;
    // Shift+Insert, Shift+Delete and Ctrl+Y end the edit before OnKeyDown sees them, for a key
    // handler that inserts and deletes rows with them; off, they stay the editor's paste, cut and redo.
    bool RowKeysEndEdit = true;

    // The open editor (QLineEdit or QComboBox) or nullptr.
    QWidget* InplaceEditor() const { return FEditor; }
    // Selects the whole text of the open editor.
    void SelectEditorText();
    // The open edit is reported and ended as leaving the cell would end it, for a command that reads
    // the cells while the focus stays; an always-shown editor opens again on the same cell.
    void CommitEdit();

    // Cells drawn on a background of their own colour (the machine views' changed cells), until replaced.
    void SetHighlightedCells(std::vector<std::pair<int, int>> cells, QColor color);
    bool IsHighlighted(int col, int row) const;
    // Rows whose cell in DotColumn carries a red dot (the worksheet's breakpoints), asked while painting.
    std::function<bool(int row)> RowHasDot;
    int DotColumn = -1;

    // The cell's rectangle in viewport coordinates; empty when the cell is scrolled out of view.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false outside every cell.
    bool CellAt(QPoint pos, int& col, int& row) const;
    int TopRow() const;
    int LeftCol() const;

    // Reports the editor's text: on every change while editing (a pick from the list included) and
    // once more when the editor is hidden. The grid stores Value in the cell before calling this.
    std::function<void(int ACol, int ARow, const std::string& Value)> OnSetEditText;
    // Called for every key pressed while the grid or its editor has the focus, before the grid's
    // own handling; setting Key to 0 consumes it.
    std::function<void(int& Key, TShiftState Shift)> OnKeyDown;
    // The tooltip of a cell under the mouse; an empty text shows none.
    std::function<QString(int ACol, int ARow)> OnCellToolTip;

signals:
    void cellDoubleClicked(int col, int row);
    // A left click on a fixed column's cell of a data row.
    void fixedCellClicked(int col, int row);
    void keyReleased(int qtKey);

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Editor work is deferred to the end of the outermost user action, so that handlers that
    // move the current cell meet a consistent grid.
    class TActionScope;
    enum class TEditStart { SelectAll, CursorAtEnd };

    // IGridListener
    void CellsChanged(int col0, int row0, int col1, int row1) override;
    void ShapeChanged() override;
    void CurrentCellChanged(int oldCol, int oldRow) override;
    void CellKindChanged(int col) override;

    bool HandleKeyPress(QKeyEvent* e);
    bool GridKey(QKeyEvent* e, int key, TShiftState shift);
    bool HandleContextMenu(QContextMenuEvent* e);
    void ShowContextMenu(const QPoint& globalPos);
    void OnFocusChanged(QWidget* old, QWidget* now);
    bool Owns(const QWidget* w) const;
    bool EditorHasFocus() const;

    bool OpenEditor(TEditStart start, bool scroll = true);
    void EndEdit(bool report);
    void DropEditor();
    void CancelEdit();
    void SyncEditor();
    void PlaceEditor();
    QString EditorText() const;
    void SetEditorText(const QString& text);
    void ReportText(int col, int row, const QString& text);
    void OnEditorEdited(const QString& text);
    QLineEdit* PrepareLineEdit(const TCellKind& kind);
    QComboBox* PrepareCombo(const TCellKind& kind, int col);

    void DrawCell(class QPainter& p, int col, int row, const QRect& rect, bool focused);
    void UpdateCell(int col, int row);
    // The on-screen rectangle covering the visible cells of a range; empty when none is visible.
    QRect RangeRect(int col0, int row0, int col1, int row1) const;
    void UpdateScrollBars();
    // The widths and row height for the view's size, then scroll bars, editor and painting.
    void LayoutCells();
    // An editor on a highlighted cell takes the highlight as its background.
    void TintEditor();
    void ScrollIntoView(int col, int row);
    int FixedWidth() const;
    int FixedHeight() const { return FData.FixedRows() * FRowHeight; }
    int VisibleDataRows() const;

    TGridData FData;
    std::vector<std::pair<int, int>> FHighlighted;  // sorted
    QColor FHighlightColor;
    std::vector<int> FColWidths;     // as shown
    std::vector<int> FMinColWidths;  // as set
    std::vector<int> FColWeights;
    int FRowHeight = 24, FMinRowHeight = 24;
    bool FStretchRows = false;
    bool FAlwaysShowEditor = false;

    QLineEdit* FLineEdit = nullptr;
    QComboBox* FCombo = nullptr;
    std::vector<TCellItem> FComboItems;  // what FCombo holds, to refill it only on change
    QWidget* FEditor = nullptr;
    int FEditCol = -1, FEditRow = -1;
    QString FEditStartText;
    QString FEditorReported;  // the editor's text as last reported

    int FActionDepth = 0;
    bool FForwarding = false;
    // A keyboard menu shown by the key press or by the platform's own menu event, so that the
    // other one of the pair does not open it a second time.
    enum class TMenuSource { None, Key, Platform } FKeyboardMenu = TMenuSource::None;
};
