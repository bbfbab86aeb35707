// The grid control driven through real key and mouse events on the offscreen platform.
#define QTEST_QPA_MOUSE_HANDLING  // mouse events travel the platform's path, right-button menus included

#include "AltCmbGrid.h"
#include "uCGM.h"
#include "uClipboard.h"
#include "uClipboardText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Reports = std::vector<std::string>;

QWidget* Focus() { return QApplication::focusWidget(); }

// Each key goes to whatever has the focus, as a user's typing does.
void Type(const QString& text)
{
    // The focus is looked up again for each character, because the first one may open an editor
    // that takes the focus from the grid.
    for (QChar ch : text) QTest::keyClick(Focus(), ch.toLatin1());
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(Focus(), key, modifiers); }

// Gives the line where text is typed, whichever kind of editor is open, and null when there is
// none, since qobject_cast passes null through.
QLineEdit* EditorLine(TAltComboGrid& grid)
{
    if (auto* combo = qobject_cast<QComboBox*>(grid.InplaceEditor())) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(grid.InplaceEditor());
}

void ClickCell(TAltComboGrid& grid, int col, int row, Qt::MouseButton button = Qt::LeftButton)
{
    // CellRect is in viewport coordinates, so the click goes to the viewport. The cell has to be
    // in view, as the rectangle of a cell scrolled away is empty.
    QTest::mouseClick(grid.viewport(), button, Qt::NoModifier, grid.CellRect(col, row).center());
}

// A window holding one grid and one other control to take the focus away.
struct TWindow {
    // Declared before Window and therefore destroyed after it, so a report sent while the grid is
    // being torn down still finds the list.
    Reports Seen;
    QWidget Window;
    // Grid and Other are children of Window and are deleted with it.
    TAltComboGrid* Grid;
    QLineEdit* Other;

    TWindow(int cols, int rows, int fixedCols, int fixedRows)
    {
        auto* layout = new QVBoxLayout(&Window);
        Grid = new TAltComboGrid(cols, rows, fixedCols, fixedRows, &Window);
        Other = new QLineEdit(&Window);
        layout->addWidget(Grid);
        layout->addWidget(Other);
        Window.resize(640, 420);
        // The callback keeps a pointer to this object, which therefore has to stay at its address;
        // the functions below return it in a unique_ptr.
        Grid->OnSetEditText = [this](int, int, const std::string& value) { Seen.push_back(value); };
    }

    void Show(int col, int row)
    {
        Grid->Data().SetCurrent(col, row);
        Window.show();
        QApplication::setActiveWindow(&Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Grid->setFocus();
        // An editor that opens at once takes the focus from the grid, so focus on a child of the
        // grid counts too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Grid->hasFocus() || Grid->isAncestorOf(Focus()); }));
    }
};

// The worksheet layout: 7 columns, 2 fixed, "M code" not input, "OP code" an editable list.
std::unique_ptr<TWindow> Worksheet(int col = 3, int row = 1)
{
    // Three rows are the header and two data lines.
    auto w = std::make_unique<TWindow>(7, 3, 2, 1);
    TGridData& data = w->Grid->Data();
    for (int c : {0, 1, 2}) data.CellKind(c).IsInput = false;
    TCellKind op;
    op.CellKind = ikComboBox;
    // Wider than the column's 140, so a list that merely followed the cell width would be noticed.
    op.ListWidth = 185;
    op.ImeMode = 1;
    // The order matters to the test that picks index 4. "CAL" is both an entry and the beginning
    // of "CALL", which makes it a good probe for unwanted completion.
    for (const char* m : {"LII", "LIA", "LP", "CAL", "CALL", "RTN"}) op.Items.push_back({m, 0});
    w->Grid->SetCellKind(4, op);
    w->Grid->SetColWidth(4, 140);
    w->Show(col, row);
    return w;
}

// The internal RAM layout: address column fixed, "Data" always edited.
std::unique_ptr<TWindow> InternalRam()
{
    auto w = std::make_unique<TWindow>(2, 97, 1, 1);
    TGridData& data = w->Grid->Data();
    data.CellKind(0).IsInput = false;
    data.CellKind(1).CellAlignment = 18;
    // Filled before the editor is switched on, so the first editor opens on "00" and not on an
    // empty text.
    for (int row = 1; row < 97; ++row) data.SetCell(1, row, "00");
    w->Grid->SetDefaultRowHeight(22);
    w->Grid->SetAlwaysShowEditor(true);
    w->Show(1, 1);
    return w;
}

// Arms a timer that picks an entry of the next popup menu; counts the menus seen.
struct TMenuPicker {
    int Menus = 0;
    QTimer Timer;
    explicit TMenuPicker(int entry)
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this, entry] {
            // The cast gives null when no popup is open or the popup is not a menu; the timer then
            // simply tries again 10 ms later.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            // The offscreen platform activates the menu's window by an event of its own; handled after
            // the menu had closed, it would take the focus from the grid.
            QCoreApplication::processEvents();
            // Handling events may have closed the menu, so the pointer is only compared here and
            // used once it proves to be the active popup.
            if (QApplication::activePopupWidget() != menu) return;
            ++Menus;
            // The entry is a position in the menu's action list and must exist there; Return then
            // triggers the action made active.
            menu->setActiveAction(menu->actions().at(entry));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        Timer.start();
    }
};

}  // namespace

TEST(GridEditing, TypingReportsEveryChangeAndOnceMoreWhenTheCellIsLeft)
{
    struct Case {
        const char* Name;
        std::function<void(TWindow&)> Leave;
    };
    // Each way out must give the same single final report, whether a key, the mouse or a loss of
    // focus ended the edit.
    const Case cases[] = {
        {"Enter", [](TWindow&) { Press(Qt::Key_Return); }},
        {"Down", [](TWindow&) { Press(Qt::Key_Down); }},
        {"Tab", [](TWindow&) { Press(Qt::Key_Tab); }},
        {"click on another cell", [](TWindow& w) { ClickCell(*w.Grid, 5, 2); }},
        {"focus leaves the grid", [](TWindow& w) { w.Other->setFocus(); }},
        {"window deactivated", [](TWindow&) { QApplication::setActiveWindow(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto w = Worksheet();
        Type("LIA");
        ASSERT_NE(w->Grid->InplaceEditor(), nullptr);
        // Each keystroke reports the whole text so far, not the character added.
        EXPECT_EQ(w->Seen, (Reports{"L", "LI", "LIA"}));
        EXPECT_EQ(w->Grid->Data().Cell(3, 1), "LIA");  // stored before each report
        c.Leave(*w);
        // The fourth report repeats the unchanged text, which tells the listener that the entry is
        // finished.
        EXPECT_EQ(w->Seen, (Reports{"L", "LI", "LIA", "LIA"}));
        EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
        EXPECT_EQ(w->Grid->Data().Cell(3, 1), "LIA");
    }
}

// The window's owner is already tearing down when a closing window hides its grid.
TEST(GridEditing, ClosingWindowDropsTheEditWithoutReport)
{
    auto w = Worksheet();
    Type("LIA");
    w->Window.close();
    // Three reports and not four: hiding the grid ends the edit without the final one.
    EXPECT_EQ(w->Seen, (Reports{"L", "LI", "LIA"}));
    EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
}

TEST(GridEditing, TypedCharacterReplacesTextAndF2KeepsIt)
{
    auto w = Worksheet();
    w->Grid->Data().SetCell(3, 1, "old");
    Type("n");
    // A single "n" and not "oldn": typing on a closed cell starts from an empty text.
    EXPECT_EQ(w->Seen, (Reports{"n"}));
    Press(Qt::Key_Return);

    // No key handler is attached, so Enter ended the edit without moving and F2 opens the same
    // cell again.
    w->Grid->Data().SetCell(3, 1, "old");
    // Enter added its final report, which would otherwise stand before the "oldx" expected next.
    w->Seen.clear();
    Press(Qt::Key_F2);
    Type("x");
    EXPECT_EQ(w->Seen, (Reports{"oldx"}));
}

// BackSpace on a cell without an editor opens one on the cleared text, reported like typing, so
// leaving the cell reports the empty text once more.
TEST(GridEditing, BackSpaceOpensTheEditorOnTheClearedText)
{
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TWindow>()> Make;
        int Col, Row;
    };
    const Case cases[] = {
        {"edit column", [] { return Worksheet(3, 1); }, 3, 1},
        {"list column", [] { return Worksheet(4, 1); }, 4, 1},
        {"always-shown editor scrolled out of view", [] {
             auto w = InternalRam();
             // Takes row 1 out of view, which closes the editor even though this grid is set to
             // show it permanently.
             w->Grid->verticalScrollBar()->setValue(60);
             return w;
         }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto w = c.Make();
        w->Grid->Data().SetCell(c.Col, c.Row, "7F");
        w->Seen.clear();  // scrolling away ended the always-shown edit
        ASSERT_EQ(w->Grid->InplaceEditor(), nullptr);
        Press(Qt::Key_Backspace);
        ASSERT_NE(EditorLine(*w->Grid), nullptr);
        EXPECT_EQ(EditorLine(*w->Grid)->text(), "");
        // Opening the editor has to bring the cell back into view, which matters in the scrolled
        // case.
        EXPECT_FALSE(w->Grid->CellRect(c.Col, c.Row).isEmpty());
        EXPECT_EQ(w->Seen, (Reports{""}));
        EXPECT_EQ(w->Grid->Data().Cell(c.Col, c.Row), "");
        w->Other->setFocus();
        EXPECT_EQ(w->Seen, (Reports{"", ""}));
    }
}

TEST(GridEditing, EscapeRestoresTheTextAndReportsIt)
{
    auto w = Worksheet();
    w->Grid->Data().SetCell(3, 1, "old");
    Press(Qt::Key_F2);
    Type("x");
    Press(Qt::Key_Escape);
    // The first report is the typed text, the second the text Escape put back, and the third the
    // final one for leaving the cell.
    EXPECT_EQ(w->Seen, (Reports{"oldx", "old", "old"}));
    EXPECT_EQ(w->Grid->Data().Cell(3, 1), "old");
    EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
}

TEST(GridEditing, ListPickIsReportedAndTheListIsWideAndTenRowsHigh)
{
    auto w = Worksheet(4, 1);
    Press(Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(w->Grid->InplaceEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->maxVisibleItems(), 10);

    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The popup may need some turns of the event loop before it shows, so its width is only
    // measured once it is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    EXPECT_GE(list->window()->width(), 185);
    list->setCurrentIndex(list->model()->index(4, 0));  // "CALL"
    QTest::keyClick(list, Qt::Key_Return);
    // A pick is one change of the whole text and gives one report, unlike four typed letters.
    EXPECT_EQ(w->Seen, (Reports{"CALL"}));
    EXPECT_EQ(w->Grid->Data().Cell(4, 1), "CALL");

    Press(Qt::Key_Return);
    EXPECT_EQ(w->Seen, (Reports{"CALL", "CALL"}));
}

// The list only offers texts: what is typed stays exactly, also when it begins or matches an entry.
TEST(GridEditing, ComboKeepsTypedTextExactly)
{
    // "LP" and "CAL" equal entries, and "CAL" also begins "CALL". "ca" and "lia" match entries
    // only when case is ignored, so a completer that corrects case or fills in the rest would
    // change them.
    for (const char* typed : {"LP", "CAL", "ca", "lia"}) {
        for (bool byFocus : {false, true}) {
            SCOPED_TRACE(std::string(typed) + (byFocus ? " left by focus" : " left by Enter"));
            auto w = Worksheet(4, 1);
            Type(typed);
            if (byFocus) w->Other->setFocus();
            else Press(Qt::Key_Return);
            ASSERT_FALSE(w->Seen.empty());
            EXPECT_EQ(w->Seen.back(), typed);
            // One report per typed letter and one on leaving: "CAL" gives 3 + 1 = 4.
            EXPECT_EQ(w->Seen.size(), std::string(typed).size() + 1);
            EXPECT_EQ(w->Grid->Data().Cell(4, 1), typed);
        }
    }
}

// A long text pasted into a cell is cut at the column's own limit, or where the column sets none at
// the cell's limit, which says so at the editor.
TEST(GridEditing, PastedTextIsCutAtTheCellLimitWithAMessage)
{
    struct Case {
        const char* Name;
        int Col;
        int MaxLength;
        int WantLength;
        bool Message;
    };
    // The combo column is given a limit of 8 and still expects the cell's limit, because a column
    // limit only applies to plain edit columns. Where the column limit cuts the text, no message
    // appears.
    const Case cases[] = {
        {"edit column without limit", 6, 0, kMaxCellTextLength, true},
        {"combo column, which has no limit of its own", 4, 8, kMaxCellTextLength, true},
        {"edit column with a limit", 6, 8, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto w = Worksheet(c.Col, 1);
        w->Grid->GetCellKind(c.Col).MaxLength = c.MaxLength;
        // The tool tip belongs to the whole application, so one left from the case before must not
        // be taken for this case's message.
        QToolTip::hideText();
        QGuiApplication::clipboard()->setText(QString(40000, QLatin1Char('d')));
        Press(Qt::Key_F2);
        ASSERT_NE(w->Grid->InplaceEditor(), nullptr);
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(QToolTip::isVisible() && QToolTip::text().contains(QStringLiteral("at most")), c.Message);
        Press(Qt::Key_Return);
        // The paste arrives as one change, and Enter adds the final report.
        ASSERT_EQ(w->Seen.size(), 2u);
        EXPECT_EQ(w->Seen.back().size(), static_cast<std::size_t>(c.WantLength));
        EXPECT_EQ(w->Grid->Data().Cell(c.Col, 1).size(), static_cast<std::size_t>(c.WantLength));
    }
}

// A cell lays out only what its width can show, from the side its alignment keeps.
TEST(GridView, CellDrawsOnlyTheTextItsWidthCanShow)
{
    // Different characters at the two ends show in the result which side was kept.
    const QString text = QStringLiteral("<") + QString(100000, QLatin1Char('m')) + QStringLiteral(">");
    // At width 40 the long text is cut to 42 characters: 41 letters and one end mark, or 42
    // letters from the middle. At width 0 two characters remain, so the result here is the width
    // plus two, and a short text comes back whole.
    struct Case {
        const char* Name;
        QString Text;
        TCellAlignments Alignment;
        QString Shown;
    } cases[] = {
        {"short text whole", QStringLiteral("LIA"), 17, QStringLiteral("LIA")},
        {"left keeps the start", text, 17, QStringLiteral("<") + QString(41, QLatin1Char('m'))},
        {"right keeps the end", text, 1u << caRightJustify, QString(41, QLatin1Char('m')) + QStringLiteral(">")},
        {"centre keeps the middle", text, 18, QString(42, QLatin1Char('m'))},
        {"no width", text, 17, QStringLiteral("<m")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The width is 40 except in the case named "no width".
        EXPECT_EQ(VisibleCellText(c.Text, std::string_view(c.Name) == "no width" ? 0 : 40, c.Alignment), c.Shown);
    }
}

TEST(GridEditing, ColumnWithoutInputNeverGetsAnEditor)
{
    auto w = Worksheet(2, 1);  // "M code"
    // The signal must still arrive for a column that takes no input, since it is independent of
    // whether an editor opens.
    QSignalSpy doubleClicks(w->Grid, &TAltComboGrid::cellDoubleClicked);
    Type("X");
    Press(Qt::Key_F2);
    QTest::mouseDClick(w->Grid->viewport(), Qt::LeftButton, Qt::NoModifier, w->Grid->CellRect(2, 1).center());
    EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(w->Seen.empty());
    EXPECT_EQ(w->Grid->Data().Cell(2, 1), "");
    ASSERT_EQ(doubleClicks.count(), 1);
    // The signal carries the column first, then the row.
    EXPECT_EQ(doubleClicks.at(0).at(0).toInt(), 2);
    EXPECT_EQ(doubleClicks.at(0).at(1).toInt(), 1);

    // The double click on an input cell opens its editor with the text kept.
    w->Grid->Data().SetCell(3, 1, "keep");
    QTest::mouseDClick(w->Grid->viewport(), Qt::LeftButton, Qt::NoModifier, w->Grid->CellRect(3, 1).center());
    ASSERT_NE(EditorLine(*w->Grid), nullptr);
    EXPECT_EQ(EditorLine(*w->Grid)->text(), "keep");
}

TEST(GridEditing, AlwaysShownEditorSkipsColumnsWithoutInput)
{
    auto w = std::make_unique<TWindow>(10, 17, 1, 1);  // memory page: "CS" takes no input
    w->Grid->Data().CellKind(0).IsInput = false;
    w->Grid->Data().CellKind(9).IsInput = false;
    w->Grid->SetAlwaysShowEditor(true);
    w->Show(8, 1);
    ASSERT_NE(w->Grid->InplaceEditor(), nullptr);
    Press(Qt::Key_Down);  // leave the editor, then move on by the grid's own keys
    w->Grid->Data().SetCurrent(9, 2);
    // Moving to a column without input has to close the editor, even with the permanent editor
    // switched on.
    EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
    Type("5");
    EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(w->Grid->Data().Cell(9, 2), "");
    // Going back from column 9 to 8 opens the editor again without a character being typed.
    Press(Qt::Key_Left);
    EXPECT_NE(w->Grid->InplaceEditor(), nullptr);
}

TEST(GridEditing, AlwaysShownEditorFollowsEnterWithItsTextSelected)
{
    auto w = InternalRam();
    TAltComboGridMethod cgm;
    // Connects the key handler to the widget, so that Enter moves the current cell in the model
    // and the editor has to follow.
    w->Grid->OnKeyDown = [&](int& key, TShiftState shift) { cgm.OnKeyDown_EditorFix(w->Grid->Data(), key, shift); };
    QSignalSpy released(w->Grid, &TAltComboGrid::keyReleased);
    ASSERT_NE(EditorLine(*w->Grid), nullptr);
    EXPECT_EQ(EditorLine(*w->Grid)->selectedText(), "00");
    EXPECT_EQ(EditorLine(*w->Grid)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    Type("7F");
    Press(Qt::Key_Return);
    // The first key replaces the selected "00", so the reports start with "7" and not with "007".
    EXPECT_EQ(w->Seen, (Reports{"7", "7F", "7F"}));
    EXPECT_EQ(w->Grid->Data().Row(), 2);
    QLineEdit* line = EditorLine(*w->Grid);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->hasFocus());
    // Row 2 holds its own "00". Finding it selected shows that the editor took up the new cell and
    // is ready to be typed over.
    EXPECT_EQ(line->selectedText(), "00");
    EXPECT_EQ(line->geometry().topLeft(), w->Grid->CellRect(1, 2).topLeft());
    // Two of these keys are released in an editor, yet they have to arrive at the grid's signal
    // like keys pressed on the grid itself.
    ASSERT_EQ(released.count(), 3);  // "7", "F", Enter
    EXPECT_EQ(released.at(2).at(0).toInt(), int(Qt::Key_Return));
}

TEST(GridKeysOrder, HandlerRunsFirstAlsoWhileEditing)
{
    auto w = Worksheet();
    std::vector<std::pair<int, std::size_t>> calls;  // key, reports seen at that moment
    // Storing the number of reports next to the key fixes the order of the two callbacks. 'L' with
    // 0 means the handler ran before the letter was entered; Return with 3 means the final report
    // had already been sent.
    w->Grid->OnKeyDown = [&](int& key, TShiftState) { calls.emplace_back(key, w->Seen.size()); };
    Type("LI");
    Press(Qt::Key_Left);
    ASSERT_NE(EditorLine(*w->Grid), nullptr);
    // After "LI" the cursor stands at 2, so 1 shows that Left moved it in the text and did not
    // leave the cell.
    EXPECT_EQ(EditorLine(*w->Grid)->cursorPosition(), 1);  // Left edits inside the editor
    Press(Qt::Key_Return);
    const std::vector<std::pair<int, std::size_t>> want{
        {'L', 0}, {'I', 1}, {vk::Left, 2}, {vk::Return, 3}};  // Enter arrives after the final report
    EXPECT_EQ(calls, want);
    EXPECT_EQ(w->Seen, (Reports{"L", "LI", "LI"}));
}

TEST(GridKeysOrder, ConsumedKeyDoesNothingElse)
{
    auto w = Worksheet();
    // The key is passed by reference, and setting it to 0 stops both the grid and an open editor
    // from acting on it.
    w->Grid->OnKeyDown = [](int& key, TShiftState) {
        if (key == 'X' || key == vk::Down || key == vk::Right) key = 0;
    };
    Type("X");  // on the grid: no editor opens
    EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
    Press(Qt::Key_Right);
    EXPECT_EQ(w->Grid->Data().Col(), 3);

    // "A" opens the editor, so the X now goes to a different widget and must be stopped there too.
    Type("AX");  // in the editor: the X never arrives
    EXPECT_EQ(w->Seen, (Reports{"A"}));
    Press(Qt::Key_Down);  // the edit still ends before the handler sees the key
    EXPECT_EQ(w->Seen, (Reports{"A", "A"}));
    // Only the move is suppressed: the edit has ended, but the row stays at 1.
    EXPECT_EQ(w->Grid->Data().Row(), 1);
    EXPECT_EQ(w->Grid->InplaceEditor(), nullptr);
}

TEST(GridMenu, OpensFromRightButtonMenuKeyAndShiftF10)
{
    struct Case {
        const char* Name;
        bool Editing;
        std::function<void(TWindow&)> Open;
    };
    const Case cases[] = {
        {"right button", false, [](TWindow& w) { ClickCell(*w.Grid, 5, 1, Qt::RightButton); }},
        {"Menu key", false, [](TWindow&) { Press(Qt::Key_Menu); }},
        {"Shift+F10", false, [](TWindow&) { Press(Qt::Key_F10, Qt::ShiftModifier); }},
        {"Menu key while editing", true, [](TWindow&) { Press(Qt::Key_Menu); }},
        {"right button on the open editor", true,
         [](TWindow& w) { ClickCell(*w.Grid, 3, 1, Qt::RightButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto w = Worksheet();
        auto* copy = new QAction("Copy to clipboard", w->Grid);
        // The grid's own actions become the menu entries, so this one is entry 0.
        w->Grid->addAction(copy);
        QSignalSpy triggered(copy, &QAction::triggered);
        if (c.Editing) Type("ab");
        // The picker has to run before the menu opens, because it makes the choice while the menu
        // is up.
        TMenuPicker picker(0);
        c.Open(*w);
        EXPECT_EQ(picker.Menus, 1);
        EXPECT_EQ(triggered.count(), 1);
        // The menu takes the focus for a while, and that must not end an edit in progress or start
        // one.
        EXPECT_EQ(w->Grid->InplaceEditor() != nullptr, c.Editing);
    }
}

TEST(GridView, CurrentCellIsScrolledIntoViewInALongSheet)
{
    auto w = std::make_unique<TWindow>(7, 10001, 2, 1);
    w->Show(3, 1);
    // The change is made in the model alone; the view has to follow through the model's report.
    w->Grid->Data().SetCurrent(3, 9000);
    const QRect cell = w->Grid->CellRect(3, 9000);
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_TRUE(w->Grid->viewport()->rect().contains(cell));
    EXPECT_GT(w->Grid->TopRow(), 8900);
    Type("Z");
    EXPECT_EQ(w->Seen, (Reports{"Z"}));

    Press(Qt::Key_Return);
    w->Grid->Data().SetCurrent(3, 1);
    // Row 0 is fixed, so 1 is the topmost position the scrolling part can have.
    EXPECT_EQ(w->Grid->TopRow(), 1);
    EXPECT_TRUE(w->Grid->CellRect(3, 9000).isEmpty());
}

TEST(Clipboard, BusyClipboardIsRetriedWithAWaitAfterEveryFailure)
{
    struct Case {
        const char* Name;
        int BusyTimes;
        unsigned Attempts;
        bool Want;
        int WantWrites;
    };
    // When busy twice, writes 1 and 2 fail and 3 succeeds: three writes, two waits. When busy on
    // all three attempts there are three waits, so the last failure is followed by a wait as well.
    // With no attempts, nothing is written and the result is false.
    const Case cases[] = {
        {"free", 0, 10, true, 1},
        {"busy twice", 2, 10, true, 3},
        {"busy throughout", 1000, 10, false, 10},
        {"busy on the last attempt", 3, 3, false, 3},
        {"no attempts", 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int writes = 0;
        std::vector<int> waits;
        // The count goes up before the comparison, so with BusyTimes 2 the third write is the
        // first to succeed.
        SetClipboardWriter([&](const QString&) { return ++writes > c.BusyTimes; });
        SetClipboardSleeper([&](int ms) { waits.push_back(ms); });
        EXPECT_EQ(SetClipboardText("x", c.Attempts), c.Want);
        EXPECT_EQ(writes, c.WantWrites);
        // The smaller of writes and BusyTimes is the number of failed writes, and each of them
        // must be followed by one wait of 250 ms.
        EXPECT_EQ(waits, std::vector<int>(std::min(writes, c.BusyTimes), 250));
    }
    // The functions refer to variables of the loop body, so they are taken out again before
    // another test copies anything.
    SetClipboardWriter(nullptr);
    SetClipboardSleeper(nullptr);
}

TEST(Clipboard, GridCopyHandsItsTextToTheClipboardWithTenAttempts)
{
    // The grid is never shown; copying needs its data only.
    TAltComboGrid grid(2, 2, 1, 1);
    grid.Data().SetCell(0, 0, "No");
    grid.Data().SetCell(1, 1, "A\"B\xC2\xB5");
    std::vector<QString> written;
    int waits = 0;
    SetClipboardWriter([&](const QString& text) {
        written.push_back(text);
        // Refusing each time makes the caller use up its attempts, which shows how many it asked
        // for.
        return false;
    });
    SetClipboardSleeper([&](int) { ++waits; });
    CopyGridToClipboard(grid);
    EXPECT_EQ(written.size(), 10u);
    EXPECT_EQ(waits, 10);
    // The cell holds two UTF-8 bytes for one character, and the clipboard text must contain that
    // single character, not one per byte.
    EXPECT_EQ(written.front(), QString::fromUtf8("\"No\"\t\"\"\r\n\"\"\t\"A\"\"B\xC2\xB5\"\r\n"));

    // The system clipboard takes the text as Unicode.
    SetClipboardWriter(nullptr);
    SetClipboardSleeper(nullptr);
    CopyGridToClipboard(grid);
    // Reads the text back from the clipboard, which covers the real writer that the replaced one
    // left out above.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(GridClipboardText(grid.Data())));
}

int main(int argc, char** argv)
{
    // QApplication chooses its platform while it is constructed, so the variable has to be set
    // before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets and the clipboard need an application object, so it is created before the tests run
    // and lives until they have finished.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
