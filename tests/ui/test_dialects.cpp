// Community sources in the window: a pasm program with its library and a YASM toolkit chosen by file
// type in File › Open, stored and run under F5; Save that asks for a new name; the file watcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "frmuMain.h"
#include "uFileIO.h"
#include "WidgetTest.h"

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Runs act on the next file dialog once it is up.
void WhenFileDialog(std::function<void(QFileDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog)) ADD_FAILURE() << "file dialog never became active";
        act(dialog);
    });
    timer->start();
}

// In the next Open dialog: the file type that is offered first, then downs presses of the Down key in
// the file type box, and the file's name typed and entered.
void OpenWithType(const fs::path& file, int downs, QString* offered)
{
    WhenFileDialog([=](QFileDialog* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        *offered = types->currentText();
        types->setFocus();
        for (int k = 0; k < downs; ++k) QTest::keyClick(types, Qt::Key_Down);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, Q(file));
        QTest::keyClick(name, Qt::Key_Return);
    });
}

class DialectWindow : public TWindowTest {
protected:
    void Activate()
    {
        if (QApplication::activeWindow() == window.get()) return;
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->cbgAssembler->setFocus();
    }
    void StoreAndRun()
    {
        Activate();
        QTest::mouseClick(window->btnStore, Qt::LeftButton);
        Activate();
        Press(Qt::Key_F5);
        ASSERT_EVENTUALLY(!window->Running());
    }
    std::uint8_t A() const { return Machine->IRAM[IramCell::A]; }
};

TEST_F(DialectWindow, PasmAndYasmSourcesOpenAndRunUnderF5)
{
    WriteFileWhole(dir / "main.asm",
                   "; pasm file\n.ORG 0xC100\n.EQU count 5\nSTART: LIA 0\n  LIB count\nLOOP1: ADD A, 3\n  DEC B\n"
                   "  JRNZM LOOP1\n  CALL SUB\n  RTN\n.include lib/sub.lib\n");
    fs::create_directories(dir / "lib");
    WriteFileWhole(dir / "lib" / "sub.lib", "SUB: INC A\n  RTN\n");
    WriteFileWhole(dir / "tools.asm", "        ORG  $C100\nREG_A   EQU  $02\nSTART:  LIA  $0A\n        LP   REG_A\n"
                                      "        ADIM 5\n        RTN\n");
    ASSERT_NO_FATAL_FAILURE(Start());

    QString offered;
    OpenWithType(dir / "main.asm", 1, &offered);
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EVENTUALLY(window->windowTitle().startsWith(QStringLiteral("main.asm - ")));
    EXPECT_EQ(offered, QStringLiteral("Kelvane worksheet (*.asm)"));
    EXPECT_EQ(trainer->WorksheetSyntax(), TSourceSyntax::Pasm);
    StoreAndRun();
    EXPECT_EQ(A(), 0x10);
    EXPECT_TRUE(window->lblRunStatus->text().startsWith(QStringLiteral("Returned"))) << window->lblRunStatus->text().toStdString();

    // The dialog offers pasm first now; one more Down is YASM.
    Activate();
    OpenWithType(dir / "tools.asm", 1, &offered);
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EVENTUALLY(window->windowTitle().startsWith(QStringLiteral("tools.asm - ")));
    EXPECT_TRUE(offered.startsWith(QStringLiteral("pasm source")));
    EXPECT_EQ(trainer->WorksheetSyntax(), TSourceSyntax::Yasm);
    StoreAndRun();
    EXPECT_EQ(A(), 0x0F);
}

TEST_F(DialectWindow, SaveAsksForANewNameAndTheWatcherReloads)
{
    const std::string yasm = "        ORG  $C100\n        LIA  $0A\n        RTN\n";
    WriteFileWhole(dir / "tools.asm", yasm);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(window->OpenFile(dir / "tools.asm", TSourceSyntax::Yasm));

    // Ctrl+S on a YASM worksheet asks for a name beside it and never writes over the source.
    QString proposed;
    WhenFileDialog([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
    });
    Activate();
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EVENTUALLY(fs::exists(dir / "tools-kelvane.asm"));
    EXPECT_EQ(proposed, QStringLiteral("tools-kelvane.asm"));
    EXPECT_EQ(ReadFileBounded(dir / "tools.asm", 1000), yasm);
    EXPECT_EQ(trainer->WorksheetSyntax(), TSourceSyntax::Kelvane);

    // Opened again as YASM, without edits: a change on disk is read by itself.
    ASSERT_TRUE(window->OpenFile(dir / "tools.asm", TSourceSyntax::Yasm));
    WriteFileWhole(dir / "tools.asm", "        ORG  $C100\n        LIA  $0B\n        RTN\n");
    ASSERT_EVENTUALLY_EQ(QString::fromStdString(trainer->Worksheet.Lines[1].Operand), QStringLiteral("0B"));
}

}  // namespace
