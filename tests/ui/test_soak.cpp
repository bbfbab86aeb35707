// Tens of thousands of random user events against the real window, with the invariants checked
// throughout: the views show the machine after every refresh, and every assembled worksheet line's
// M code and RowOpcode agree with its OP code and Operand cells (a label operand's line or a listing's
// spelling: with the opcode byte and the instruction's length).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "AltCmbGrid.h"
#include "frmuMain.h"
#include "WidgetTest.h"
#include "uRegisters.h"
#include "uSC61860Const.h"

namespace fs = std::filesystem;

namespace {

int EventCount()
{
    const char* text = std::getenv("KELVANE_SOAK_EVENTS");
    return text ? std::atoi(text) : 30000;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kelvane_soak_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        oldCwd = fs::current_path();
        fs::current_path(dir);
        // Runs of random programs end soon, so that events keep coming between their slices.
        WriteFile(dir / "kelvane.env", "[Debug]\r\nInstructionBudget=20000\r\n");
        trainer = std::make_unique<TTrainer>(*Machine, dir / "kelvane.env");
        window = std::make_unique<TfrmMain>(*trainer);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Store with an invalid line shows a message box, and Export its file dialog (a Space on the
        // focused button presses it); the soak answers the box and cancels the dialog.
        closer.setInterval(1);
        QObject::connect(&closer, &QTimer::timeout, [] {
            // Shift+F10 opens a grid's context menu, which the soak closes again.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                // The question about changed work: the soak lets New and Close go on.
                if (box && box->button(QMessageBox::Discard)) box->button(QMessageBox::Discard)->click();
                else if (box) dialog->accept();
                else dialog->reject();
            }
        });
        closer.start();
    }

    void TearDown() override
    {
        closer.stop();
        window.reset();
        trainer.reset();
        fs::current_path(oldCwd);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // How much the soak reached, so that a run that silently stopped exercising things fails.
    int assembledLinesChecked = 0;
    int viewChecks = 0;

    // The grid shows exactly the trainer's lines, whatever the keys did to its rows.
    void CheckGridShowsTheLines()
    {
        const TGridData& g = window->cbgAssembler->Data();
        const std::vector<TWorksheetLine>& lines = trainer->Worksheet.Lines;
        ASSERT_EQ(g.RowCount(), 1 + static_cast<int>(lines.size()));
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            for (int col = 0; col < kWorksheetColCount; ++col)
                ASSERT_EQ(g.Cell(col, i + 1), lines[i].Text(col)) << "line " << i << " column " << col;
            ASSERT_EQ(g.RowObjects(i + 1), lines[i].RowOpcode) << "line " << i;
        }
    }

    void CheckWorksheet()
    {
        ASSERT_NO_FATAL_FAILURE(CheckGridShowsTheLines());
        // An open editor holds text that is not committed yet.
        if (window->cbgAssembler->InplaceEditor()) return;
        const TGridData& g = window->cbgAssembler->Data();
        for (int row = 1; row < g.RowCount(); ++row) {
            const std::string& mcode = g.Cell(colMCode, row);
            if (mcode.empty() || mcode.find("??") != std::string::npos) continue;
            const std::int64_t opcode = g.RowObjects(row);
            ASSERT_GE(opcode, 0) << "row " << row;
            ASSERT_LT(opcode, 260) << "row " << row;
            const std::string& operand = g.Cell(colOperand, row);
            // A label operand, or a listing's spelling of the OP code: the opcode byte and the instruction's length.
            if (trainer->Worksheet.Lines[row - 1].LabelOperand || FindOpcode(g.Cell(colOpCode, row)) != opcode) {
                const std::size_t length = (opcode < 256 ? 1 : 0) + OpcodeTable[opcode].OperandBytes;
                if (opcode != 0x69) {
                    ASSERT_EQ(mcode.size(), 3 * length - 1) << "row " << row;
                }
                if (opcode < 256) {
                    ASSERT_EQ(mcode.substr(0, 2), IntToHex(static_cast<std::uint32_t>(opcode), 2)) << "row " << row;
                }
                ++assembledLinesChecked;
                continue;
            }
            std::string expected = opcode < 256 ? IntToHex(static_cast<std::uint32_t>(opcode), 2) : "";
            if (!operand.empty()) expected += (expected.empty() ? "" : " ") + operand;
            ASSERT_EQ(mcode, expected) << "row " << row;
            ASSERT_EQ(std::string(OpcodeTable[opcode].Mnemonic), g.Cell(colOpCode, row)) << "row " << row;
            ++assembledLinesChecked;
        }
    }

    void CheckViews()
    {
        ++viewChecks;
        const TSC61860& m = *Machine;
        for (std::size_t i = 0; i < RegisterFields.size(); ++i)
            ASSERT_EQ(window->RegisterBoxes[i]->text().toStdString(),
                      IntToHex(RegisterFields[i].Read(m), RegisterFields[i].Digits))
                << RegisterFields[i].Name;
        const TGridData& iram = window->cbgInternalRAM->Data();
        for (int cell = 0; cell < 0x60; ++cell) ASSERT_EQ(iram.Cell(1, cell + 1), IntToHex(m.IRAM[cell], 2));
        const TGridData& mem = window->cbgMemory->Data();
        for (int row = 1; row <= 16; ++row)
            for (int col = 1; col <= 8; ++col)
                ASSERT_EQ(mem.Cell(col, row),
                          IntToHex(m.Mem[static_cast<std::uint16_t>(window->MemoryAddress() + 8 * (row - 1) + col - 1)], 2));
    }

    fs::path dir, oldCwd;
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    std::unique_ptr<TTrainer> trainer;
    std::unique_ptr<TfrmMain> window;
    QTimer closer;
};

TEST_F(Soak, RandomUserEventsKeepTheInvariants)
{
    std::mt19937 rng(20261215);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* kWords[] = {"LIA", "RTN", "LIDP", "CASE1", "CASE2", ".DB", ".DB8", "CALL", "JRM",
                                   "LOOP", "7A", "69", "16", "100", "zz", "5A", "12 34", "1", "",
                                   "FF", "C100", "0", "lp+3f", "CAL+1F", "INCA", "@@@@", "?? 1"};
    const std::vector<QPushButton*> buttons{window->btnStore, window->btnExecute, window->btnNew,
                                            window->btnInitialize, window->btnRelocate, window->btnRun,
                                            window->btnOver,  window->btnOut,     window->btnBack};
    const std::vector<QPushButton*> pageButtons{window->btnM1k, window->btnM128, window->btnP128, window->btnP1K};
    std::vector<QWidget*> targets{window->edAddress, window->cbgAssembler, window->cbgInternalRAM,
                                  window->cbgMemory, window->edAddress2};
    targets.insert(targets.end(), window->RegisterBoxes.begin(), window->RegisterBoxes.end());
    const Qt::Key kKeys[] = {Qt::Key_Return, Qt::Key_Up,    Qt::Key_Down,   Qt::Key_Left,     Qt::Key_Right,
                             Qt::Key_Tab,    Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape,
                             Qt::Key_F2,     Qt::Key_Y,      Qt::Key_Home,   Qt::Key_End,      Qt::Key_PageDown,
                             Qt::Key_F5,     Qt::Key_F9,     Qt::Key_F10,    Qt::Key_F11};
    const Qt::KeyboardModifiers kMods[] = {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                           Qt::ControlModifier, Qt::AltModifier,
                                           Qt::ControlModifier | Qt::ShiftModifier};

    // Clicks a random visible cell of a grid, as a user picks the cell to type into.
    auto clickCell = [&](TAltComboGrid* grid, int firstCol, int cols) {
        const int rows = grid->Data().RowCount() - 1;
        const QRect r = grid->CellRect(firstCol + pick(cols), 1 + pick(std::min(rows, 12)));
        if (!r.isEmpty()) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    };
    auto focused = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : window.get(); };
    // Each character goes to whatever has the focus at that moment, as a keyboard's would.
    auto type = [&](const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClicks(focused(), QString(QLatin1Char(*c)));
    };
    auto inside = [&](QWidget* w) { QWidget* f = QApplication::focusWidget(); return f && (f == w || w->isAncestorOf(f)); };

    const int events = EventCount();
    for (int i = 0; i < events; ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        bool refreshed = false;
        const int area = pick(20);
        if (area < 12) {  // the worksheet
            if (!inside(window->cbgAssembler) || pick(8) == 0) clickCell(window->cbgAssembler, 3, 4);
            if (pick(2) == 0) {
                type(kWords[pick(std::size(kWords))]);
                QTest::keyClick(focused(), Qt::Key_Return);
            } else if (pick(3) == 0) {
                QTest::keyClick(focused(), kKeys[pick(std::size(kKeys))], kMods[pick(std::size(kMods))]);
            } else if (pick(6) == 0) {
                TAltComboGrid* sheet = window->cbgAssembler;
                const QRect r = sheet->CellRect(pick(7), 1 + pick(std::max(1, sheet->Data().RowCount() - 1)));
                if (!r.isEmpty()) QTest::mouseDClick(sheet->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                QTest::keyClick(focused(), Qt::Key_Return);
            }
        } else if (area < 14) {  // internal RAM or memory grid
            if (window->pcMemory->currentIndex() == 0) clickCell(window->cbgInternalRAM, 1, 1);
            else clickCell(window->cbgMemory, 1, 9);
            type(kWords[pick(std::size(kWords))]);
            QTest::keyClick(focused(), pick(4) ? Qt::Key_Return : kKeys[pick(std::size(kKeys))]);
        } else if (area < 16) {  // a box, typed into and left
            QWidget* target = targets[pick(static_cast<int>(targets.size()))];
            if (target->isVisible()) {
                QTest::mouseClick(target, Qt::LeftButton);
                type(kWords[pick(std::size(kWords))]);
                QTest::keyClick(focused(), kKeys[pick(std::size(kKeys))], kMods[pick(std::size(kMods))]);
            }
        } else if (area < 19) {  // the commands; New and Initialize less often, or the sheet never grows
            QPushButton* button = buttons[pick(static_cast<int>(buttons.size()))];
            if ((button == window->btnNew || button == window->btnInitialize) && pick(8)) button = window->btnExecute;
            QTest::mouseClick(button, Qt::LeftButton);
            refreshed = button != window->btnNew && button != window->btnRelocate && button->isEnabled();
        } else if (window->pcMemory->currentIndex() == 1 && pick(3)) {
            QTest::mouseClick(pageButtons[pick(4)], Qt::LeftButton);
        } else {
            window->pcMemory->setCurrentIndex(pick(2));
        }
        ASSERT_NO_FATAL_FAILURE(CheckWorksheet());
        if (refreshed && !QApplication::activeModalWidget() && !window->Running()) {
            ASSERT_NO_FATAL_FAILURE(CheckViews());
        }
        // "Close" can be pressed from the keyboard too; the user opens the window again. A closed
        // dialog may leave no window active; the user clicks back into the window.
        if (!window->isVisible()) window->show();
        if (QApplication::activeWindow() != window.get()) {
            QApplication::setActiveWindow(window.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        // Keep runaway programs from filling the worksheet with lines forever.
        if (window->cbgAssembler->Data().RowCount() > 400) QTest::mouseClick(window->btnNew, Qt::LeftButton);
    }
    EXPECT_GT(assembledLinesChecked, events / 10);
    EXPECT_GT(viewChecks, events / 100);
    std::printf("%d events, %d assembled lines checked, %d view checks\n", events, assembledLinesChecked, viewChecks);
}

}  // namespace
