/*
 * Shows a grid of text cells with fixed header rows and columns, and lets one cell at a time be
 * edited in place in a line edit or a combo box. Cells, current cell and column kinds live in
 * FData; user actions change FData, and its reports back (CellsChanged, ShapeChanged,
 * CurrentCellChanged, CellKindChanged) repaint, scroll and refresh the open editor. FEditor is
 * null while no edit is open, and FEditCol and FEditRow name the edited cell. Keys reach
 * HandleKeyPress from the grid itself or through the event filter on the editor. Actions that may
 * close the editor run inside a TActionScope, and the end of the outermost one brings an
 * always-shown editor back.
 */
#include "AltCmbGrid.h"

#include "CellLayout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace {

// A cell's UTF-8 bytes as a QString, with no std::string made on the way (painting calls it per cell).
QString CellQString(const TCellText& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Pixels for a column whose width was not set; also the answer for a column index outside the
// width lists.
constexpr int kDefaultColWidth = 64;
constexpr int kComboRows = 10;
// The editors' limit where the column sets none.
constexpr int kNoLengthLimit = kMaxCellTextLength;

// Centring wins when both horizontal flags are set. The cell's vertical flags are ignored: the
// editors hold a single line, which sits in the middle of the cell.
Qt::Alignment EditorAlignment(TCellAlignments set)
{
    if (Has(set, caHCenter)) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (Has(set, caRightJustify)) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Builds the flags for measuring and drawing a cell's text. In each direction the first match
// wins, centre before right and centre before bottom, so an empty set means left and top.
int TextFlags(TCellAlignments set)
{
    int flags = 0;
    if (Has(set, caHCenter)) flags |= Qt::AlignHCenter;
    else if (Has(set, caRightJustify)) flags |= Qt::AlignRight;
    else flags |= Qt::AlignLeft;
    if (Has(set, caVCenter)) flags |= Qt::AlignVCenter;
    else if (Has(set, caBottom)) flags |= Qt::AlignBottom;
    else flags |= Qt::AlignTop;
    if (Has(set, caWordBreak)) flags |= Qt::TextWordWrap;
    // No Qt::TextShowMnemonic: "&" is drawn as itself.
    return flags;
}

// Keys that move the current cell or change rows end the edit before anything else sees them.
bool EndsEdit(int key, TShiftState shift, bool rowKeys)
{
    // Left, Right, Home and End are absent because they move the cursor inside the text being
    // edited.
    switch (key) {
    case vk::Return:
    case vk::Up:
    case vk::Down:
    case vk::Prior:
    case vk::Next:
    case vk::Tab: return true;
    // Shift+Insert, Shift+Delete and Ctrl+Y also have a meaning in a text field, so they end the
    // edit only where the grid's owner has turned rowKeys on.
    case vk::Insert:
    case vk::Delete: return rowKeys && (shift & ssShift) != 0;
    case vk::Y: return rowKeys && (shift & ssCtrl) != 0;
    default: return false;
    }
}

bool IsMenuKey(int key, TShiftState shift) { return key == vk::Apps || (key == vk::F10 && (shift & ssShift)); }

}  // namespace

// Translates Qt key codes to the virtual-key numbers the key handler works with. Letters and
// digits have the same code in both. Other codes below 0x100 get bit 0x10000, so "." (46) becomes
// 0x1002E and cannot be taken for Delete. Even code 0 comes out as 0x10000, which keeps 0 free to
// mean that OnKeyDown used up the key.
int VirtualKeyFromQt(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    // F1 is 112 and the rest follow in order, so F10 gives 112 + 9 = 121.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_End: return vk::End;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    // Shift+Tab arrives from Qt as Backtab. Both become Tab here, so HandleKeyPress has to set
    // ssShift itself to keep the direction.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Menu: return vk::Apps;
    default: break;
    }
    // Punctuation shares its Latin-1 code with virtual keys ("." is 46, Delete): move it away.
    return qtKey < 0x100 ? 0x10000 | qtKey : qtKey;
}

// Modifiers other than Shift, Alt and Ctrl, such as the keypad flag, are dropped.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    return shift;
}

// Counts nested actions in FActionDepth and calls SyncEditor when the outermost one ends. A click
// on another cell ends the old edit, moves the current cell and scrolls; without the count an
// always-shown editor could reopen between these steps on a cell about to be left. It holds a
// plain reference, so the grid must outlive the scope.
class TAltComboGrid::TActionScope {
public:
    explicit TActionScope(TAltComboGrid& grid) : FGrid(grid) { ++FGrid.FActionDepth; }
    ~TActionScope()
    {
        if (--FGrid.FActionDepth == 0) FGrid.SyncEditor();
    }
    TActionScope(const TActionScope&) = delete;
    TActionScope& operator=(const TActionScope&) = delete;

private:
    TAltComboGrid& FGrid;
};

TAltComboGrid::TAltComboGrid(int colCount, int rowCount, int fixedCols, int fixedRows, QWidget* parent)
    : QAbstractScrollArea(parent), FData(colCount, rowCount, fixedCols, fixedRows)
{
    // FMinColWidths keeps the widths asked for, FColWidths those in use after stretching. They
    // start equal and LayoutCells derives the second from the first.
    FColWidths.assign(FData.ColCount(), kDefaultColWidth);
    FMinColWidths = FColWidths;
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    FData.SetListener(this);
    // The signal covers the whole application. The grid's own focus events cannot tell leaving the
    // grid from a move into its editor or the combo box's list.
    connect(qApp, &QApplication::focusChanged, this, &TAltComboGrid::OnFocusChanged);
    UpdateScrollBars();
}

// Takes the object apart while its own methods can still be called. The editors are children of
// the viewport, so leaving them to the base class would delete them after this class's part is
// gone.
TAltComboGrid::~TAltComboGrid()
{
    // Deleting a focused editor moves the focus; nothing of this object may hear about it.
    disconnect(qApp, nullptr, this, nullptr);
    FData.SetListener(nullptr);
    FEditor = nullptr;
    // The members are cleared before the deletes, so an event sent by a dying editor matches
    // nothing in eventFilter and finds no open edit.
    QWidget* editors[] = {FLineEdit, FCombo};
    FLineEdit = nullptr;
    FCombo = nullptr;
    for (QWidget* editor : editors) {
        if (!editor) continue;
        editor->blockSignals(true);
        delete editor;
    }
}

// The scope holds an always-shown editor back until the reset is complete. The argument has no
// effect.
void TAltComboGrid::InitGrid(bool)
{
    TActionScope scope(*this);
    FData.InitGrid();
}

// Sets the column's minimum; the width on screen may be larger once LayoutCells has stretched it.
// The column need not exist yet: with three entries in the list, setting column 5 fills 3 and 4
// with the default 64. A negative width becomes 0 and a negative column is ignored.
void TAltComboGrid::SetColWidth(int col, int pixels)
{
    if (col < 0) return;
    if (static_cast<std::size_t>(col) >= FMinColWidths.size()) FMinColWidths.resize(col + 1, kDefaultColWidth);
    FMinColWidths[col] = std::max(pixels, 0);
    LayoutCells();
}

// Sets the column's weight for StretchedWidths. Columns skipped when the list grows get weight 0,
// and a negative weight counts as 0.
void TAltComboGrid::SetColStretch(int col, int weight)
{
    if (col < 0) return;
    if (static_cast<std::size_t>(col) >= FColWeights.size()) FColWeights.resize(col + 1, 0);
    FColWeights[col] = std::max(weight, 0);
    LayoutCells();
}

// Gives the width in use after stretching. An index outside the list yields the default, so
// callers may ask without checking.
int TAltComboGrid::ColWidth(int col) const
{
    return col >= 0 && static_cast<std::size_t>(col) < FColWidths.size() ? FColWidths[col] : kDefaultColWidth;
}

// Gives the width asked for through SetColWidth, before stretching.
int TAltComboGrid::MinColWidth(int col) const
{
    return col >= 0 && static_cast<std::size_t>(col) < FMinColWidths.size() ? FMinColWidths[col] : kDefaultColWidth;
}

// The height is kept at 1 or more because the row height is a divisor in VisibleDataRows and
// CellAt.
void TAltComboGrid::SetDefaultRowHeight(int pixels)
{
    FMinRowHeight = std::max(pixels, 1);
    LayoutCells();
}

void TAltComboGrid::SetStretchRows(bool on)
{
    FStretchRows = on;
    LayoutCells();
}

// Recomputes the geometry from the minimum sizes and the viewport, and must run after a change to
// either. Scroll ranges need the new widths and row height, and the editor's place needs the
// scroll position, so the order of the steps matters.
void TAltComboGrid::LayoutCells()
{
    // PlaceEditor may end the edit when its cell no longer shows, hence the scope.
    TActionScope scope(*this);
    if (static_cast<std::size_t>(FData.ColCount()) > FMinColWidths.size())
        FMinColWidths.resize(FData.ColCount(), kDefaultColWidth);
    FColWidths = StretchedWidths(FMinColWidths, FColWeights, viewport()->width());
    FRowHeight = FMinRowHeight;
    // With a minimum of 20, ten rows in 300 pixels become 30 high; twenty rows would get 15, so
    // they stay at 20 and the grid scrolls.
    if (FStretchRows && FData.RowCount() > 0)
        FRowHeight = std::max(FMinRowHeight, viewport()->height() / FData.RowCount());
    UpdateScrollBars();
    PlaceEditor();
    viewport()->update();
}

// Stores the open text and closes the editor. With an always-shown editor the end of the outermost
// scope opens a fresh one, whose Escape then returns to the text just stored.
void TAltComboGrid::CommitEdit()
{
    TActionScope scope(*this);
    EndEdit(true);
}

// Starts from the grid's own palette each time, so an editor over a cell that is no longer
// highlighted loses the colour.
void TAltComboGrid::TintEditor()
{
    if (!FEditor) return;
    QPalette palette = this->palette();
    if (IsHighlighted(FEditCol, FEditRow)) palette.setColor(QPalette::Base, FHighlightColor);
    FEditor->setPalette(palette);
}

// Turned on, the editor appears when the scope ends. Turned off, an editor already open stays
// until something else ends its edit.
void TAltComboGrid::SetAlwaysShowEditor(bool on)
{
    TActionScope scope(*this);
    FAlwaysShowEditor = on;
}

void TAltComboGrid::SelectEditorText()
{
    // The second test is needed: both pointers are null before the first edit, and then the
    // comparison alone would hold.
    if (FEditor == FLineEdit && FLineEdit) FLineEdit->selectAll();
    else if (FEditor == FCombo && FCombo) FCombo->lineEdit()->selectAll();
}

// ---- geometry

int TAltComboGrid::FixedWidth() const
{
    int width = 0;
    for (int col = 0; col < FData.FixedCols(); ++col) width += ColWidth(col);
    return width;
}

// The scroll bars count rows and columns, not pixels. With one fixed row and a scroll value of 4,
// row 5 is the first below the header.
int TAltComboGrid::TopRow() const { return FData.FixedRows() + verticalScrollBar()->value(); }
int TAltComboGrid::LeftCol() const { return FData.FixedCols() + horizontalScrollBar()->value(); }

int TAltComboGrid::VisibleDataRows() const
{
    // Counts whole rows only: 195 pixels below the header at 20 a row give 9. The minimum of 1
    // keeps paging and scrolling moving in a viewport too low for a single row.
    return std::max(1, (viewport()->height() - FixedHeight()) / FRowHeight);
}

// Gives the cell's place in viewport coordinates. An empty rectangle stands for a cell that does
// not exist, is scrolled away or has no width, and callers test for that; a cell cut off at the
// right or bottom edge still gets its full rectangle.
QRect TAltComboGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= FData.ColCount() || row >= FData.RowCount()) return {};
    int x = 0;
    if (col < FData.FixedCols()) {
        for (int c = 0; c < col; ++c) x += ColWidth(c);
    } else {
        // Columns left of LeftCol lie scrolled out behind the fixed ones and have no place on
        // screen. The same holds for rows above TopRow further down.
        if (col < LeftCol()) return {};
        x = FixedWidth();
        for (int c = LeftCol(); c < col; ++c) x += ColWidth(c);
    }
    int y = 0;
    if (row < FData.FixedRows()) {
        y = row * FRowHeight;
    } else {
        if (row < TopRow()) return {};
        y = FixedHeight() + (row - TopRow()) * FRowHeight;
    }
    if (x >= viewport()->width() || y >= viewport()->height() || ColWidth(col) == 0) return {};
    return QRect(x, y, ColWidth(col), FRowHeight);
}

// The reverse of CellRect: finds the cell under a viewport point. With a 20-pixel header, rows of
// 20 and TopRow at 5, y = 47 gives 5 + 27 / 20 = row 6. On false, col and row may still have been
// changed and mean nothing.
bool TAltComboGrid::CellAt(QPoint pos, int& col, int& row) const
{
    // Integer division rounds toward zero, so a point just above the viewport would otherwise land
    // in row 0.
    if (pos.x() < 0 || pos.y() < 0) return false;
    const int fixedH = FixedHeight();
    if (pos.y() < fixedH) row = pos.y() / FRowHeight;
    else row = TopRow() + (pos.y() - fixedH) / FRowHeight;
    if (row >= FData.RowCount()) return false;

    int x = 0;
    for (col = 0; col < FData.FixedCols(); ++col) {
        if (pos.x() < x + ColWidth(col)) return true;
        x += ColWidth(col);
    }
    for (col = LeftCol(); col < FData.ColCount() && x < viewport()->width(); ++col) {
        if (pos.x() < x + ColWidth(col)) return true;
        x += ColWidth(col);
    }
    return false;
}

// Must run after a change to the row or column count, the sizes or the viewport. A smaller range
// can pull the scroll value back, which arrives at scrollContentsBy and may move the editor or end
// its edit.
void TAltComboGrid::UpdateScrollBars()
{
    const int dataRows = FData.RowCount() - FData.FixedRows();
    const int visibleRows = VisibleDataRows();
    verticalScrollBar()->setPageStep(visibleRows);
    // With 100 data rows and 9 visible, the highest value is 91, which puts the last row at the
    // bottom.
    verticalScrollBar()->setRange(0, std::max(0, dataRows - visibleRows));

    // The leftmost scroll position is the first column from which all later columns fit.
    const int room = viewport()->width() - FixedWidth();
    // Adds up widths from the right. Columns 1 to 3 of 100 pixels in a room of 200: column 3 fits,
    // column 2 fits, column 1 would need 300, so the first fitting column is 2 and the range ends
    // at 1 with one fixed column.
    int width = 0, firstFitting = FData.ColCount();
    for (int col = FData.ColCount() - 1; col >= FData.FixedCols(); --col) {
        width += ColWidth(col);
        // The last column is accepted even when it is wider than the room, so it can still be
        // scrolled to.
        if (width > room && col < FData.ColCount() - 1) break;
        firstFitting = col;
    }
    horizontalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, firstFitting - FData.FixedCols()));
}

// Scrolls by the least that shows the cell, and not at all for a direction in which the cell is
// fixed.
void TAltComboGrid::ScrollIntoView(int col, int row)
{
    // Setting a scroll bar clamps to its range, so the ranges have to be current first or a row
    // just added could not be reached.
    UpdateScrollBars();
    if (row >= FData.FixedRows()) {
        int top = TopRow();
        const int visible = VisibleDataRows();
        // With top 5 and 9 rows visible, rows 5 to 13 show whole. Row 14 moves the top to 6, and
        // row 3 moves it to 3.
        if (row < top) top = row;
        else if (row >= top + visible) top = row - visible + 1;
        verticalScrollBar()->setValue(top - FData.FixedRows());
    }
    if (col >= FData.FixedCols()) {
        int left = LeftCol();
        if (col < left) {
            left = col;
        } else {
            const int room = viewport()->width() - FixedWidth();
            // Measures from a candidate left column through the target. The loop drops columns on
            // the left until the target fits; a target wider than the room ends up leftmost
            // itself.
            auto span = [&](int from) {
                int w = 0;
                for (int c = from; c <= col; ++c) w += ColWidth(c);
                return w;
            };
            while (left < col && span(left) > room) ++left;
        }
        horizontalScrollBar()->setValue(left - FData.FixedCols());
    }
}

QRect TAltComboGrid::RangeRect(int col0, int row0, int col1, int row1) const
{
    // Rows: the fixed ones, then those from the top row down to the partly visible last one.
    int yTop = -1, yBottom = -1;
    // The range is inclusive and may reach beyond the grid. Its fixed and scrolled parts are
    // joined into one rectangle, and rows scrolled out between them take no space: with one header
    // row, top 5 and rows 0 to 10, the result runs from y = 0 over the header and rows 5 to 10.
    const int fixedRows = FData.FixedRows();
    if (row0 < fixedRows && row1 >= 0) {
        yTop = std::max(row0, 0) * FRowHeight;
        yBottom = (std::min(row1, fixedRows - 1) + 1) * FRowHeight;
    }
    const int top = TopRow();
    const int first = std::max(row0, top), last = std::min({row1, top + VisibleDataRows(), FData.RowCount() - 1});
    if (first <= last) {
        // A top already set by the fixed rows stays, so the rectangle grows downward from the
        // header.
        if (yTop < 0) yTop = FixedHeight() + (first - top) * FRowHeight;
        yBottom = FixedHeight() + (last - top + 1) * FRowHeight;
    }
    if (yTop < 0) return {};

    int xLeft = -1, xRight = -1, x = 0;
    // Walks the columns on screen from left to right. The first one inside the range sets the left
    // edge, each one moves the right edge, and x advances for those outside the range too.
    auto take = [&](int col) {
        if (col >= col0 && col <= col1) {
            if (xLeft < 0) xLeft = x;
            xRight = x + ColWidth(col);
        }
        x += ColWidth(col);
    };
    for (int col = 0; col < FData.FixedCols(); ++col) take(col);
    for (int col = LeftCol(); col < FData.ColCount() && x < viewport()->width(); ++col) take(col);
    if (xLeft < 0 || xRight <= xLeft) return {};
    return QRect(xLeft, yTop, xRight - xLeft, yBottom - yTop);
}

// The cells are column and row pairs, kept sorted for the binary search in IsHighlighted. Sorting
// before the comparison also means that the same cells in another order cause no repaint. The
// editor covers its cell, so it has to be tinted separately.
void TAltComboGrid::SetHighlightedCells(std::vector<std::pair<int, int>> cells, QColor color)
{
    std::sort(cells.begin(), cells.end());
    if (cells == FHighlighted && color == FHighlightColor) return;
    FHighlighted = std::move(cells);
    FHighlightColor = color;
    TintEditor();
    viewport()->update();
}

bool TAltComboGrid::IsHighlighted(int col, int row) const
{
    return std::binary_search(FHighlighted.begin(), FHighlighted.end(), std::pair{col, row});
}

// Takes any indexes, including -1 or those of a deleted row, since CellRect answers them with an
// empty rectangle.
void TAltComboGrid::UpdateCell(int col, int row)
{
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty()) viewport()->update(rect);
}

// ---- painting

void TAltComboGrid::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    const QRect clip = e->rect();
    // While the editor has the focus the grid counts as focused, so the current cell keeps its
    // selected look.
    const bool focused = hasFocus() || EditorHasFocus();
    const int width = viewport()->width(), height = viewport()->height();

    // Only the columns and rows on screen are looked at, whatever the grid's size.
    std::vector<std::pair<int, int>> cols;  // column, x
    int x = 0;
    for (int col = 0; col < FData.FixedCols() && x < width; ++col) {
        cols.emplace_back(col, x);
        x += ColWidth(col);
    }
    for (int col = LeftCol(); col < FData.ColCount() && x < width; ++col) {
        cols.emplace_back(col, x);
        x += ColWidth(col);
    }
    // The column list is built once and shared by the rows. Only cells that touch the area to be
    // repainted are drawn, and hidden columns of width 0 are left out.
    auto paintRow = [&](int row, int y) {
        for (auto [col, cx] : cols) {
            const QRect rect(cx, y, ColWidth(col), FRowHeight);
            if (rect.intersects(clip) && rect.width() > 0) DrawCell(p, col, row, rect, focused);
        }
    };
    int y = 0;
    for (int row = 0; row < FData.FixedRows() && y < height; ++row, y += FRowHeight) paintRow(row, y);
    for (int row = TopRow(); row < FData.RowCount() && y < height; ++row, y += FRowHeight) paintRow(row, y);
}

// Paints in layers: background, grid lines, dot, text and focus frame, each over the one before.
// Save and restore keep the pen, clip and smoothing set for one cell from reaching the next.
void TAltComboGrid::DrawCell(QPainter& p, int col, int row, const QRect& rect, bool focused)
{
    const bool fixed = col < FData.FixedCols() || row < FData.FixedRows();
    const bool current = !fixed && col == FData.Col() && row == FData.Row();
    const TCellKind& kind = FData.CellKind(col);
    p.save();
    if (fixed) {
        QStyleOptionHeader header;
        header.initFrom(this);
        header.rect = rect;
        header.state |= QStyle::State_Raised;
        header.orientation = Qt::Horizontal;
        header.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_HeaderSection, &header, &p, this);
    } else {
        const bool highlighted = IsHighlighted(col, row);
        if (current && focused) p.fillRect(rect, palette().highlight());
        else if (highlighted) p.fillRect(rect, FHighlightColor);
        // The selection keeps the changed colour as a frame inside its cell.
        if (current && focused && highlighted) {
            // A pen 2 wide reaches beyond the path it draws, so the rectangle is pulled in far
            // enough for the frame to stay off the grid lines.
            p.setPen(QPen(FHighlightColor, 2));
            p.drawRect(rect.adjusted(2, 2, -3, -3));
        }
        p.setPen(palette().color(QPalette::Mid));
        // Only the right and bottom edges are drawn; the left and upper neighbours supply the
        // other two.
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    if (col == DotColumn && row >= FData.FixedRows() && RowHasDot && RowHasDot(row)) {
        // The dot leaves room in small cells and stops growing at 10: a cell of 64 by 20 gives
        // min(64, 20, 12) - 2 = 10, one of 8 high gives 6.
        const int d = std::min({rect.width(), rect.height(), 12}) - 2;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0x14, 0x00));
        p.drawEllipse(QRect(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
    }
    const TCellAlignments alignment = fixed ? kind.FixedAlignment : kind.CellAlignment;
    // The text is cut before it is measured, so a very long cell does not slow down painting.
    const QString text = VisibleCellText(CellQString(FData.Cell(col, row)), rect.width(), alignment);
    if (!text.isEmpty()) {
        const int flags = TextFlags(alignment);
        // The text is measured with the same flags it is drawn with, then PlaceTextBox sets the
        // box by alignment and margin. The box may be larger than the cell, so the clip below
        // protects the neighbours.
        const QRect laid = p.fontMetrics().boundingRect(rect, flags, text);
        const TTextBox box = PlaceTextBox({rect.x(), rect.y(), rect.width(), rect.height()},
                                          {laid.x(), laid.y(), laid.width(), laid.height()}, alignment, kind.Margin);
        p.setClipRect(rect);
        p.setPen(palette().color(current && focused ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(QRect(box.Left, box.Top, box.Width, box.Height), flags, text);
    }
    if (current && focused && FocusCellDraw) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect.adjusted(1, 1, -2, -2);
        focus.backgroundColor = palette().color(QPalette::Highlight);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    p.restore();
}

void TAltComboGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    LayoutCells();
}

void TAltComboGrid::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    // SyncEditor does nothing while the grid is hidden; the end of this scope is where an
    // always-shown editor first appears.
    TActionScope scope(*this);
    UpdateScrollBars();
}

void TAltComboGrid::scrollContentsBy(int, int)
{
    // No pixels are shifted: the scroll values count cells, so the viewport is repainted and the
    // editor placed anew. The scope covers an edit that ends because its cell went out of view.
    TActionScope scope(*this);
    viewport()->update();
    PlaceEditor();
}

// ---- data reports

void TAltComboGrid::CellsChanged(int col0, int row0, int col1, int row1)
{
    const QRect dirty = RangeRect(col0, row0, col1, row1);
    if (!dirty.isEmpty()) viewport()->update(dirty);
    // The open editor takes over a text changed from outside. Typing comes back here too, through
    // ReportText and SetCell, and the comparison then leaves the editor alone; setting the same
    // text again would throw the cursor to the end.
    if (FEditor && FEditCol >= col0 && FEditCol <= col1 && FEditRow >= row0 && FEditRow <= row1) {
        const QString text = CellQString(FData.Cell(FEditCol, FEditRow));
        if (text != EditorText()) SetEditorText(text);
    }
}

void TAltComboGrid::ShapeChanged()
{
    TActionScope scope(*this);
    if (static_cast<std::size_t>(FData.ColCount()) > FColWidths.size()) FColWidths.resize(FData.ColCount(), kDefaultColWidth);
    // A full layout is needed only if the row height depends on the row count or new columns have
    // no minimum width yet. Otherwise new scroll ranges are enough.
    if (FStretchRows || static_cast<std::size_t>(FData.ColCount()) > FMinColWidths.size()) LayoutCells();
    UpdateScrollBars();
    if (FEditor) {
        // The edited cell is gone, so there is nowhere to store the text and the editor is dropped
        // without a report.
        if (FEditCol >= FData.ColCount() || FEditRow >= FData.RowCount()) {
            DropEditor();
        } else {
            const QString text = CellQString(FData.Cell(FEditCol, FEditRow));
            if (text != EditorText()) SetEditorText(text);
            PlaceEditor();
        }
    }
    viewport()->update();
}

void TAltComboGrid::CurrentCellChanged(int oldCol, int oldRow)
{
    TActionScope scope(*this);
    // FData already points to the new cell, but EndEdit uses FEditCol and FEditRow, so the text
    // goes to the cell being left.
    if (FEditor && (FEditCol != FData.Col() || FEditRow != FData.Row())) EndEdit(true);
    UpdateCell(oldCol, oldRow);
    ScrollIntoView(FData.Col(), FData.Row());
    UpdateCell(FData.Col(), FData.Row());
}

void TAltComboGrid::CellKindChanged(int)
{
    // Alignment and margin apply to a whole column. An editor already open keeps its settings,
    // since the kind is applied when an editor opens.
    viewport()->update();
}

// ---- keyboard

bool TAltComboGrid::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Tab would otherwise move the focus before keyPressEvent sees it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // With the focus in the editor, the event filter has already handled this Tab. It is
            // swallowed either way, because GridKey moves the focus itself.
            if (!EditorHasFocus()) HandleKeyPress(key);
            return true;
        }
    }
    // Menu events are caught here and in viewportEvent before Qt's own handling, which would show
    // the actions at the event's position.
    if (e->type() == QEvent::ContextMenu) return HandleContextMenu(static_cast<QContextMenuEvent*>(e));
    return QAbstractScrollArea::event(e);
}

bool TAltComboGrid::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ContextMenu) return HandleContextMenu(static_cast<QContextMenuEvent*>(e));
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        int col = -1, row = -1;
        // CellAt must succeed before the handler runs, as it fills col and row. The cell's
        // rectangle passed to showText makes the tip disappear once the mouse leaves the cell.
        const QString text = OnCellToolTip && CellAt(help->pos(), col, row) ? OnCellToolTip(col, row) : QString();
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, viewport(), CellRect(col, row));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TAltComboGrid::keyPressEvent(QKeyEvent* e)
{
    // A key the editor did not use travels up to here; it was handled when it reached the editor.
    if (EditorHasFocus()) {
        e->ignore();
        return;
    }
    if (HandleKeyPress(e)) e->accept();
    else QAbstractScrollArea::keyPressEvent(e);
}

void TAltComboGrid::keyReleaseEvent(QKeyEvent* e)
{
    // With the focus in the editor, eventFilter emits the signal instead, so one release is
    // reported once.
    if (!EditorHasFocus()) emit keyReleased(e->key());
    e->accept();
}

// The single path for key presses. The edit ends first if the key asks for it, then OnKeyDown sees
// the key and may change it or set it to 0, and then come the menu, Escape and the grid's own
// keys. True means the key is used up; false lets it go on to the editor or the base class.
bool TAltComboGrid::HandleKeyPress(QKeyEvent* e)
{
    TActionScope scope(*this);
    TShiftState shift = ShiftStateFromQt(e->modifiers());
    if (e->key() == Qt::Key_Backtab) shift |= ssShift;
    int key = VirtualKeyFromQt(e->key());
    const TMenuSource menuBefore = FKeyboardMenu;
    FKeyboardMenu = TMenuSource::None;

    const bool endsEdit = FEditor && EndsEdit(key, shift, RowKeysEndEdit);
    // Up reaches the key handler with the edit still open and its text in the cell, so that a rule
    // that trims an empty last row counts a line being typed as filled; its move ends the edit.
    if (endsEdit && key != vk::Up) EndEdit(true);
    if (OnKeyDown) OnKeyDown(key, shift);
    // This is what ends the edit for Up. For the other keys the edit is normally over already, and
    // EndEdit returns at once when no editor is open.
    if (endsEdit) EndEdit(true);
    if (key == 0) return true;
    if (IsMenuKey(key, shift)) {
        // One press of the menu key can arrive both as a key and as the platform's menu event, in
        // either order. FKeyboardMenu remembers which one opened the menu, so the second is
        // swallowed here or in HandleContextMenu. Any other key or a mouse press resets it.
        if (menuBefore != TMenuSource::Platform) {
            const QRect cell = CellRect(FData.Col(), FData.Row());
            ShowContextMenu(viewport()->mapToGlobal(cell.isEmpty() ? QPoint(0, 0) : cell.center()));
            FKeyboardMenu = TMenuSource::Key;
        }
        return true;
    }
    if (FEditor) {
        if (key == vk::Escape) {
            CancelEdit();
            return true;
        }
        return false;  // the editor edits its own text
    }
    return GridKey(e, key, shift);
}

bool TAltComboGrid::GridKey(QKeyEvent* e, int key, TShiftState shift)
{
    // Targets are handed to FData without clamping: PageUp on row 3 with 9 visible rows asks for
    // row -6.
    const int col = FData.Col(), row = FData.Row();
    const bool ctrl = shift & ssCtrl;
    switch (key) {
    case vk::Left: FData.SetCol(col - 1); return true;
    case vk::Right: FData.SetCol(col + 1); return true;
    case vk::Up: FData.SetRow(row - 1); return true;
    case vk::Down: FData.SetRow(row + 1); return true;
    case vk::Home:
        FData.SetCurrent(FData.FixedCols(), ctrl ? FData.FixedRows() : row);
        return true;
    case vk::End:
        FData.SetCurrent(FData.ColCount() - 1, ctrl ? FData.RowCount() - 1 : row);
        return true;
    case vk::Prior: FData.SetRow(row - VisibleDataRows()); return true;
    case vk::Next: FData.SetRow(row + VisibleDataRows()); return true;
    case vk::Tab: focusNextPrevChild(!(shift & ssShift)); return true;
    case vk::F2: OpenEditor(TEditStart::CursorAtEnd); return true;
    // Return is used up though it does nothing here; passed on, it could press the default button
    // of a dialog.
    case vk::Return: return true;
    default: break;
    }
    // A typed character opens the editor and replaces the cell's text, as desktop grids do;
    // BackSpace opens it on the cleared text.
    const QString text = e->text();
    // BackSpace needs its own test because its text is a control character and not printable.
    const bool typed = key == vk::Back || (!text.isEmpty() && text.at(0).isPrint());
    if (ctrl || (shift & ssAlt) || !typed) return false;
    if (!OpenEditor(TEditStart::SelectAll)) return false;
    // The key that opened the editor is sent on to it, so the first character typed replaces the
    // selected text. FForwarding makes the event filter let it through; otherwise it would run
    // HandleKeyPress, and OnKeyDown, a second time.
    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
    FForwarding = true;
    QApplication::sendEvent(FEditor, &copy);
    FForwarding = false;
    return true;
}

// ---- context menu

bool TAltComboGrid::HandleContextMenu(QContextMenuEvent* e)
{
    // The event counts as handled in each case, even when no menu is shown, so the base class does
    // not open one of its own.
    if (e->reason() == QContextMenuEvent::Keyboard) {
        // The platform's own menu event stands at the mouse; the grid's menu belongs to its cell.
        if (FKeyboardMenu == TMenuSource::Key) {
            FKeyboardMenu = TMenuSource::None;
            return true;
        }
        const QRect cell = CellRect(FData.Col(), FData.Row());
        ShowContextMenu(viewport()->mapToGlobal(cell.isEmpty() ? QPoint(0, 0) : cell.center()));
        FKeyboardMenu = TMenuSource::Platform;
        return true;
    }
    ShowContextMenu(e->globalPos());
    return true;
}

void TAltComboGrid::ShowContextMenu(const QPoint& globalPos)
{
    // An owner that sets another menu policy or adds no actions gets no menu, from the mouse or
    // the keyboard.
    if (contextMenuPolicy() != Qt::ActionsContextMenu || actions().isEmpty()) return;
    QMenu::exec(actions(), globalPos, nullptr, this);
}

// ---- mouse and focus

void TAltComboGrid::mousePressEvent(QMouseEvent* e)
{
    FKeyboardMenu = TMenuSource::None;
    if (e->button() != Qt::LeftButton) {
        e->ignore();  // the right button's menu comes as its own event
        return;
    }
    TActionScope scope(*this);
    // The focus is taken before the cell is looked up, so a click on the empty area beyond the
    // cells still focuses the grid.
    setFocus(Qt::MouseFocusReason);
    int col = 0, row = 0;
    if (!CellAt(e->position().toPoint(), col, row)) return;
    // Reported for fixed columns beside data rows; a click in a header row emits nothing.
    if (col < FData.FixedCols() && row >= FData.FixedRows()) emit fixedCellClicked(col, row);
    if (col < FData.FixedCols() || row < FData.FixedRows()) return;
    // The old text is stored before the current cell moves, so handlers called by the move find it
    // in place.
    if (FEditor && (col != FEditCol || row != FEditRow)) EndEdit(true);
    FData.SetCurrent(col, row);
}

void TAltComboGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    TActionScope scope(*this);
    int col = 0, row = 0;
    if (!CellAt(e->position().toPoint(), col, row) || row < FData.FixedRows()) return;
    emit cellDoubleClicked(col, row);
    // The signal's handler may have moved the current cell or opened an editor, so both are
    // checked again after it.
    if (!FEditor && col == FData.Col() && row == FData.Row()) OpenEditor(TEditStart::CursorAtEnd);
}

void TAltComboGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    TActionScope scope(*this);
    if (FEditor) {
        // The grid passes its focus on to an open editor, so reaching the grid by Tab or click
        // lets typing go on there.
        FEditor->setFocus(e->reason());
        // Losing the focus took the selection away; an always-shown editor starts selected again.
        if (FAlwaysShowEditor) SelectEditorText();
    }
    UpdateCell(FData.Col(), FData.Row());
}

void TAltComboGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    UpdateCell(FData.Col(), FData.Row());
}

bool TAltComboGrid::Owns(const QWidget* w) const
{
    // Walk through window borders too: the combo box's list is a window of its own.
    for (; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

// Looks at the parents of the focused widget too, since the focus may be in a part of the combo
// box.
bool TAltComboGrid::EditorHasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (; FEditor && focus; focus = focus->parentWidget())
        if (focus == FEditor) return true;
    return false;
}

void TAltComboGrid::OnFocusChanged(QWidget* old, QWidget* now)
{
    // Only a change that crosses the grid's border matters; moves between grid, editor and list
    // have both ends inside.
    const bool wasIn = Owns(old), isIn = Owns(now);
    if (wasIn == isIn) return;
    // A window that is closing or being destroyed hides first: its handlers, whose owner may be
    // half gone, hear nothing more. A mere deactivation ends the edit like any other leaving.
    if (wasIn && !now && window()->testAttribute(Qt::WA_WState_Hidden)) {
        DropEditor();
        return;
    }
    UpdateCell(FData.Col(), FData.Row());
    if (wasIn && FEditor) {
        TActionScope scope(*this);
        EndEdit(true);
    }
}

bool TAltComboGrid::eventFilter(QObject* watched, QEvent* e)
{
    const bool ours = watched == FLineEdit || watched == FCombo || (FCombo && watched == FCombo->lineEdit());
    if (!ours) return QAbstractScrollArea::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::KeyPress:
        // A key forwarded by GridKey goes straight to the editor. For a combo box only events sent
        // to the box itself are handled, not those of its inner line edit, so one press is not
        // treated twice.
        if (FForwarding || watched != FEditor) return false;
        return HandleKeyPress(static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
        if (watched == FEditor) emit keyReleased(static_cast<QKeyEvent*>(e)->key());
        return false;
    case QEvent::MouseButtonDblClick:
        // The editor covers the cell, so the grid would not see this double click. On a combo box
        // it counts in the text, not on the box around it. The event still goes on to the editor.
        if (FEditor && watched != FCombo) emit cellDoubleClicked(FEditCol, FEditRow);
        return false;
    case QEvent::Wheel:
        // The wheel scrolls the grid; over a combo box it would otherwise change the pick.
        QAbstractScrollArea::wheelEvent(static_cast<QWheelEvent*>(e));
        return true;
    default: return false;
    }
}

// ---- the in-place editor

QLineEdit* TAltComboGrid::PrepareLineEdit(const TCellKind& kind)
{
    // The line edit is made at the first need and then reused; the settings below the block depend
    // on the column and are applied at each opening.
    if (!FLineEdit) {
        FLineEdit = new QLineEdit(viewport());
        FLineEdit->hide();
        // Made after the window's Tab order was set, the editor would sit in it at a random place;
        // it gets the focus from its grid or a click, and Tab runs through the grid instead.
        FLineEdit->setFocusPolicy(Qt::ClickFocus);
        FLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
        FLineEdit->installEventFilter(this);
        connect(FLineEdit, &QLineEdit::textEdited, this, &TAltComboGrid::OnEditorEdited);
    }
    FLineEdit->setMaxLength(kind.MaxLength > 0 ? kind.MaxLength : kNoLengthLimit);
    FLineEdit->setAlignment(EditorAlignment(kind.CellAlignment));
    FLineEdit->setFrame(ShowInplaceEditorBorder);
    FLineEdit->setInputMethodHints(kind.ImeMode == 1 ? Qt::ImhPreferLatin : Qt::ImhNone);
    return FLineEdit;
}

QComboBox* TAltComboGrid::PrepareCombo(const TCellKind& kind, int col)
{
    if (!FCombo) {
        FCombo = new QComboBox(viewport());
        FCombo->hide();
        FCombo->setEditable(true);
        FCombo->setFocusPolicy(Qt::ClickFocus);
        // The list only offers texts: typing is never completed, inserted or matched against it.
        FCombo->setCompleter(nullptr);
        FCombo->setInsertPolicy(QComboBox::NoInsert);
        FCombo->setContextMenuPolicy(Qt::NoContextMenu);
        FCombo->setMaxVisibleItems(kComboRows);
        FCombo->lineEdit()->setMaxLength(kNoLengthLimit);
        FCombo->installEventFilter(this);
        FCombo->lineEdit()->installEventFilter(this);
        connect(FCombo->lineEdit(), &QLineEdit::textEdited, this, &TAltComboGrid::OnEditorEdited);
        // The combo box also "activates" the entry that matches the typed text when it loses the
        // focus; only a pick that changes the text is news.
        connect(FCombo, &QComboBox::activated, this, [this](int) {
            // EndEdit clears FEditor before it closes the list, so a late activation is ignored.
            // FEditorReported is the text last stored for the cell; picking the same text again
            // reports nothing.
            if (FEditor == FCombo && FCombo->currentText() != FEditorReported) OnEditorEdited(FCombo->currentText());
        });
    }
    // FComboItems mirrors what the box holds, so the list is rebuilt only when the column's items
    // differ. Signals are blocked because filling the box changes its current entry and text.
    if (FComboItems != kind.Items) {
        const QSignalBlocker block(FCombo);
        FCombo->clear();
        for (const TCellItem& item : kind.Items) FCombo->addItem(QString::fromStdString(item.Text), item.Tag);
        FComboItems = kind.Items;
    }
    FCombo->view()->setMinimumWidth(std::max(kind.ListWidth, ColWidth(col)));
    FCombo->lineEdit()->setAlignment(EditorAlignment(kind.CellAlignment));
    FCombo->setFrame(ShowInplaceEditorBorder);
    FCombo->lineEdit()->setInputMethodHints(kind.ImeMode == 1 ? Qt::ImhPreferLatin : Qt::ImhNone);
    return FCombo;
}

QString TAltComboGrid::EditorText() const
{
    // The null tests matter before the first edit, when FEditor and both editor pointers are null
    // and compare equal.
    if (FEditor == FLineEdit && FLineEdit) return FLineEdit->text();
    if (FEditor == FCombo && FCombo) return FCombo->lineEdit()->text();
    return {};
}

// Text put into the editor by the program is no edit: it is not reported.
void TAltComboGrid::SetEditorText(const QString& text)
{
    QLineEdit* line = FEditor == FCombo && FCombo ? FCombo->lineEdit() : FEditor == FLineEdit ? FLineEdit : nullptr;
    if (!line) return;
    // Setting the text drops the selection. If the whole text was selected, it is selected again,
    // so the next character typed still replaces it.
    const bool wholeSelected = line->hasSelectedText() && line->selectedText() == line->text();
    const QSignalBlocker block(line);
    line->setText(text);
    if (wholeSelected) line->selectAll();
}

// Opens the editor on the current cell. True means an editor is open, including one that was open
// before; false means a fixed cell, a column without input or a cell not on screen. With scroll
// off, a cell out of view is refused and not brought back.
bool TAltComboGrid::OpenEditor(TEditStart start, bool scroll)
{
    if (FEditor) return true;
    const int col = FData.Col(), row = FData.Row();
    if (col < FData.FixedCols() || row < FData.FixedRows()) return false;
    const TCellKind kind = FData.CellKind(col);
    if (!kind.IsInput) return false;
    if (scroll) ScrollIntoView(col, row);
    if (CellRect(col, row).isEmpty()) return false;

    QWidget* editor = kind.CellKind == ikComboBox ? static_cast<QWidget*>(PrepareCombo(kind, col))
                                                  : static_cast<QWidget*>(PrepareLineEdit(kind));
    QLineEdit* line = editor == FCombo ? FCombo->lineEdit() : FLineEdit;
    const QString text = CellQString(FData.Cell(col, row));
    {
        const QSignalBlocker blockEditor(editor);
        const QSignalBlocker blockLine(line);
        // Clearing the pick also empties the line, so the cell's text has to be set afterwards.
        if (editor == FCombo) FCombo->setCurrentIndex(-1);
        line->setText(text);
    }
    // The edit counts as open from here. FEditStartText is what Escape returns to and stays as it
    // is while typing; FEditorReported follows each text stored.
    FEditor = editor;
    FEditCol = col;
    FEditRow = row;
    FEditStartText = text;
    FEditorReported = text;
    TintEditor();
    PlaceEditor();
    editor->show();
    editor->raise();
    // The editor takes the focus only from the grid, so an always-shown one does not pull it away
    // from another control.
    if (hasFocus()) editor->setFocus(Qt::OtherFocusReason);
    if (start == TEditStart::SelectAll) line->selectAll();
    else line->end(false);
    return true;
}

void TAltComboGrid::PlaceEditor()
{
    if (!FEditor) return;
    const QRect cell = CellRect(FEditCol, FEditRow);
    if (cell.isEmpty()) {
        // Scrolled out of view: the edit ends as if the cell had been left.
        TActionScope scope(*this);
        EndEdit(true);
        return;
    }
    // One pixel is left free at the right and bottom, where the cell's grid lines run.
    FEditor->setGeometry(cell.adjusted(0, 0, -1, -1));
}

// Closes the editor and, with report, stores its text. Callers hold a TActionScope; otherwise
// handing the focus back could end a scope of its own and reopen an always-shown editor halfway
// through.
void TAltComboGrid::EndEdit(bool report)
{
    if (!FEditor) return;
    QWidget* editor = FEditor;
    const int col = FEditCol, row = FEditRow;
    const QString text = EditorText();
    const bool hadFocus = EditorHasFocus();
    // In an inactive window no widget has the application's focus, but the window still remembers
    // the editor as the one to get it back. That case must return to the grid as well.
    QWidget* windowFocus = window()->focusWidget();
    const bool windowFocusInEditor = windowFocus && (windowFocus == editor || editor->isAncestorOf(windowFocus));
    // The state is copied and cleared before the list closes, the focus moves and the widget
    // hides, because each of these can call back into the grid, which must then find no open edit.
    FEditor = nullptr;
    FEditCol = FEditRow = -1;
    if (editor == FCombo) FCombo->hidePopup();
    // Hiding a focused widget would hand the focus to the next control; it goes back to the grid.
    if (hadFocus || windowFocusInEditor) setFocus(Qt::OtherFocusReason);
    editor->hide();
    UpdateCell(col, row);
    // The report comes last, when the editor is fully closed, since its handler may move the
    // current cell or open another edit.
    if (report) ReportText(col, row, text);
}

// Closes the editor without reporting. Text already stored while typing stays in the cell.
void TAltComboGrid::DropEditor()
{
    if (!FEditor) return;
    QWidget* editor = FEditor;
    const bool hadFocus = EditorHasFocus();
    FEditor = nullptr;
    FEditCol = FEditRow = -1;
    if (editor == FCombo) FCombo->hidePopup();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    editor->hide();
}

void TAltComboGrid::CancelEdit()
{
    TActionScope scope(*this);
    if (!FEditor) return;
    // Typing is stored at once, so cancelling has to write the old text back: with "12" in the
    // cell and "123" typed, FData already holds "123". SetEditorText reports nothing, hence the
    // explicit ReportText.
    const QString original = FEditStartText;
    if (EditorText() != original) {
        SetEditorText(original);
        ReportText(FEditCol, FEditRow, original);
    }
    // The handler called by ReportText may have closed the editor.
    if (!FEditor) return;
    if (FAlwaysShowEditor) SelectEditorText();
    else EndEdit(true);
}

void TAltComboGrid::SyncEditor()
{
    if (!FAlwaysShowEditor || FEditor || !isVisible()) return;
    // Only a cell on screen gets the editor back; scrolling away from it stays possible.
    ++FActionDepth;
    // The raised depth keeps scopes opened inside OpenEditor from reaching 0 and calling
    // SyncEditor again.
    OpenEditor(TEditStart::SelectAll, false);
    --FActionDepth;
}

// Stores a text in the cell, then tells the owner, so the handler finds the new text in FData.
void TAltComboGrid::ReportText(int col, int row, const QString& text)
{
    // The cell may have been deleted while its edit was open; its text is then discarded without a
    // call to the owner.
    if (col < 0 || row < 0 || col >= FData.ColCount() || row >= FData.RowCount()) return;
    // Set before SetCell, whose report comes back through CellsChanged. After EndEdit the edited
    // cell is -1, so a final report leaves this field alone.
    if (col == FEditCol && row == FEditRow) FEditorReported = text;
    const std::string value = text.toStdString();
    FData.SetCell(col, row, value);
    if (OnSetEditText) OnSetEditText(col, row, value);
}

// Runs for typing and for picks from the list, and stores each change right away without waiting
// for the edit to end.
void TAltComboGrid::OnEditorEdited(const QString& text)
{
    if (!FEditor) return;
    const QLineEdit* line = FEditor == FCombo ? FCombo->lineEdit() : FLineEdit;
    // The hint belongs to the grid-wide limit; a line held to a column's own smaller MaxLength
    // shows none.
    if (line && text.size() >= kMaxCellTextLength && line->maxLength() == kMaxCellTextLength)
        QToolTip::showText(FEditor->mapToGlobal(QPoint(0, FEditor->height())),
                           QStringLiteral("A cell holds at most %1 characters; the rest was left out.")
                               .arg(QLocale().toString(kMaxCellTextLength)),
                           FEditor);
    TActionScope scope(*this);
    ReportText(FEditCol, FEditRow, text);
}

// Cuts a text to what could show, taking a character as at least one pixel wide, plus two to
// spare. The part kept follows the alignment: at width 64, a text of 10000 characters keeps its
// first 66, its last 66 when right-justified, or 66 from position 4967 when centred.
QString VisibleCellText(const QString& text, int width, TCellAlignments alignment)
{
    // Wrapped text fills more than one line: it keeps what the cell's editor could take.
    const qsizetype most = Has(alignment, caWordBreak) ? kMaxCellTextLength : std::max(width, 0) + 2;
    if (text.size() <= most) return text;
    if (Has(alignment, caRightJustify)) return text.right(most);
    if (Has(alignment, caHCenter)) return text.mid((text.size() - most) / 2, most);
    return text.left(most);
}
