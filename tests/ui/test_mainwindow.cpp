// The main window driven as a user drives it: keys and mouse clicks on the real widgets, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>

#include "AltCmbGrid.h"
#include "frmuLoad.h"
#include "frmuMain.h"
#include "WidgetTest.h"
#include "frmuSave.h"
#include "../FilePermissions.h"

namespace fs = std::filesystem;

// Texts in gtest's failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Runs act on the next modal window (message box or dialog) once it is up.
void WhenModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        timer->deleteLater();
        // Focus moves only inside the active window.
        QApplication::setActiveWindow(modal);
        if (!QTest::qWaitForWindowActive(modal)) ADD_FAILURE() << "modal window never became active";
        act(modal);
    });
    timer->start();
}

// Closes the next message box with its OK button and remembers its text.
void AcceptMessageBox(QString* text)
{
    WhenModal([text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (text) *text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

class MainWindow : public TWindowTest {
protected:
    // The state the window starts in with the default settings, whatever failed on the way.
    void ExpectStartedWithTheDefaults()
    {
        EXPECT_EQ(window->edAddress->text(), "C100");
        EXPECT_EQ(window->LocateAddress(), 0xC100);
        EXPECT_EQ(Worksheet().GetCellKind(4).Items.size(), 234u);
        EXPECT_EQ(window->edPC->text(), "0000");
        EXPECT_EQ(window->edR->text(), "5B");
    }

    const TCellText& Cell(TAltComboGrid& grid, int col, int row) { return grid.Data().Cell(col, row); }

    // Types into a box and leaves it with Enter.
    void EnterBox(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        ASSERT_EVENTUALLY(box->hasFocus());
        box->selectAll();
        Type(text);
        Press(Qt::Key_Return);
    }

    // Picks a cell of a grid that has the focus, types into it and commits it with Enter.
    void EnterCell(TAltComboGrid& grid, int col, int row, const QString& text)
    {
        ASSERT_EVENTUALLY(grid.hasFocus() || grid.isAncestorOf(Focused()));
        grid.Data().SetCurrent(col, row);
        Type(text);
        Press(Qt::Key_Return);
    }

    // Label, OP code and Operand of a line from its Label cell, each ended by Enter, then Enter past
    // Description to the next line's Label.
    void TypeLine(const QString& label, const QString& opcode, const QString& operand)
    {
        for (const QString& text : {label, opcode, operand, QString()}) {
            Type(text);
            Press(Qt::Key_Return);
        }
    }

    void ClickMenu(QMenu* menu, QAction* action)
    {
        QTest::mouseClick(window->mbMain, Qt::LeftButton, {}, window->mbMain->actionGeometry(menu->menuAction()).center());
        ASSERT_EVENTUALLY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    // The tooltip over a worksheet line's M code cell, as the mouse shows it.
    QString MCodeToolTip(int row)
    {
        const QPoint pos = Worksheet().CellRect(colMCode, row).center();
        QHelpEvent e(QEvent::ToolTip, pos, Worksheet().viewport()->mapToGlobal(pos));
        QApplication::sendEvent(Worksheet().viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The window's own focus, whether or not the platform gave it back its activation.
    bool WorksheetHasFocus() { return Worksheet().isAncestorOf(window->focusWidget()) || Worksheet().hasFocus(); }

    // A desktop gives the window back its activation when a message box closes; the offscreen
    // platform leaves that to the user's click.
    void Activate()
    {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The worksheet grid shows the trainer's lines, texts and RowOpcode alike.
    void ExpectGridShowsTheLines()
    {
        const TGridData& grid = Worksheet().Data();
        const std::vector<TWorksheetLine>& lines = trainer->Worksheet.Lines;
        ASSERT_EQ(grid.RowCount(), 1 + static_cast<int>(lines.size()));
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            for (int col = 0; col < kWorksheetColCount; ++col)
                ASSERT_EQ(grid.Cell(col, i + 1), lines[i].Text(col)) << "line " << i << " column " << col;
            ASSERT_EQ(grid.RowObjects(i + 1), lines[i].RowOpcode) << "line " << i;
        }
    }
};

TEST_F(MainWindow, StartsUpReadyForTheFirstLine)
{
    Start();
    EXPECT_EQ(window->windowTitle(), "Kelvane ver 0.98");
    EXPECT_EQ(window->edAddress->text(), "C100");
    EXPECT_EQ(window->LocateAddress(), 0xC100);
    EXPECT_EQ(window->pcMemory->currentIndex(), 0);
    EXPECT_EQ(window->edAddress2->text(), "0000");
    EXPECT_EQ(Cell(*window->cbgMemory, 0, 1), "0000");
    EXPECT_EQ(Cell(*window->cbgMemory, 0, 16), "0078");
    EXPECT_EQ(Worksheet().Data().Col(), 3);
    EXPECT_EQ(Worksheet().Data().Row(), 1);
    EXPECT_EQ(Worksheet().RowObjects(1), -1);
    EXPECT_TRUE(Worksheet().hasFocus() || Worksheet().isAncestorOf(Focused()));
    EXPECT_EQ(window->edPC->text(), "0000");
    EXPECT_EQ(window->edR->text(), "5B");
    EXPECT_EQ(Cell(*window->cbgInternalRAM, 0, 96), "5F");
    EXPECT_EQ(Worksheet().GetCellKind(4).Items.size(), 234u);
    EXPECT_EQ(Worksheet().GetCellKind(4).Items.front().Text, "LII");
    EXPECT_EQ(Worksheet().GetCellKind(4).Items.back().Text, ".DB8");
}

TEST_F(MainWindow, WorksheetGridCaptionsAndColumnKinds)
{
    Start();
    const TGridData& grid = Worksheet().Data();
    EXPECT_EQ(grid.RowCount(), 2);
    const char* captions[] = {"", "Address", "M code", "Label", "OP code", "Operand", "Description"};
    for (int col = 0; col < kWorksheetColCount; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(Cell(Worksheet(), col, 0), captions[col]);
        const TCellKind& kind = Worksheet().GetCellKind(col);
        EXPECT_EQ(kind.IsInput, col >= colLabel);
        EXPECT_EQ(kind.FixedAlignment, 18);
        EXPECT_EQ(kind.CellAlignment, col <= colAddress ? 18 : 17);
        EXPECT_EQ(kind.CellKind, col == colOpCode ? ikComboBox : ikEdit);
    }
    EXPECT_EQ(Worksheet().GetCellKind(colOpCode).ListWidth, 185);
    EXPECT_EQ(Worksheet().GetCellKind(colOpCode).ImeMode, 1);
    EXPECT_EQ(Worksheet().MinColWidth(colOpCode), 140);
    EXPECT_GE(Worksheet().ColWidth(colOpCode), 140);
    EXPECT_EQ(Worksheet().DefaultRowHeight(), 24);
}

// Rows the grid's keys add, insert and delete reach the trainer's worksheet, and what the worksheet
// changes reaches the grid: after every step the two hold the same lines.
TEST_F(MainWindow, WorksheetGridAndTrainerLinesStayEqual)
{
    Start();
    struct Step { const char* name; std::function<void()> act; int lines; };
    const Step steps[] = {
        {"type an instruction", [] { Press(Qt::Key_Return); Type("LIDP"); Press(Qt::Key_Return); }, 1},
        {"Down adds a line", [] { Press(Qt::Key_Down); }, 2},
        {"type on the new line", [] { Press(Qt::Key_Left); Type("RTN"); Press(Qt::Key_Return); }, 2},
        {"Enter on the last cell adds a line", [] { Press(Qt::Key_Return); Press(Qt::Key_Return); }, 3},
        {"Up drops the empty last line", [] { Press(Qt::Key_Up); }, 2},
        {"Shift+Insert opens a line", [] { Press(Qt::Key_Insert, Qt::ShiftModifier); }, 3},
        {"type into the opened line", [] { Press(Qt::Key_Right); Type("lia"); Press(Qt::Key_Return); }, 3},
        {"Relocate", [this] { QTest::mouseClick(window->btnRelocate, Qt::LeftButton); }, 3},
        {"Store", [this] { QTest::mouseClick(window->btnStore, Qt::LeftButton); }, 3},
        {"Execute", [this] { QTest::mouseClick(window->btnExecute, Qt::LeftButton); }, 3},
        {"Ctrl+Y deletes a line", [this] { Worksheet().setFocus(); Worksheet().Data().SetCurrent(3, 1); Press(Qt::Key_Y, Qt::ControlModifier); }, 2},
        {"Shift+Delete deletes another", [] { Press(Qt::Key_Delete, Qt::ShiftModifier); }, 1},
        {"the only line is emptied", [] { Press(Qt::Key_Delete, Qt::ShiftModifier); }, 1},
        {"type again", [] { Press(Qt::Key_Right); Type("INCA"); Press(Qt::Key_Return); }, 1},
        {"New, its question answered with Discard", [this] {
             WhenModal([](QWidget* modal) {
                 auto* box = qobject_cast<QMessageBox*>(modal);
                 ASSERT_NE(box, nullptr);
                 QTest::mouseClick(box->button(QMessageBox::Discard), Qt::LeftButton);
             });
             QTest::mouseClick(window->btnNew, Qt::LeftButton);
         }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(trainer->Worksheet.LineCount(), step.lines);
        ASSERT_NO_FATAL_FAILURE(ExpectGridShowsTheLines());
    }
    EXPECT_EQ(trainer->Worksheet.RowOpcode(0), kNoOpcode);
}

TEST_F(MainWindow, TypicalUseFromStartToFirstExecute)
{
    Start();
    Press(Qt::Key_Return);  // Label -> OP code
    Type("lia");
    Press(Qt::Key_Return);  // commits, on to Operand
    EXPECT_EQ(Cell(Worksheet(), 4, 1), "LIA");
    Type("5A");
    Press(Qt::Key_Return);  // Operand -> Description
    Press(Qt::Key_Return);  // Description -> Label of a new line
    Press(Qt::Key_Return);  // Label -> OP code
    Type("RTN");
    Press(Qt::Key_Return);

    EXPECT_EQ(Cell(Worksheet(), 2, 1), "02 5A");
    EXPECT_EQ(Cell(Worksheet(), 1, 1), "C100");
    EXPECT_EQ(Cell(Worksheet(), 2, 2), "37");
    EXPECT_EQ(Cell(Worksheet(), 1, 2), "C102");

    QTest::mouseClick(window->btnStore, Qt::LeftButton);
    EXPECT_EQ(Machine->Mem[0xC100], 0x02);
    EXPECT_EQ(Machine->Mem[0xC101], 0x5A);
    EXPECT_EQ(Machine->Mem[0xC102], 0x37);
    EXPECT_EQ(Machine->PC, 0xC100);
    EXPECT_EQ(Cell(Worksheet(), 0, 1), "\u23F5");

    QTest::mouseClick(window->btnExecute, Qt::LeftButton);
    EXPECT_EQ(window->edA->text(), "5A");
    EXPECT_EQ(window->edPC->text(), "C102");
    EXPECT_EQ(Cell(Worksheet(), 0, 1), "");
    EXPECT_EQ(Cell(Worksheet(), 0, 2), "\u23F5");
}

TEST_F(MainWindow, InvalidLineStopsStoreWithTheMessage)
{
    Start();
    Press(Qt::Key_Return);
    Type("XYZ");
    Press(Qt::Key_Return);
    EXPECT_EQ(Cell(Worksheet(), 2, 1), "??");
    QString text;
    AcceptMessageBox(&text);
    QTest::mouseClick(window->btnStore, Qt::LeftButton);
    EXPECT_EQ(text, "Invalid Machine-code exists.");
    EXPECT_EQ(Worksheet().Data().Col(), 4);
    EXPECT_EQ(Worksheet().Data().Row(), 1);
    EXPECT_EQ(Machine->PC, 0xC100);
}

// Store refused by its key: the message, then the first line that does not assemble selected with
// its reason in the status bar; F8, Shift+F8 and the Edit menu walk round those lines.
TEST_F(MainWindow, RefusedStoreShowsWhereAndWhyAndF8WalksTheBadLines)
{
    Start();
    TypeLine("", "LIA", "05");
    TypeLine("", "XYZ", "");
    TypeLine("", "RTN", "");
    TypeLine("", "JRP", "nowhere");
    ASSERT_EQ(Cell(Worksheet(), colMCode, 2), "??");
    ASSERT_EQ(Cell(Worksheet(), colMCode, 4), "2C ??");
    // The reason shown is the one the M code cell's tooltip gives.
    const auto reason = [this](int row) {
        const QString tip = MCodeToolTip(row);
        return QStringLiteral("Line %1 does not assemble").arg(row) + (tip.isEmpty() ? QString() : ": " + tip);
    };
    const QString line2 = reason(2), line4 = reason(4);
    EXPECT_EQ(line4, "Line 4 does not assemble: unknown label: nowhere");

    Worksheet().setFocus();
    QString text;
    AcceptMessageBox(&text);
    Press(Qt::Key_F7);
    EXPECT_EQ(text, "Invalid Machine-code exists.");
    EXPECT_TRUE(WorksheetHasFocus());
    Activate();
    EXPECT_EQ(Worksheet().Data().Col(), colOpCode);
    EXPECT_EQ(Worksheet().Data().Row(), 2);
    EXPECT_EQ(window->lblRunStatus->text(), line2);
    EXPECT_EQ(Machine->Mem[0xC100], 0);  // nothing stored

    const struct {
        const char* name;
        std::function<void()> go;
        int row;
        QString status;
    } steps[] = {
        {"F8", [] { Press(Qt::Key_F8); }, 4, line4},
        {"F8 past the last", [] { Press(Qt::Key_F8); }, 2, line2},
        {"Shift+F8 before the first", [] { Press(Qt::Key_F8, Qt::ShiftModifier); }, 4, line4},
        {"Edit menu, previous", [this] { ClickMenu(window->mnEdit, window->acPreviousInvalidLine); }, 2, line2},
        {"Edit menu, next", [this] { ClickMenu(window->mnEdit, window->acNextInvalidLine); }, 4, line4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.go();
        EXPECT_EQ(Worksheet().Data().Row(), step.row);
        EXPECT_EQ(Worksheet().Data().Col(), colOpCode);
        EXPECT_EQ(window->lblRunStatus->text(), step.status);
    }

    // Mended lines: F8 finds nothing, and F7 stores a line whose OP code is still being typed.
    Worksheet().setFocus();
    EnterCell(Worksheet(), colOperand, 4, "01");
    EnterCell(Worksheet(), colOpCode, 2, "NOPW");
    Worksheet().Data().SetCurrent(colOpCode, 5);
    Type("RTN");
    Press(Qt::Key_F8);
    EXPECT_EQ(window->lblRunStatus->text(), "Every line assembles");
    EXPECT_EQ(Worksheet().Data().Row(), 5);
    Press(Qt::Key_F7);
    const std::uint8_t stored[] = {0x02, 0x05, 0x4D, 0x37, 0x2C, 0x01, 0x37};
    for (std::size_t i = 0; i < std::size(stored); ++i) EXPECT_EQ(Machine->Mem[0xC100 + i], stored[i]) << i;
    EXPECT_EQ(Machine->PC, 0xC100);
}

// Store and Initialize have keys and menu items in the Program menu.
TEST_F(MainWindow, ProgramMenuStoresAndInitializes)
{
    Start();
    TypeLine("", "LIA", "05");
    TypeLine("", "RTN", "");
    ClickMenu(window->mnProgram, window->acStore);
    EXPECT_EQ(Machine->Mem[0xC100], 0x02);
    EXPECT_EQ(window->edPC->text(), "C100");
    Worksheet().setFocus();
    Press(Qt::Key_F11);  // one step
    EXPECT_EQ(window->edA->text(), "05");

    Press(Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->edPC->text(), "0000");
    EXPECT_EQ(window->edA->text(), "00");
    Machine->IRAM[2] = 0x33;
    ClickMenu(window->mnProgram, window->acInitialize);
    EXPECT_EQ(Machine->IRAM[2], 0);
    Press(Qt::Key_F7);
    EXPECT_EQ(window->edPC->text(), "C100");
    EXPECT_EQ(window->acStore->shortcut().toString(), "F7");
    EXPECT_EQ(window->acInitialize->shortcut().toString(), "Ctrl+Shift+F5");
}

// Tab and Shift+Tab leave a machine view's cell while it is being edited, and the cell keeps what
// was typed; Enter keeps its own move.
TEST_F(MainWindow, TabLeavesAMachineViewCellBeingEdited)
{
    Start();
    const struct {
        const char* name;
        int tab;
        TAltComboGrid* grid;
        int col, row;
        bool forward;
        QWidget* next;
    } cases[] = {
        {"internal RAM, Tab", 0, window->cbgInternalRAM, 1, 3, true, window->btnInitialize},
        {"internal RAM, Shift+Tab", 0, window->cbgInternalRAM, 1, 3, false, window->edOC},
        {"memory, Tab", 1, window->cbgMemory, 1, 1, true, window->btnInitialize},
        {"memory, Shift+Tab", 1, window->cbgMemory, 1, 1, false, window->edAddress2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->pcMemory->setCurrentIndex(c.tab);
        if (c.tab == 1) EnterBox(window->edAddress2, "C000");
        c.grid->setFocus();
        ASSERT_EVENTUALLY(c.grid->isAncestorOf(Focused()));
        c.grid->Data().SetCurrent(c.col, c.row);
        Type("4");
        Type("2");
        if (c.forward) Press(Qt::Key_Tab);
        else Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), c.next) << (Focused() ? Focused()->metaObject()->className() : "none");
        EXPECT_EQ(c.grid->Data().Cell(c.col, c.row), "42");
        EXPECT_EQ(c.tab == 0 ? Machine->IRAM[2] : Machine->Mem[0xC000], 0x42);
        Machine->IRAM[2] = 0;
        Machine->Mem[0xC000] = 0;
    }
}

TEST_F(MainWindow, MCodeToolTipGivesTheReasonALineDoesNotAssemble)
{
    Start();
    Press(Qt::Key_Return);
    Type("JRP");
    Press(Qt::Key_Return);
    Type("nowhere");
    Press(Qt::Key_Return);
    EXPECT_EQ(Cell(Worksheet(), 2, 1), "2C ??");
    const auto hover = [this](int col) {
        const QPoint pos = Worksheet().CellRect(col, 1).center();
        QHelpEvent e(QEvent::ToolTip, pos, Worksheet().viewport()->mapToGlobal(pos));
        QApplication::sendEvent(Worksheet().viewport(), &e);
    };
    hover(2);
    ASSERT_EVENTUALLY(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "unknown label: nowhere");
    hover(4);  // the OP code cell has no tooltip
    ASSERT_EVENTUALLY(!QToolTip::isVisible());
}

TEST_F(MainWindow, WritesAFreshSettingsFileByteForByte)
{
    Start();
    EXPECT_EQ(ReadFile(settings),
              "[ROM]\r\nFileName=pc1245mem.bin\r\n\r\n"
              "[RAM]\r\nRamStart=0xC000\r\nRamEnd=0xC7FF\r\nVramStart=0xF800\r\nVramEnd=0xF8BF\r\n\r\n"
              "[Export]\r\nident=38\r\npc=1245\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\ntype=bin\r\n"
              "typew=img\r\n\r\n");
}

TEST_F(MainWindow, ReadsOddSettingsAndWritesThemBack)
{
    WriteFile(settings,
              "; a comment\r\n[rom]\r\nfilename = rom.bin\r\n[Mine]\r\nkeep=this\r\n"
              "[RAM]\r\nramstart=49152\r\nRamEnd=D000\r\nVRAMSTART=$F000\r\n"
              "[Export]\r\nIdent=0x26\r\npc=\r\npcid=\r\nextra=1\r\n");
    WriteFile(dir / "rom.bin", std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8));
    TMessageBoxes boxes;
    Start();
    // The values that did not read are said in one message, each with its line.
    ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join('\n').toStdString();
    const QStringList said = boxes.Texts[0].split('\n');
    ASSERT_EQ(said.size(), 2) << boxes.Texts[0].toStdString();
    EXPECT_TRUE(said[0].endsWith("kelvane.env:8: [RAM] RamEnd: 'D000' does not read as a number; its default is used"))
        << said[0].toStdString();
    EXPECT_TRUE(said[1].contains("kelvane.env:13: [Export] pcid: ''")) << said[1].toStdString();
    EXPECT_EQ(Machine->RamStart, 0xC000);
    EXPECT_EQ(Machine->RamEnd, 0xC7FF);
    EXPECT_EQ(Machine->VramStart, 0xF000);
    EXPECT_EQ(Machine->Mem[0x0000], 0x11);
    EXPECT_EQ(Machine->Mem[0x0007], 0x88);
    EXPECT_EQ(Machine->Mem[0x0008], 0x00);
    EXPECT_EQ(Cell(*window->cbgMemory, 1, 1), "11");
    EXPECT_EQ(Cell(*window->cbgMemory, 9, 1), ":" + IntToHex((0x11 + 0x22 + 0x33 + 0x44 + 0x55 + 0x66 + 0x77 + 0x88) & 0xFF, 2));
    EXPECT_EQ(trainer->Worksheet.ExportRec.ident, 38);
    EXPECT_EQ(trainer->Worksheet.ExportRec.pc, "");
    EXPECT_EQ(trainer->Worksheet.ExportRec.pcid, 1245);
    EXPECT_EQ(ReadFile(settings),
              "; a comment\r\n"
              "[rom]\r\nfilename=rom.bin\r\n\r\n"
              "[Mine]\r\nkeep=this\r\n\r\n"
              "[RAM]\r\nramstart=0xC000\r\nRamEnd=0xC7FF\r\nVRAMSTART=0xF000\r\nVramEnd=0xF8BF\r\n\r\n"
              "[Export]\r\nIdent=38\r\npc=\r\npcid=1245\r\nextra=1\r\nbasefreq=4000\r\nrealfreq=4009\r\n"
              "type=bin\r\ntypew=img\r\n\r\n");
}

TEST_F(MainWindow, UnreadableSettingsFileGivesAMessageAndAWorkingWindow)
{
    fs::create_directories(settings);  // a folder where the file should be
    QString text;
    AcceptMessageBox(&text);
    Start();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(window->windowTitle(), "Kelvane ver 0.98");
    ExpectStartedWithTheDefaults();
    EXPECT_TRUE(fs::is_directory(settings));
    // The window still works: the location box commits on leaving.
    EnterBox(window->edAddress, "C200");
    EXPECT_EQ(window->LocateAddress(), 0xC200);
}

TEST_F(MainWindow, SettingsFileThatCannotBeWrittenGivesAMessageAndAWorkingWindow)
{
    settings = dir / "no such folder" / "kelvane.env";
    QString text;
    AcceptMessageBox(&text);
    Start();
    EXPECT_TRUE(text.contains("No such file or directory")) << text.toStdString();
    EXPECT_FALSE(fs::exists(settings.parent_path()));
    // Every start-up step was done all the same.
    ExpectStartedWithTheDefaults();
    QTest::mouseClick(window->btnExecute, Qt::LeftButton);
    EXPECT_EQ(window->edR->text(), "5B");
}

// A folder is no file: start-up goes on as without a ROM image and says nothing.
TEST_F(MainWindow, FolderUnderTheRomImagesNameIsNoRomImage)
{
    fs::create_directories(dir / "pc1245mem.bin");
    TMessageBoxes boxes;
    Start();
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join('\n').toStdString();
    EXPECT_EQ(window->LocateAddress(), 0xC100);
    EXPECT_EQ(window->edPC->text(), "0000");
    EXPECT_EQ(Worksheet().GetCellKind(4).Items.size(), 234u);
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_EQ(Machine->Mem[0], 0);
}

class MainWindowPermissions : public MainWindow {
protected:
    void SetUp() override
    {
        if (!HeldToFilePermissions()) GTEST_SKIP() << "this process passes every file permission";
        MainWindow::SetUp();
    }
    void TearDown() override
    {
        if (!dir.empty()) MainWindow::TearDown();
    }
};

TEST_F(MainWindowPermissions, UnwritableSettingsFileGivesAMessageAndKeepsTheOldFile)
{
    WriteFile(settings, "[RAM]\r\nRamStart=0xC000\r\n");
    fs::permissions(settings, fs::perms::owner_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    QString text;
    AcceptMessageBox(&text);
    Start();
    EXPECT_TRUE(text.contains("Permission denied")) << text.toStdString();
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(settings), "[RAM]\r\nRamStart=0xC000\r\n");
}

TEST_F(MainWindowPermissions, RomImageThatCannotBeReadGivesAMessageAndGoesOn)
{
    WriteFile(dir / "pc1245mem.bin", "\x11\x22");
    fs::permissions(dir / "pc1245mem.bin", fs::perms::none);
    QString text;
    AcceptMessageBox(&text);
    Start();
    EXPECT_TRUE(text.contains("Permission denied")) << text.toStdString();
    EXPECT_TRUE(fs::exists(settings));
    ExpectStartedWithTheDefaults();
    EXPECT_EQ(Machine->Mem[0], 0);
}

// An installed program: its folder takes no settings file. The window starts as with one, says so
// once, and opening files does not say it again.
TEST_F(MainWindowPermissions, ProgramFolderThatCannotBeWrittenSaysSoOnce)
{
    const fs::path program = dir / "program";
    fs::create_directory(program);
    settings = program / "kelvane.env";
    WriteFile(dir / "a.asm", "\tLIA\t5A\n");
    WriteFile(dir / "b.asm", "\tRTN\n");
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    TMessageBoxes boxes;
    Start();
    ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join('\n').toStdString();
    EXPECT_TRUE(boxes.Texts[0].contains("Permission denied")) << boxes.Texts[0].toStdString();
    ExpectStartedWithTheDefaults();
    EXPECT_TRUE(window->OpenFile(dir / "a.asm"));
    EXPECT_TRUE(window->OpenFile(dir / "b.asm"));
    QTest::qWait(50);
    EXPECT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join('\n').toStdString();
    // The recent files are kept for this session all the same.
    EXPECT_EQ(trainer->Files.Recent.size(), 2u);
    EXPECT_FALSE(fs::exists(settings));
}

// A pipe in place of the ROM image would hold the start until some writer came.
TEST_F(MainWindow, RomImageFromANamedPipeIsDoneWithout)
{
    ASSERT_EQ(::mkfifo((dir / "pc1245mem.bin").c_str(), 0600), 0);
    TMessageBoxes boxes;
    Start();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains("is a pipe")) << boxes.Texts[0].toStdString();
    ExpectStartedWithTheDefaults();
    EXPECT_EQ(Machine->Mem[0], 0);
}

// A settings file's values that do not read and a ROM name of any length: one message, short enough
// to lay out at once.
TEST_F(MainWindow, StartUpNoticesComeInOneShortMessage)
{
    WriteFile(settings, "[ROM]\nFileName=" + std::string(100000, 'r') + "\n[RAM]\nRamStart=0xD000 ; moved\n");
    TMessageBoxes boxes;
    Start();
    ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join('\n').toStdString();
    const QString& text = boxes.Texts[0];
    EXPECT_LT(text.size(), 2000);
    EXPECT_TRUE(text.contains("kelvane.env:4: [RAM] RamStart")) << text.toStdString();
    EXPECT_TRUE(text.contains("cannot be checked")) << text.toStdString();
    ExpectStartedWithTheDefaults();
}

// A recent file whose name is not valid UTF-8 opens by its own bytes.
TEST_F(MainWindow, RecentFileWhoseNameIsNotUtf8Opens)
{
    const std::string name = (dir / "caf\xE9.asm").string();
    WriteFile(name, "\tLIA\t5A\n");
    WriteFile(settings, "[Files]\r\nRecent1=" + name + "\r\n");
    Start();
    ASSERT_FALSE(window->mnRecent->actions().isEmpty());
    window->mnRecent->actions().first()->trigger();
    ASSERT_TRUE(trainer->WorksheetFile().has_value());
    EXPECT_EQ(trainer->WorksheetFile()->string(), name);
    EXPECT_EQ(trainer->Worksheet.Lines[0].OpCode, "LIA");
}

TEST_F(MainWindow, RegisterBoxesCommitOnEnter)
{
    Start();
    EnterBox(window->edC, "5");
    EXPECT_EQ(Machine->C, 1);
    EXPECT_EQ(window->edC->text(), "1");
    EnterBox(window->edC, "0");
    EXPECT_EQ(Machine->C, 0);

    EnterBox(window->edX, "1234");
    EXPECT_EQ(Machine->IRAM[4], 0x34);
    EXPECT_EQ(Machine->IRAM[5], 0x12);
    EXPECT_EQ(Cell(*window->cbgInternalRAM, 1, 5), "34");
    EXPECT_EQ(Cell(*window->cbgInternalRAM, 1, 6), "12");

    EnterBox(window->edA, "zz");
    EXPECT_EQ(Machine->IRAM[2], 0);
    EXPECT_EQ(window->edA->text(), "00");

    EnterBox(window->edAddress, "1g");
    EXPECT_EQ(window->LocateAddress(), 0);
    EXPECT_EQ(window->edAddress->text(), "0000");
    EnterBox(window->edAddress, "a");
    EXPECT_EQ(window->edAddress->text(), "000A");
    EXPECT_EQ(window->LocateAddress(), 0x000A);
}

TEST_F(MainWindow, ProgramCounterBoxMovesTheMarker)
{
    Start();
    Press(Qt::Key_Return);
    Type("LIDP");
    Press(Qt::Key_Return);
    Press(Qt::Key_Down);  // a second line
    Press(Qt::Key_Left);
    Type("NOPW");
    Press(Qt::Key_Return);
    EXPECT_EQ(Cell(Worksheet(), 1, 2), "C103");
    EnterBox(window->edPC, "C103");
    EXPECT_EQ(Machine->PC, 0xC103);
    EXPECT_EQ(Cell(Worksheet(), 0, 2), "\u23F5");
    EXPECT_EQ(Cell(Worksheet(), 0, 1), "");
}

TEST_F(MainWindow, UpAndShiftTabInBoxesMoveFocus)
{
    Start();
    window->edDP->setFocus();
    ASSERT_EVENTUALLY(window->edDP->hasFocus());
    Press(Qt::Key_Up);
    EXPECT_TRUE(window->edPC->hasFocus());
    Press(Qt::Key_Backtab, Qt::ShiftModifier);  // Shift is not looked at
    EXPECT_TRUE(window->edDP->hasFocus());
}

// The control a focused widget belongs to: a grid's cell editor counts as its grid.
QWidget* ControlOf(QWidget* focused, std::initializer_list<QWidget*> grids)
{
    for (QWidget* grid : grids)
        if (focused && grid->isAncestorOf(focused)) return grid;
    return focused;
}

QString NameOf(QWidget* w)
{
    if (!w) return QStringLiteral("(none)");
    if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The whole cycle with either tab in front: Tab forward from every control, and backwards with
// Shift+Tab, or Up in an edit box, where Shift is not looked at.
TEST_F(MainWindow, FocusCyclesThroughEveryControlInBothDirections)
{
    Start();
    TfrmMain& w = *window;
    const auto grids = {static_cast<QWidget*>(w.cbgAssembler), static_cast<QWidget*>(w.cbgInternalRAM),
                        static_cast<QWidget*>(w.cbgMemory)};
    std::vector<QWidget*> registerTab{w.edAddress, w.btnRelocate, w.cbgAssembler};
    registerTab.insert(registerTab.end(), w.RegisterBoxes.begin(), w.RegisterBoxes.end());
    registerTab.push_back(w.cbgInternalRAM);
    std::vector<QWidget*> memoryTab{w.edAddress, w.btnRelocate, w.cbgAssembler, w.edAddress2, w.cbgMemory};
    const std::vector<QWidget*> footer{w.btnInitialize, w.btnStore, w.btnExecute, w.btnRun, w.btnOver,
                                       w.btnOut,        w.btnBack,  w.btnNew,     w.btnExport, w.btnClose};
    for (auto* order : {&registerTab, &memoryTab}) order->insert(order->end(), footer.begin(), footer.end());

    const struct {
        int tab;
        const std::vector<QWidget*>& order;
    } cases[] = {{0, registerTab}, {1, memoryTab}};
    for (const auto& c : cases) {
        w.pcMemory->setCurrentIndex(c.tab);
        const std::size_t n = c.order.size();
        for (bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << "tab " << c.tab << (forward ? " forward" : " backward"));
            w.edAddress->setFocus();
            ASSERT_EVENTUALLY(w.edAddress->hasFocus());
            std::size_t at = 0;
            for (std::size_t step = 0; step < n; ++step) {
                const bool box = qobject_cast<QLineEdit*>(c.order[at]) != nullptr;
                if (forward) Press(Qt::Key_Tab);
                else if (box) Press(Qt::Key_Up);
                else Press(Qt::Key_Backtab, Qt::ShiftModifier);
                const std::size_t from = at;
                at = forward ? (at + 1) % n : (at + n - 1) % n;
                QWidget* now = ControlOf(Focused(), grids);
                ASSERT_EQ(now, c.order[at]) << "from " << NameOf(c.order[from]).toStdString() << " expected "
                                            << NameOf(c.order[at]).toStdString() << ", got "
                                            << NameOf(now).toStdString();
            }
        }
    }
}

// Enter and Down leave the location box for "Relocate" as Tab does, and Up for the last control.
TEST_F(MainWindow, LocationBoxHandsTheFocusOnInTabOrder)
{
    Start();
    const struct {
        const char* name;
        Qt::Key key;
        QWidget* next;
    } cases[] = {{"Tab", Qt::Key_Tab, window->btnRelocate},
                 {"Enter", Qt::Key_Return, window->btnRelocate},
                 {"keypad Enter", Qt::Key_Enter, window->btnRelocate},
                 {"Down", Qt::Key_Down, window->btnRelocate},
                 {"Up", Qt::Key_Up, window->btnClose}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->edAddress->setFocus();
        ASSERT_EVENTUALLY(window->edAddress->hasFocus());
        Press(c.key);
        EXPECT_EQ(Focused(), c.next) << NameOf(Focused()).toStdString();
    }
}

// Up trims the last line only when it is empty as the key arrives: text typed into it counts,
// even when committing that text then empties the line.
TEST_F(MainWindow, UpKeepsALastLineThatIsBeingTyped)
{
    struct Case {
        const char* name;
        QString operand;
        int rowsAfter;
    } cases[] = {{"typed operand", "79 BB", 3}, {"nothing typed", "", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Press(Qt::Key_Down);    // a second line
        Press(Qt::Key_Return);  // Label -> OP code
        Press(Qt::Key_Return);  // OP code -> Operand
        ASSERT_EQ(Worksheet().Data().Col(), 5);
        Type(c.operand);
        Press(Qt::Key_Up);
        EXPECT_EQ(Worksheet().Data().RowCount(), c.rowsAfter);
        EXPECT_EQ(Worksheet().Data().Row(), 1);
        EXPECT_EQ(Cell(Worksheet(), 5, 2), "");  // the operand of a line without instruction is dropped
    }
}

// BackSpace empties the operand cell as an edit, so leaving it commits the empty operand.
TEST_F(MainWindow, BackSpaceOnAWorksheetCellCommitsTheClearedText)
{
    Start();
    EnterCell(Worksheet(), 4, 1, "CALL");
    EXPECT_EQ(Cell(Worksheet(), 5, 1), "00 00");
    ASSERT_EQ(Worksheet().InplaceEditor(), nullptr);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Return);
    EXPECT_EQ(Cell(Worksheet(), 5, 1), "?? ??");
    EXPECT_EQ(Cell(Worksheet(), 2, 1), "78 ?? ??");
}

TEST_F(MainWindow, InternalRamCellCommitsAndMovesDown)
{
    Start();
    TAltComboGrid& grid = *window->cbgInternalRAM;
    grid.setFocus();
    EnterCell(grid, 1, 3, "7F");  // the row for cell 02
    EXPECT_EQ(Machine->IRAM[2], 0x7F);
    EXPECT_EQ(window->edA->text(), "7F");
    EXPECT_EQ(grid.Data().Row(), 4);
    Type("1FF");
    Press(Qt::Key_Return);
    EXPECT_EQ(Machine->IRAM[3], 0xFF);
    EXPECT_EQ(Cell(grid, 1, 4), "FF");
}

TEST_F(MainWindow, MemoryCellsWriteOnlyInsideTheWindows)
{
    Start();
    window->pcMemory->setCurrentIndex(1);
    EnterBox(window->edAddress2, "C003");
    EXPECT_EQ(window->edAddress2->text(), "C000");
    EXPECT_EQ(window->MemoryAddress(), 0xC000);
    TAltComboGrid& grid = *window->cbgMemory;
    EnterCell(grid, 1, 1, "5A");
    EXPECT_EQ(Machine->Mem[0xC000], 0x5A);
    EXPECT_EQ(Cell(grid, 9, 1), ":5A");
    EXPECT_EQ(grid.Data().Col(), 2);

    EnterBox(window->edAddress2, "0");
    EnterCell(grid, 1, 1, "5A");
    EXPECT_EQ(Machine->Mem[0x0000], 0x00);
    EXPECT_EQ(Cell(grid, 1, 1), "00");
}

// Only Enter belongs to the memory grid's key handler; Shift+Insert is the editor's paste.
TEST_F(MainWindow, PasteIntoAMemoryCellEditsItWithoutCommitting)
{
    Start();
    window->pcMemory->setCurrentIndex(1);
    EnterBox(window->edAddress2, "C000");
    TAltComboGrid& grid = *window->cbgMemory;
    ASSERT_EVENTUALLY(grid.hasFocus() || grid.isAncestorOf(Focused()));
    grid.Data().SetCurrent(1, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("A"));
    Type("5");
    Press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Machine->Mem[0xC000], 0x00);
    EXPECT_EQ(Cell(grid, 1, 1), "5A");
    Press(Qt::Key_Return);
    EXPECT_EQ(Machine->Mem[0xC000], 0x5A);
}

TEST_F(MainWindow, PageButtonsStopAtBothEnds)
{
    Start();
    window->pcMemory->setCurrentIndex(1);
    struct Case {
        QPushButton* button;
        std::uint16_t from, to;
    } cases[] = {
        {window->btnM128, 0x0000, 0x0000}, {window->btnM1k, 0x0000, 0x0000}, {window->btnM1k, 0x0200, 0x0000},
        {window->btnP128, 0xFF00, 0xFF80}, {window->btnP128, 0xFF80, 0xFF80}, {window->btnP1K, 0xFB80, 0xFF80},
        {window->btnP1K, 0xFC00, 0xFF80},  {window->btnP1K, 0xFB90, 0xFF80}, {window->btnP128, 0x0000, 0x0080},
    };
    for (const Case& c : cases) {
        window->SetMemoryAddress(c.from);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(window->MemoryAddress(), c.to) << c.button->text().toStdString() << " from " << c.from;
        EXPECT_EQ(window->edAddress2->text().toStdString(), IntToHex(c.to, 4));
        EXPECT_EQ(Cell(*window->cbgMemory, 0, 16), IntToHex(c.to + 0x78, 4));
    }
}

// A click on a page button leaves the cell or box being typed in, so what was typed counts first.
TEST_F(MainWindow, PageButtonClickCommitsWhatWasTyped)
{
    Start();
    window->pcMemory->setCurrentIndex(1);
    EnterBox(window->edAddress2, "C000");
    TAltComboGrid& grid = *window->cbgMemory;
    ASSERT_EVENTUALLY(grid.hasFocus() || grid.isAncestorOf(Focused()));
    grid.Data().SetCurrent(2, 1);
    Type("5A");
    QTest::mouseClick(window->btnP128, Qt::LeftButton);
    EXPECT_EQ(Machine->Mem[0xC001], 0x5A);
    EXPECT_EQ(window->MemoryAddress(), 0xC080);

    window->edAddress2->setFocus();
    ASSERT_EVENTUALLY(window->edAddress2->hasFocus());
    window->edAddress2->selectAll();
    Type("D000");
    QTest::mouseClick(window->btnM1k, Qt::LeftButton);
    EXPECT_EQ(window->MemoryAddress(), 0xCC00);
    EXPECT_EQ(window->edAddress2->text(), "CC00");
}

TEST_F(MainWindow, SaveAndLoadThroughTheDialogs)
{
    Start();
    for (int i = 0; i < 0x800; ++i) Machine->Mem[0xC000 + i] = static_cast<std::uint8_t>(i * 7);

    // Save: the dialog proposes the RAM window and MemImage.bin; OK writes it.
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmSave*>(modal);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    window->acSaveMemory->trigger();
    const std::string saved = ReadFile(dir / "MemImage.bin");
    ASSERT_EQ(saved.size(), 0x800u);
    EXPECT_EQ(static_cast<std::uint8_t>(saved[5]), 35);

    // Load 4 bytes at 0000, outside the windows.
    WriteFile(dir / "four.bin", "\x01\x02\x03\x04");
    WhenModal([this](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmLoad*>(modal);
        ASSERT_NE(dialog, nullptr);
        QLineEdit* address = dialog->edAddress;
        QLineEdit* name = dialog->edFilename;
        address->setFocus();
        address->selectAll();
        QTest::keyClicks(address, "0000");
        QTest::keyClick(address, Qt::Key_Tab);
        QTest::keyClicks(name, QString::fromStdString((dir / "four.bin").string()));
        ASSERT_EVENTUALLY(dialog->btnOK->isEnabled());
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    window->acLoadMemory->trigger();
    EXPECT_EQ(Machine->Mem[0x0000], 0x01);
    EXPECT_EQ(Machine->Mem[0x0003], 0x04);
    EXPECT_EQ(Machine->Mem[0x0004], 0x00);
    EXPECT_EQ(Cell(*window->cbgMemory, 4, 1), "04");
}

TEST_F(MainWindow, SavingIntoAMissingFolderShowsTheSystemMessage)
{
    Start();
    QString text;
    WhenModal([this, &text](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmSave*>(modal);
        ASSERT_NE(dialog, nullptr);
        QLineEdit* name = dialog->edFilename;
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString((dir / "missing" / "x.bin").string()));
        AcceptMessageBox(&text);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    window->acSaveMemory->trigger();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
