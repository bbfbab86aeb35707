// The Machine menu, the LCD panel and the model in the status bar, driven as a user would.
#include "WidgetTest.h"

#include "LcdPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>

namespace {

// "HI" into the first two characters of the PC-1403's display RAM (3000), copied by a loop from the
// glyphs after the code (X one before them, Y one before 3000), then the display on through port C.
const char* const kHello1403 =
    ".ORG E100\n"
    "start:  LIP     04\n        LIA     20\n        EXAM\n"
    "        LIP     05\n        LIA     E1\n        EXAM\n"
    "        LIP     06\n        LIA     FF\n        EXAM\n"
    "        LIP     07\n        LIA     2F\n        EXAM\n"
    "        LII     0A\n"
    "loop:   IXL\n"
    "        IYS\n"
    "        DECI\n"
    "        JRNZM   loop\n"
    "        LIP     5F\n"
    "        ORIM    01\n"
    "        OUTC\n"
    "        RTN\n"
    "glyphs: .DB8    7F 08 08 08 7F 00 41 7F\n"
    "        .DB2    41 00\n";

std::string HiText()
{
    const char* const rows[7] = {"#...#.###.", "#...#..#..", "#...#..#..", "#####..#..", "#...#..#..", "#...#..#..", "#...#.###."};
    std::string text;
    for (const char* row : rows) text += row + std::string(110, '.') + "\n";
    return text + "symbols: -\n";
}

class MachineWindow : public TWindowTest {
protected:
    void ClickMenu(QMenu* menu, QAction* action)
    {
        QTest::mouseClick(window->mbMain, Qt::LeftButton, {}, window->mbMain->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    QAction* ModelAction(const char* name)
    {
        for (QAction* action : window->acModels)
            if (action->text() == QLatin1String(name)) return action;
        return nullptr;
    }
    QPoint DotCentre(int column, int row) const { return window->pnLcd->Geometry().DotRect(column, row).center().toPoint(); }
};

}  // namespace

// Choose the PC-1403, open a routine, Store at its RAM, run: the LCD shows what it drew; hovering and
// clicking a dot name and select its byte; Step Back shows the LCD as it was.
TEST_F(MachineWindow, ChosenModelRunsARoutineThatDrawsOnTheLcd)
{
    Start();
    ASSERT_EQ(window->lblMachine->text(), "PC-1245");
    QAction* pc1403 = ModelAction("PC-1403");
    ASSERT_NE(pc1403, nullptr);
    ClickMenu(window->mnMachine, pc1403);
    EXPECT_TRUE(pc1403->isChecked());
    EXPECT_EQ(Machine->RamStart, 0xE000);
    EXPECT_EQ(Machine->VramStart, 0x3000);
    EXPECT_EQ(window->edAddress->text(), "E100");
    EXPECT_EQ(window->lblMachine->text(), "PC-1403");
    EXPECT_NE(ReadFile(settings).find("[Machine]\r\nModel=PC-1403\r\n"), std::string::npos);
    EXPECT_TRUE(window->lblCycles->text().contains("768 kHz")) << window->lblCycles->text().toStdString();

    EXPECT_FALSE(window->pnLcd->isVisible());
    Press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(window->pnLcd->isVisible());
    EXPECT_TRUE(window->acShowLcd->isChecked());
    // Port C is 0 after Initialize: the PC-1403 shows BUSY alone.
    EXPECT_EQ(FormatLcdText(window->pnLcd->Picture()).substr(121 * 7), "symbols: BUSY\n");

    WriteFile(dir / "hi.asm", kHello1403);
    ASSERT_TRUE(window->OpenFile(dir / "hi.asm"));
    QTest::mouseClick(window->btnStore, Qt::LeftButton);
    EXPECT_EQ(Machine->Mem[0xE100], 0x12);  // LIP
    Press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Running(); }));
    EXPECT_EQ(FormatLcdText(window->pnLcd->Picture()), HiText());

    // Hover: the dot's address and bit; a click selects its byte in the memory page.
    QTest::mouseMove(window->pnLcd, DotCentre(0, 3));
    EXPECT_EQ(window->pnLcd->toolTip(), "3000 bit 3");
    const TLcdGeometry& lcd = window->pnLcd->Geometry();
    EXPECT_EQ(window->pnLcd->DotText(lcd.DotRect(4, 0).center()), "3004 bit 0");
    EXPECT_EQ(window->pnLcd->DotText(lcd.DotRect(5, 0).center() - QPointF(lcd.Pitch, 0)), "");  // the gap
    QTest::mouseClick(window->pnLcd, Qt::LeftButton, {}, DotCentre(6, 0));
    EXPECT_EQ(window->pcMemory->currentIndex(), 1);
    EXPECT_EQ(window->edAddress2->text(), "3000");
    EXPECT_EQ(window->cbgMemory->Data().Col(), 7);
    EXPECT_EQ(window->cbgMemory->Data().Row(), 1);

    // Back to before OUTC: the display is off again. The tool tip may have taken the window's focus.
    QToolTip::hideText();
    QApplication::setActiveWindow(window.get());
    window->cbgAssembler->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return Focused() != nullptr; }));
    for (int i = 0; i < 3 && (Machine->PortC & 1) != 0; ++i) Press(Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Machine->PortC & 1, 0);
    EXPECT_EQ(FormatLcdText(window->pnLcd->Picture()).find('#'), std::string::npos);
}

// The panel follows the machine while a run goes on. The loop takes five steps, so that the run's
// slices (multiples of 4096 steps) do not always end on the same count.
TEST_F(MachineWindow, LcdFollowsARun)
{
    WriteFile(settings, "[Machine]\r\nModel=PC-1250\r\n");
    Start();
    window->ShowLcd(true);
    WriteFile(dir / "count.asm", ".ORG C100\n"
                                 "        LIDP    F800\n"
                                 "again:  LDD\n"
                                 "        INCA\n"
                                 "        STD\n"
                                 "        NOPW\n"
                                 "        JRM     again\n");
    ASSERT_TRUE(window->OpenFile(dir / "count.asm"));
    QTest::mouseClick(window->btnStore, Qt::LeftButton);
    Press(Qt::Key_F5);
    ASSERT_TRUE(window->Running());
    EXPECT_TRUE(QTest::qWaitFor([&] { return FormatLcdText(window->pnLcd->Picture()).find('#') != std::string::npos; }))
        << FormatLcdText(window->pnLcd->Picture());
    EXPECT_TRUE(window->Running());
    Press(Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Running(); }));
    // After the stop the panel shows the byte as memory holds it.
    const std::uint8_t byte = Machine->Mem[0xF800];
    for (int row = 0; row < 7; ++row) EXPECT_EQ(window->pnLcd->Picture().Dot(0, row), ((byte >> row) & 1) != 0) << row;
}

// Windows in the settings file that differ from the model's stay in effect, and the window says so.
TEST_F(MachineWindow, TheStatusBarNamesWindowsFromTheSettingsFile)
{
    WriteFile(settings, "[Machine]\r\nModel=pc1350\r\n[RAM]\r\nRamStart=0x2000\r\n");
    Start();
    EXPECT_EQ(Machine->RamStart, 0x2000);
    EXPECT_EQ(window->lblMachine->text(), "PC-1350 (windows from the settings file)");
    EXPECT_TRUE(window->lblMachine->toolTip().contains("the settings file's windows are in effect"));
    EXPECT_EQ(window->edAddress->text(), "2100");

    WriteFile(settings, "[Machine]\r\nModel=PC-9000\r\n");
    QTest::mouseClick(window->btnInitialize, Qt::LeftButton);
    EXPECT_EQ(window->lblMachine->text(), "PC-1245 (unknown model in the settings file)");
    EXPECT_TRUE(ModelAction("PC-1245")->isChecked());
}
