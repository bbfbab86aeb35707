// The window's size and what it shows: the default size around the content, what grows with a
// larger window, the status text and the changed colour on the selected cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "AltCmbGrid.h"
#include "WidgetTest.h"
#include "frmuMain.h"
#include "uTheme.h"

namespace {

class WindowLayout : public TWindowTest {
protected:
    // Label, OP code and Operand of a line from its Label cell, each ended by Enter, then on to the
    // next line's Label.
    void TypeLine(const QString& opcode, const QString& operand)
    {
        for (const QString& text : {QString(), opcode, operand, QString()}) {
            Type(text);
            Press(Qt::Key_Return);
        }
    }

    // Every widget the user must see is inside the window and not covered by its parents' edges.
    static void ExpectWhole(QWidget* w, const char* name)
    {
        EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect()) << name;
    }

    std::vector<int> Widths(const TAltComboGrid& grid)
    {
        std::vector<int> widths;
        for (int col = 0; col < grid.Data().ColCount(); ++col) widths.push_back(grid.ColWidth(col));
        return widths;
    }

    static int Sum(const std::vector<int>& widths)
    {
        int sum = 0;
        for (int w : widths) sum += w;
        return sum;
    }

    bool ShowsWhole(const QLabel* label)
    {
        return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
    }
};

TEST_F(WindowLayout, DefaultWindowHoldsTheContentAreaPlusMenuAndStatusBars)
{
    Start();
    TfrmMain& w = *window;
    EXPECT_EQ(w.width(), 920);
    EXPECT_EQ(w.height() - w.mbMain->height() - w.sbMain->height(), 530);
    EXPECT_EQ(w.pcMemory->width(), 289);
    for (QLineEdit* box : w.RegisterBoxes) ExpectWhole(box, box->objectName().toUtf8().constData());
    for (QPushButton* button : {w.btnInitialize, w.btnStore, w.btnExecute, w.btnNew, w.btnExport, w.btnClose})
        ExpectWhole(button, button->text().toUtf8().constData());
    ExpectWhole(w.lblRunStatus, "run status");
    ExpectWhole(w.lblCycles, "cycles");
    ExpectWhole(w.lblRules, "rules");
    // The Parts' column widths are what the worksheet starts from.
    const int minimum[] = {14, 64, 64, 64, 140, 64, 190};
    for (int col = 0; col < kWorksheetColCount; ++col) EXPECT_GE(w.cbgAssembler->ColWidth(col), minimum[col]) << col;

    // A status text of a real command at the default size is shown whole.
    TypeLine("LIA", "05");
    TypeLine("RTN", "");
    Press(Qt::Key_F7);
    Press(Qt::Key_F5);
    EXPECT_FALSE(w.lblRunStatus->text().isEmpty());
    EXPECT_TRUE(ShowsWhole(w.lblRunStatus)) << w.lblRunStatus->text().toStdString();
}

TEST_F(WindowLayout, AStatusTooLongToFitEndsShortWithTheWholeTextAsTooltip)
{
    Start();
    TypeLine("JRP", QString(150, QLatin1Char('W')));  // an unknown label of 150 letters
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(window->btnStore, Qt::LeftButton);
    QLabel* label = window->lblRunStatus;
    EXPECT_TRUE(label->text().endsWith(QString(150, QLatin1Char('W'))));
    EXPECT_EQ(window->width(), 920);
    EXPECT_FALSE(ShowsWhole(label));
    const QPoint at = label->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &help);
    ASSERT_EVENTUALLY(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), label->text());
}

TEST_F(WindowLayout, ALargerWindowWidensTheWorksheetColumnsAndTheMachineViews)
{
    Start();
    TfrmMain& w = *window;
    // Only the front tab's page follows the window; each is measured in front.
    const auto showTab = [&w](int tab) {
        w.pcMemory->setCurrentIndex(tab);
        QApplication::processEvents();
    };
    showTab(1);
    const std::vector<int> sheet = Widths(*w.cbgAssembler), memory = Widths(*w.cbgMemory);
    const int memoryRow = w.cbgMemory->DefaultRowHeight();
    showTab(0);
    const int ramGrid = w.cbgInternalRAM->width();

    w.resize(1400, 900);
    ASSERT_EVENTUALLY_EQ(w.width(), 1400);
    showTab(1);
    const std::vector<int> wideSheet = Widths(*w.cbgAssembler);
    EXPECT_EQ(wideSheet[colMarker], sheet[colMarker]);
    EXPECT_EQ(wideSheet[colAddress], sheet[colAddress]);
    for (int col : {colMCode, colLabel, colOpCode, colOperand, colDescription})
        EXPECT_GT(wideSheet[col], sheet[col] + 20) << col;
    // The columns fill the worksheet: nothing left over at its right.
    EXPECT_EQ(Sum(wideSheet), w.cbgAssembler->viewport()->width());
    EXPECT_GT(w.pcMemory->width(), 289 + 100);
    const std::vector<int> wideMemory = Widths(*w.cbgMemory);
    for (int col = 0; col < 10; ++col) EXPECT_GT(wideMemory[col], memory[col]) << col;
    EXPECT_GT(w.cbgMemory->DefaultRowHeight(), memoryRow);
    // All 17 rows of the page still fit.
    EXPECT_LE(17 * w.cbgMemory->DefaultRowHeight(), w.cbgMemory->viewport()->height());
    showTab(0);
    EXPECT_GT(w.cbgInternalRAM->width(), ramGrid + 100);
    ExpectWhole(w.edOC, "OC");

    // The smallest window keeps the Parts' widths as the least.
    w.resize(w.minimumSize());
    ASSERT_EVENTUALLY_EQ(w.size(), w.minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(w.pcMemory->width(), 289);
    const int minimum[] = {14, 64, 64, 64, 140, 64, 190};
    for (int col = 0; col < kWorksheetColCount; ++col) EXPECT_EQ(w.cbgAssembler->ColWidth(col), minimum[col]) << col;
    EXPECT_EQ(w.cbgInternalRAM->width(), 115);
    showTab(1);
    EXPECT_GE(w.cbgMemory->ColWidth(0), 36);
    EXPECT_GE(w.cbgMemory->ColWidth(1), 24);
    EXPECT_LE(w.cbgMemory->ColWidth(1), memory[1]);
}

// The selected cell of a machine view shows the changed colour too: a step that changes cell 00
// (I), which the internal RAM grid's editor sits on, tints that editor; a step that leaves it, not.
TEST_F(WindowLayout, TheSelectedCellShowsItsChangedColour)
{
    Start();
    TypeLine("LII", "05");
    TypeLine("NOPW", "");
    Press(Qt::Key_F7);
    TAltComboGrid& ram = *window->cbgInternalRAM;
    ASSERT_EQ(ram.Data().Row(), 1);
    // The pixel at the editor's left edge, beside the centred text.
    const auto editorColour = [&ram] {
        QWidget* editor = ram.InplaceEditor();
        if (!editor) return QColor();
        const QImage image = editor->grab().toImage();
        return QColor(image.pixel(2, image.height() / 2));
    };
    const QColor normal = editorColour();
    ASSERT_TRUE(normal.isValid());
    EXPECT_NE(normal, ChangedCellColor());

    QTest::mouseClick(window->btnExecute, Qt::LeftButton);
    EXPECT_EQ(Machine->IRAM[0], 0x05);
    EXPECT_TRUE(ram.IsHighlighted(1, 1));
    EXPECT_EQ(editorColour(), ChangedCellColor());
    // With the focus in the grid the editor keeps the colour.
    ram.setFocus();
    ASSERT_EVENTUALLY(ram.isAncestorOf(Focused()));
    EXPECT_EQ(editorColour(), ChangedCellColor());

    QTest::mouseClick(window->btnExecute, Qt::LeftButton);  // NOPW changes no internal RAM cell
    EXPECT_FALSE(ram.IsHighlighted(1, 1));
    EXPECT_EQ(editorColour(), normal);
}

}  // namespace
