// The debugger commands driven through their keys and buttons on the real window, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "AltCmbGrid.h"
#include "WorksheetFixture.h"
#include "frmuBreakpoints.h"
#include "frmuMain.h"
#include "WidgetTest.h"
#include "uRegisters.h"
#include "uTheme.h"

namespace fs = std::filesystem;

namespace {

struct TParts {
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    fs::path Dir = fs::temp_directory_path() / ("kelvane_debugui_" + std::to_string(::getpid()));
    std::unique_ptr<TTrainer> Trainer = std::make_unique<TTrainer>(*Machine, Dir / "kelvane.env");
};

class DebuggerWindow : public ::testing::Test, protected TParts, protected TSheetTyping {
protected:
    // The lines are typed with the start location the window starts with.
    DebuggerWindow() : TSheetTyping(Trainer->Worksheet) { Trainer->Worksheet.LocateAddress = 0xC100; }

    void SetUp() override
    {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        oldCwd = fs::current_path();
        fs::current_path(Dir);
    }

    void TearDown() override
    {
        window.reset();
        Trainer.reset();
        fs::current_path(oldCwd);
        fs::remove_all(Dir);
    }

    // The window over the lines typed so far, started up as the user sees it, the program stored.
    void Start()
    {
        window = std::make_unique<TfrmMain>(*Trainer);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseClick(window->btnStore, Qt::LeftButton);
        window->cbgAssembler->setFocus();
        ASSERT_EVENTUALLY(Focused() != nullptr);
    }

    std::uint16_t PC() const { return Machine->PC; }
    std::uint8_t A() const { return Machine->IRAM[IramCell::A]; }
    QString Status() const { return window->lblRunStatus->text(); }
    void ClickMarker(int line)
    {
        const QRect r = window->cbgAssembler->CellRect(colMarker, line + 1);
        QTest::mouseClick(window->cbgAssembler->viewport(), Qt::LeftButton, {}, r.center());
    }

    fs::path oldCwd;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(DebuggerWindow, StepOverAndOutOfACallByKeyAndButton)
{
    TypeCallingRoutine();
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        const char* name;
        int intos;  // F11 presses first
        std::function<void()> command;
        std::uint16_t pc;
        std::uint8_t a;
    };
    const Case cases[] = {
        {"F10 over the CALL", 1, [] { Press(Qt::Key_F10); }, 0xC105, 7},
        {"Over button", 1, [this] { QTest::mouseClick(window->btnOver, Qt::LeftButton); }, 0xC105, 7},
        {"F10 over a plain instruction", 0, [] { Press(Qt::Key_F10); }, 0xC102, 5},
        {"Shift+F11 out of the subroutine", 3, [] { Press(Qt::Key_F11, Qt::ShiftModifier); }, 0xC105, 7},
        {"Out button", 3, [this] { QTest::mouseClick(window->btnOut, Qt::LeftButton); }, 0xC105, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(window->btnStore, Qt::LeftButton);
        window->cbgAssembler->setFocus();
        for (int i = 0; i < c.intos; ++i) Press(Qt::Key_F11);
        c.command();
        EXPECT_FALSE(window->Running());
        EXPECT_EQ(PC(), c.pc);
        EXPECT_EQ(A(), c.a);
        EXPECT_EQ(window->edPC->text().toStdString(), IntToHex(c.pc, 4));
        EXPECT_EQ(Trainer->Worksheet.Lines[c.pc == 0xC105 ? 2 : 1].Marker, kPCMarker);
    }
}

TEST_F(DebuggerWindow, RunStopsAtABreakpointThenAtTheTopLevelReturn)
{
    TypeCallingRoutine();
    ASSERT_NO_FATAL_FAILURE(Start());
    // F9 on the current line, a click in the marker column on another one (twice: on, then off).
    window->cbgAssembler->Data().SetCurrent(colOpCode, 6);
    Press(Qt::Key_F9);
    ClickMarker(4);
    EXPECT_TRUE(window->cbgAssembler->RowHasDot(5 + 1));
    EXPECT_TRUE(window->cbgAssembler->RowHasDot(4 + 1));
    ClickMarker(4);
    EXPECT_FALSE(window->cbgAssembler->RowHasDot(4 + 1));

    Press(Qt::Key_F5);
    ASSERT_EVENTUALLY(!window->Running());
    EXPECT_EQ(PC(), 0xC109);
    EXPECT_TRUE(Status().startsWith("Breakpoint: 3 instructions")) << Status().toStdString();
    EXPECT_EQ(window->edPC->text(), "C109");

    // Continued, the run goes on to the program's own return, which leaves R as it was before the run
    // and PC at 0000, so that F5 again runs the program once more with the same result.
    const std::uint8_t r = Machine->R + 2;
    QTest::mouseClick(window->btnRun, Qt::LeftButton);
    ASSERT_EVENTUALLY(!window->Running());
    EXPECT_EQ(A(), 7);
    EXPECT_EQ(PC(), 0x0000);
    EXPECT_EQ(Machine->R, r);
    EXPECT_TRUE(Status().startsWith("Returned: 4 instructions")) << Status().toStdString();
    EXPECT_TRUE(window->lblCycles->text().startsWith(QStringLiteral("Cycles: %1 (").arg(Trainer->Cycles())));
    window->cbgAssembler->Data().SetCurrent(colOpCode, 6);
    Press(Qt::Key_F9);
    for (int run = 0; run < 3; ++run) {
        Press(Qt::Key_F5);
        ASSERT_EVENTUALLY(!window->Running());
        EXPECT_EQ(Machine->R, r);
        EXPECT_EQ(Machine->IRAM[IramCell::B], 7);
    }

    // Without the breakpoint, Ctrl+F10 runs to the worksheet's current line.
    QTest::mouseClick(window->btnStore, Qt::LeftButton);
    window->cbgAssembler->setFocus();
    EXPECT_FALSE(window->cbgAssembler->RowHasDot(5 + 1));
    window->cbgAssembler->Data().SetCurrent(colOpCode, 3);
    Press(Qt::Key_F10, Qt::ControlModifier);
    ASSERT_EVENTUALLY(!window->Running());
    EXPECT_EQ(PC(), 0xC105);
    EXPECT_TRUE(Status().startsWith("Reached the cursor: 5 instructions in ")) << Status().toStdString();
}

TEST_F(DebuggerWindow, BudgetStopsARunawayLoopWithAMessage)
{
    std::ofstream(Dir / "kelvane.env") << "[Debug]\r\nInstructionBudget=5000\r\n";
    Line(0, "INCA");
    Line(1, "JP", "C1 00");
    ASSERT_NO_FATAL_FAILURE(Start());
    Press(Qt::Key_F5);
    ASSERT_EVENTUALLY(!window->Running());
    EXPECT_TRUE(Status().startsWith("Instruction budget used up: 5000 instructions")) << Status().toStdString();
    EXPECT_EQ(A(), 2500 % 256);
}

TEST_F(DebuggerWindow, StepBackAfterABlockFillRestoresEveryByte)
{
    Line(0, "LII", "FF");
    Line(1, "LIA", "A5");
    Line(2, "LIDP", "C3 00");
    Line(3, "FILD");
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int i = 0; i < 3; ++i) Press(Qt::Key_F11);
    const TSC61860 before = *Machine;
    window->SetMemoryAddress(0xC300);
    Press(Qt::Key_F11);
    ASSERT_EQ(Machine->Mem[0xC3FF], 0xA5);
    // The changed cells show in their colour: DP's box, a memory cell, not an unchanged box.
    EXPECT_EQ(window->edDP->palette().color(QPalette::Base), ChangedCellColor());
    EXPECT_NE(window->edA->palette().color(QPalette::Base), ChangedCellColor());
    EXPECT_TRUE(window->cbgMemory->IsHighlighted(1, 1));
    EXPECT_TRUE(window->cbgMemory->IsHighlighted(8, 16));

    Press(Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(std::memcmp(Machine.get(), &before, sizeof before), 0);
    EXPECT_EQ(window->cbgMemory->Data().Cell(8, 16), IntToHex(before.Mem[0xC37F], 2));
    EXPECT_EQ(Trainer->Worksheet.Lines[3].Marker, kPCMarker);
    // Back again undoes LIDP, and an edit in a box is one undoable change too.
    QTest::mouseClick(window->btnBack, Qt::LeftButton);
    EXPECT_EQ(PC(), 0xC104);
    EXPECT_NE(Machine->DP, 0xC300);
    EXPECT_EQ(window->edDP->palette().color(QPalette::Base), ChangedCellColor());
    window->edA->setFocus();
    window->edA->selectAll();
    QTest::keyClicks(window->edA, "3C");
    Press(Qt::Key_Return);
    ASSERT_EQ(A(), 0x3C);
    QTest::mouseClick(window->btnBack, Qt::LeftButton);
    EXPECT_EQ(A(), 0xA5);
    EXPECT_EQ(window->edA->text(), "A5");
    // Only what the last command changed keeps the colour.
    EXPECT_EQ(window->edA->palette().color(QPalette::Base), ChangedCellColor());
    EXPECT_NE(window->edDP->palette().color(QPalette::Base), ChangedCellColor());
}

TEST_F(DebuggerWindow, ALongRunStaysStoppableAndReadOnly)
{
    Line(0, "INCA");
    Line(1, "JP", "C1 00");
    ASSERT_NO_FATAL_FAILURE(Start());
    QTest::mouseClick(window->btnRun, Qt::LeftButton);
    ASSERT_TRUE(window->Running());
    EXPECT_EQ(window->btnRun->text(), "Stop");
    EXPECT_TRUE(window->edA->isReadOnly());
    EXPECT_FALSE(window->btnExecute->isEnabled());
    ASSERT_EVENTUALLY(Status().startsWith("Running: "));
    // Typing into a box or pressing Execute's key changes nothing while it runs.
    window->edB->setFocus();
    QTest::keyClicks(window->edB, "77");
    Press(Qt::Key_Return);
    Press(Qt::Key_F11);
    QTest::qWait(100);
    ASSERT_TRUE(window->Running());
    EXPECT_NE(Machine->IRAM[IramCell::B], 0x77);
    // The worksheet is not replaced under a run: the file commands that would wait for the stop.
    for (QAction* a : {window->acNew, window->acOpen, window->acImport, window->acExport}) EXPECT_FALSE(a->isEnabled());

    QTest::mouseClick(window->btnRun, Qt::LeftButton);
    EXPECT_FALSE(window->Running());
    EXPECT_EQ(window->btnRun->text(), "Run");
    EXPECT_FALSE(window->edA->isReadOnly());
    EXPECT_TRUE(Status().startsWith("Stopped: ")) << Status().toStdString();
    EXPECT_EQ(window->edA->text().toStdString(), IntToHex(A(), 2));
    for (QAction* a : {window->acNew, window->acOpen, window->acImport, window->acExport}) EXPECT_TRUE(a->isEnabled());

    // Shift+F5 stops a run started by F5.
    Press(Qt::Key_F5);
    ASSERT_TRUE(window->Running());
    Press(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(window->Running());
}

TEST_F(DebuggerWindow, TheBreakpointsDialogListsEveryBreakpointAndANewWorksheetHasNone)
{
    TypeCallingRoutine();
    ASSERT_NO_FATAL_FAILURE(Start());
    window->cbgAssembler->setFocus();
    window->cbgAssembler->Data().SetCurrent(colOpCode, 5);  // line 4, INCA at C108
    Press(Qt::Key_F9);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmBreakpoints*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->lbBreakpoints->count(), 1);
        EXPECT_EQ(dialog->lbBreakpoints->item(0)->text(), "C108  line 5: INCA");
        dialog->edBreakpointAddress->setFocus();
        QTest::keyClicks(dialog->edBreakpointAddress, "D000");
        QTest::keyClick(dialog->edBreakpointAddress, Qt::Key_Return);
        ASSERT_EQ(dialog->lbBreakpoints->count(), 2);
        EXPECT_EQ(dialog->lbBreakpoints->item(1)->text(), "D000  no line at this address");
        // The line's breakpoint is removed here, as F9 would.
        dialog->lbBreakpoints->setCurrentRow(0);
        QTest::mouseClick(dialog->btnRemove, Qt::LeftButton);
        dialog->accept();
    });
    window->acBreakpoints->trigger();
    EXPECT_FALSE(window->cbgAssembler->RowHasDot(5));
    const std::vector<TBreakpointEntry> expected{{0xD000, true, std::nullopt, false}};
    EXPECT_EQ(Trainer->Breakpoints(), expected);

    // Breakpoints belong to the worksheet: New starts without them.
    QApplication::setActiveWindow(window.get());
    window->cbgAssembler->Data().SetCurrent(colOpCode, 5);
    Press(Qt::Key_F9);
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Discard)->click();
    });
    window->acNew->trigger();
    EXPECT_TRUE(Trainer->Breakpoints().empty());
}

TEST_F(DebuggerWindow, BreakpointsByAddressAndTheRealChipItem)
{
    TypeCallingRoutine();
    ASSERT_NO_FATAL_FAILURE(Start());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmBreakpoints*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // A repeat is added once; text that is no address is not added and stays to be corrected.
        for (const char* address : {"C10A", "c105", "C10A", "zz"}) {
            dialog->edBreakpointAddress->setFocus();
            QTest::keyClicks(dialog->edBreakpointAddress, address);
            QTest::keyClick(dialog->edBreakpointAddress, Qt::Key_Return);
        }
        ASSERT_EQ(dialog->lbBreakpoints->count(), 2);
        EXPECT_EQ(dialog->edBreakpointAddress->text(), "ZZ");  // the box shows capitals
        dialog->lbBreakpoints->item(1)->setCheckState(Qt::Unchecked);
        dialog->accept();
    });
    window->acBreakpoints->trigger();
    // An enabled address of a line becomes that line's breakpoint with its dot; a disabled one stays by address.
    const std::vector<TBreakpointEntry> expected{{0xC10A, true, 6, true}, {0xC105, false, 2, false}};
    EXPECT_EQ(Trainer->Breakpoints(), expected);
    EXPECT_TRUE(window->cbgAssembler->RowHasDot(6 + window->cbgAssembler->Data().FixedRows()));
    EXPECT_FALSE(window->cbgAssembler->RowHasDot(2 + window->cbgAssembler->Data().FixedRows()));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->cbgAssembler->setFocus();
    Press(Qt::Key_F5);
    ASSERT_EVENTUALLY(!window->Running());
    EXPECT_EQ(PC(), 0xC10A);

    EXPECT_TRUE(window->mnDebug->actions().contains(window->acRealChip));
    window->acRealChip->trigger();
    EXPECT_EQ(Trainer->Rules(), TRuleSet::Chip);
    EXPECT_EQ(window->lblRules->text(), "Real chip rules");
    std::ostringstream settings;
    settings << std::ifstream(Dir / "kelvane.env").rdbuf();
    EXPECT_NE(settings.str().find("[Debug]\r\nRules=chip\r\n"), std::string::npos);
}

}  // namespace
