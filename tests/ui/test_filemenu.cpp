// The File and Help menus driven as a user drives them: shortcuts, menu clicks, the question about
// changed work and the file dialogs, on the real window, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "AltCmbGrid.h"
#include "frmuLoad.h"
#include "frmuMain.h"
#include "WidgetTest.h"

namespace fs = std::filesystem;

// Titles and message texts in gtest's failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QString kCaption = QStringLiteral("Kelvane ver 0.98");

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Runs act on the next modal window of kind W that is not the question about changed work, once it
// is up; other modal windows are left to the others waiting for them.
template <typename W>
void WhenModal(std::function<void(W*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!modal || (box && box->button(QMessageBox::Discard))) return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(modal);
        if (!QTest::qWaitForWindowActive(modal)) ADD_FAILURE() << "modal window never became active";
        act(modal);
    });
    timer->start();
}

// Types file into the next file dialog's name box and presses Enter; folder gets the folder the dialog
// started in.
void ChooseFile(const fs::path& file, QString* folder = nullptr)
{
    WhenModal<QFileDialog>([file, folder](QFileDialog* dialog) {
        if (folder) *folder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, Q(file));
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// Closes the next message box with OK and keeps its text.
void AcceptMessage(QString* text)
{
    WhenModal<QMessageBox>([text](QMessageBox* box) {
        *text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// Answers every "Save changes" question with Answer by clicking that button, and counts them.
class TQuestions {
public:
    QMessageBox::StandardButton Answer = QMessageBox::Cancel;
    int Asked = 0;
    QString Text;

    TQuestions()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(QMessageBox::Discard) || !box->isVisible()) return;
            ++Asked;
            Text = box->text();
            QTest::mouseClick(box->button(Answer), Qt::LeftButton);
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
};

class FileMenu : public TWindowTest {
protected:

    // A desktop gives the window back its activation when a dialog closes; the offscreen platform
    // leaves that to the user's click.
    void Activate()
    {
        if (QApplication::activeWindow() == window.get()) return;
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Keys on the worksheet grid, which has the focus first.
    void InWorksheet(const std::function<void()>& keys)
    {
        Activate();
        Worksheet().setFocus();
        ASSERT_EVENTUALLY(Worksheet().hasFocus() || Worksheet().isAncestorOf(Focused()));
        keys();
    }

    // LIA 5A "load A" / RTN from line 1's Label cell, as in the typical use.
    void TypeProgram()
    {
        InWorksheet([] {
            Press(Qt::Key_Return);
            Type("lia");
            Press(Qt::Key_Return);
            Type("5A");
            Press(Qt::Key_Return);
            Type("load A");
            Press(Qt::Key_Return);
            Press(Qt::Key_Return);
            Type("RTN");
            Press(Qt::Key_Return);
        });
    }

    // A typed OP code on line 1, committed.
    void TypeOpCode(const QString& text)
    {
        InWorksheet([&] {
            Worksheet().Data().SetCurrent(colOpCode, 1);
            Type(text);
            Press(Qt::Key_Return);
        });
    }

    void EnterLocation(const QString& text)
    {
        Activate();
        window->edAddress->setFocus();
        ASSERT_EVENTUALLY(window->edAddress->hasFocus());
        window->edAddress->selectAll();
        Type(text);
        Press(Qt::Key_Return);
    }

    // Every cell of the worksheet grid below its captions.
    std::vector<std::string> Cells()
    {
        std::vector<std::string> cells;
        const TGridData& grid = Worksheet().Data();
        for (int row = 1; row < grid.RowCount(); ++row)
            for (int col = 0; col < kWorksheetColCount; ++col) cells.push_back(grid.Cell(col, row));
        return cells;
    }

    // The bytes of the memory page shown, as a text.
    std::string ReadMemory()
    {
        std::string bytes;
        for (int a = window->MemoryAddress(); a < window->MemoryAddress() + 0x80; ++a) bytes += char(Machine->Mem[a]);
        return bytes;
    }

    QStringList RecentFiles() const
    {
        QStringList texts;
        for (const QAction* action : window->mnRecent->actions()) texts << action->text();
        return texts;
    }

    void ClickMenu(QMenu* menu, QAction* action)
    {
        QTest::mouseClick(window->mbMain, Qt::LeftButton, {}, window->mbMain->actionGeometry(menu->menuAction()).center());
        ASSERT_EVENTUALLY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
};

TEST_F(FileMenu, MenusHoldTheCommandsWithTheirShortcuts)
{
    Start();
    struct Item { QString text, keys; };
    const Item file[] = {
        {"&New worksheet", "Ctrl+N"}, {"&Open...", "Ctrl+O"}, {"Open &Recent", ""}, {"Re&load", "Ctrl+R"}, {"", ""},
        {"&Save", "Ctrl+S"}, {"Save &As...", "Ctrl+Shift+S"}, {"", ""},
        {"&Import memory image as worksheet...", ""}, {"&Export...", ""}, {"", ""}, {"&Close", "Ctrl+Q"},
    };
    const QList<QAction*> actions = window->mnFile->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(file)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->text(), file[i].text);
        EXPECT_EQ(actions[i]->shortcut().toString(), file[i].keys);
    }
    EXPECT_FALSE(window->mnRecent->isEnabled());

    QString about;
    AcceptMessage(&about);
    ClickMenu(window->mnHelp, window->acAbout);
    EXPECT_TRUE(about.contains("ver 0.98")) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("Qt ") + QT_VERSION_STR)) << about.toStdString();
    EXPECT_TRUE(about.contains("Lesser General Public License")) << about.toStdString();
}

TEST_F(FileMenu, SaveNewAndOpenGiveBackTheSameCells)
{
    Start();
    EnterLocation("C180");
    TypeProgram();
    EXPECT_EQ(window->windowTitle(), "Untitled* - " + kCaption);
    const std::vector<std::string> typed = Cells();
    ASSERT_EQ(typed[colOpCode], "LIA");
    ASSERT_EQ(typed[colAddress], "C180");

    TQuestions questions;
    const fs::path file = dir / "prog.asm";
    ChooseFile(dir / "prog");  // the dialog adds .asm
    InWorksheet([] { Press(Qt::Key_S, Qt::ControlModifier); });
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(ReadFile(file).starts_with(".ORG C180\n")) << ReadFile(file);
    EXPECT_EQ(window->windowTitle(), "prog.asm - " + kCaption);

    InWorksheet([] { Press(Qt::Key_N, Qt::ControlModifier); });
    EXPECT_EQ(Worksheet().Data().RowCount(), 2);
    EXPECT_EQ(Worksheet().Data().Cell(colOpCode, 1), "");
    EXPECT_EQ(window->windowTitle(), kCaption);
    EnterLocation("C100");

    ChooseFile(file);
    InWorksheet([] { Press(Qt::Key_O, Qt::ControlModifier); });
    EXPECT_EQ(Cells(), typed);
    EXPECT_EQ(window->edAddress->text(), "C180");
    EXPECT_EQ(window->LocateAddress(), 0xC180);
    EXPECT_EQ(window->windowTitle(), "prog.asm - " + kCaption);
    EXPECT_EQ(questions.Asked, 0);  // nothing was changed when New and Open ran
}

// The "*" and the question come exactly while the worksheet differs from its file; Cancel keeps it all.
TEST_F(FileMenu, TitleAndQuestionFollowTheDifferenceFromTheFile)
{
    Start();
    TQuestions questions;
    const QString untitledChanged = "Untitled* - " + kCaption, saved = "prog.asm - " + kCaption,
                  savedChanged = "prog.asm* - " + kCaption;
    const auto ctrl = [this](Qt::Key key) { return [this, key] { InWorksheet([key] { Press(key, Qt::ControlModifier); }); }; };
    struct Step {
        const char* name;
        std::function<void()> act;
        QString title;
        int asked;         // questions so far
        QString opcode;    // line 1's OP code afterwards
    };
    const Step steps[] = {
        {"New on a new worksheet", ctrl(Qt::Key_N), kCaption, 0, ""},
        {"a line typed", [&] { TypeOpCode("INCA"); }, untitledChanged, 0, "INCA"},
        {"New, Cancel", [&] { questions.Answer = QMessageBox::Cancel; ctrl(Qt::Key_N)(); }, untitledChanged, 1, "INCA"},
        {"Close button, Cancel", [&] { QTest::mouseClick(window->btnClose, Qt::LeftButton); }, untitledChanged, 2, "INCA"},
        {"Ctrl+Q, Cancel", ctrl(Qt::Key_Q), untitledChanged, 3, "INCA"},
        {"Open, Cancel", ctrl(Qt::Key_O), untitledChanged, 4, "INCA"},
        {"New, Discard", [&] { questions.Answer = QMessageBox::Discard; ctrl(Qt::Key_N)(); }, kCaption, 5, ""},
        {"typed and saved", [&] { TypeOpCode("INCA"); ChooseFile(dir / "prog.asm"); ctrl(Qt::Key_S)(); }, saved, 5, "INCA"},
        {"another OP code", [&] { TypeOpCode("NOPW"); }, savedChanged, 5, "NOPW"},
        {"the saved one typed back", [&] { TypeOpCode("inca"); }, saved, 5, "INCA"},
        {"another location", [&] { EnterLocation("C200"); }, savedChanged, 5, "INCA"},
        {"the location back", [&] { EnterLocation("C100"); }, saved, 5, "INCA"},
        {"a line inserted", [&] { InWorksheet([] { Press(Qt::Key_Insert, Qt::ShiftModifier); }); }, savedChanged, 5, ""},
        {"and deleted", [&] { InWorksheet([] { Press(Qt::Key_Y, Qt::ControlModifier); }); }, saved, 5, "INCA"},
        {"Store, Execute, Relocate", [&] {
             for (QPushButton* b : {window->btnStore, window->btnExecute, window->btnRelocate}) QTest::mouseClick(b, Qt::LeftButton);
         }, saved, 5, "INCA"},
        {"New on a saved worksheet", ctrl(Qt::Key_N), kCaption, 5, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(window->windowTitle(), step.title);
        EXPECT_EQ(questions.Asked, step.asked);
        EXPECT_EQ(Worksheet().Data().Cell(colOpCode, 1), step.opcode.toStdString());
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(questions.Text, "Save changes to Untitled?");

    // Closing a changed window: Discard lets it close.
    TypeOpCode("INCA");
    questions.Answer = QMessageBox::Discard;
    QTest::mouseClick(window->btnClose, Qt::LeftButton);
    EXPECT_EQ(questions.Asked, 6);
    EXPECT_FALSE(window->isVisible());
}

// Save in the question saves first (naming the file of an untitled worksheet), then the command runs.
TEST_F(FileMenu, SaveInTheQuestionSavesBeforeTheCommand)
{
    WriteFile(dir / "other.asm", "\tRTN\n");
    Start();
    TypeProgram();
    TQuestions questions;
    questions.Answer = QMessageBox::Save;
    WhenModal<QFileDialog>([this](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        ChooseFile(dir / "other.asm");  // then the Open dialog
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->selectAll();
        QTest::keyClicks(name, Q(dir / "first.asm"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    InWorksheet([] { Press(Qt::Key_O, Qt::ControlModifier); });
    EXPECT_EQ(questions.Asked, 1);
    EXPECT_EQ(questions.Text, "Save changes to Untitled?");
    EXPECT_NE(ReadFile(dir / "first.asm").find("LIA"), std::string::npos);
    EXPECT_EQ(Worksheet().Data().Cell(colOpCode, 1), "RTN");
    EXPECT_EQ(window->windowTitle(), "other.asm - " + kCaption);

    // A worksheet with a file is saved under its name, without a dialog.
    TypeOpCode("INCA");
    InWorksheet([] { Press(Qt::Key_N, Qt::ControlModifier); });
    EXPECT_EQ(questions.Asked, 2);
    EXPECT_NE(ReadFile(dir / "other.asm").find("INCA"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "other.asm").find("RTN"), std::string::npos);
    EXPECT_EQ(window->windowTitle(), kCaption);
}

TEST_F(FileMenu, FilesThatCannotBeReadOrWrittenGiveAMessageAndLoseNothing)
{
    fs::create_directories(dir / "sub");
    WriteFile(dir / "bad.asm", "\tLIA\t5A\n\tRTN\t\"open\n");
    Start();
    TypeProgram();
    ChooseFile(dir / "sub" / "prog.asm");
    InWorksheet([] { Press(Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier); });
    ASSERT_EQ(window->windowTitle(), "prog.asm - " + kCaption);
    TypeOpCode("INCA");
    const std::vector<std::string> cells = Cells();

    // Save into a folder that has gone.
    fs::remove_all(dir / "sub");
    QString text;
    AcceptMessage(&text);
    InWorksheet([] { Press(Qt::Key_S, Qt::ControlModifier); });
    EXPECT_TRUE(text.contains("No such file or directory")) << text.toStdString();
    EXPECT_EQ(window->windowTitle(), "prog.asm* - " + kCaption);

    // A file with a line that cannot be read, after Discard.
    TQuestions questions;
    questions.Answer = QMessageBox::Discard;
    ChooseFile(dir / "bad.asm");
    AcceptMessage(&text);
    InWorksheet([] { Press(Qt::Key_O, Qt::ControlModifier); });
    EXPECT_EQ(text, Q(dir / "bad.asm") + ":2: unterminated quote");

    // A recent file that has gone.
    AcceptMessage(&text);
    ASSERT_EQ(window->mnRecent->actions().size(), 1);
    window->mnRecent->actions().first()->trigger();
    EXPECT_TRUE(text.contains("No such file or directory")) << text.toStdString();

    EXPECT_EQ(questions.Asked, 2);
    EXPECT_EQ(Cells(), cells);
    EXPECT_EQ(window->windowTitle(), "prog.asm* - " + kCaption);
}

TEST_F(FileMenu, RecentFilesAndTheLastFolderOutliveTheWindow)
{
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    Start();
    const std::string fresh = ReadFile(settings);
    for (const char* name : {"a/one.asm", "b/two.asm"}) {
        TypeOpCode("INCA");
        ChooseFile(dir / name);
        InWorksheet([] { Press(Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier); });
    }
    EXPECT_EQ(ReadFile(settings), fresh + "[Files]\r\nRecent1=" + (dir / "b/two.asm").string() + "\r\nLastFolder=" +
                                      (dir / "b").string() + "\r\nRecent2=" + (dir / "a/one.asm").string() +
                                      "\r\n\r\n");

    Start();  // a new window over the same settings file
    const QList<QAction*> recent = window->mnRecent->actions();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0]->text(), "&1 " + Q(dir / "b/two.asm"));
    EXPECT_EQ(recent[1]->text(), "&2 " + Q(dir / "a/one.asm"));
    recent[1]->trigger();
    EXPECT_EQ(window->windowTitle(), "one.asm - " + kCaption);
    EXPECT_EQ(Worksheet().Data().Cell(colOpCode, 1), "INCA");
    EXPECT_EQ(window->mnRecent->actions()[0]->text(), "&1 " + Q(dir / "a/one.asm"));

    QString folder;
    WhenModal<QFileDialog>([&folder](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    InWorksheet([] { Press(Qt::Key_O, Qt::ControlModifier); });
    EXPECT_EQ(folder, Q(dir / "a"));
    EXPECT_EQ(window->windowTitle(), "one.asm - " + kCaption);
}

// Presses Cancel in each progress dialog, while Cancel is set, at the first events after it shows;
// Labels gets the text of every progress dialog shown.
class TProgressCanceller : public QObject {
public:
    bool Cancel = true;
    QStringList Labels;

    TProgressCanceller() { QApplication::instance()->installEventFilter(this); }
    ~TProgressCanceller() override { QApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (!dialog || event->type() != QEvent::Show) return false;
        Labels << dialog->labelText();
        if (Cancel)
            QTimer::singleShot(0, dialog, [dialog] {
                auto* button = dialog->findChild<QPushButton*>();
                if (!button) ADD_FAILURE() << "the progress dialog has no Cancel button";
                else QTest::mouseClick(button, Qt::LeftButton);
            });
        return false;
    }
};

// Long Open, Import and Save show their progress; Cancel there leaves the worksheet, the title and
// the files as they were, with a word in the status bar and no message box.
TEST_F(FileMenu, CancelInTheProgressOfALongCommandChangesNothing)
{
    std::string text = ".ORG C000\n";
    for (int i = 0; i < 50000; ++i) text += "\tINCA\n\n";  // 100,000 lines, 50,000 bytes
    WriteFile(dir / "big.asm", text);
    WriteFile(dir / "big.bin", std::string(0x8000, '\x42'));  // 32,768 INCA lines
    Start();
    window->SetProgressDelay(0);
    TypeProgram();
    TQuestions questions;
    questions.Answer = QMessageBox::Discard;
    TProgressCanceller progress;
    // Any message box but the question would be a failure; it is closed so that the test goes on.
    TMessageBoxes errorBoxes(true);
    QStringList& errors = errorBoxes.Texts;

    const struct {
        const char* name;
        std::function<void()> command;
        QString label, status;
    } cancelled[] = {
        {"Open", [&] {
             ChooseFile(dir / "big.asm");
             InWorksheet([] { Press(Qt::Key_O, Qt::ControlModifier); });
         }, QStringLiteral("Opening big.asm\u2026"), "Open cancelled: nothing changed"},
        {"Import", [&] {
             WhenModal<TfrmLoad>([this](TfrmLoad* dialog) {
                 QTest::keyClick(dialog->edAddress, Qt::Key_Tab);
                 QTest::keyClicks(dialog->edFilename, Q(dir / "big.bin"));
                 ASSERT_EVENTUALLY(dialog->btnOK->isEnabled());
                 QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
             });
             ClickMenu(window->mnFile, window->acImport);
         }, QStringLiteral("Importing big.bin\u2026"), "Import cancelled: nothing changed"},
        {"Save As", [&] {
             ChooseFile(dir / "copy.asm");
             InWorksheet([] { Press(Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier); });
         }, QStringLiteral("Saving copy.asm\u2026"), "Save cancelled: nothing written"},
    };
    for (const auto& c : cancelled) {
        SCOPED_TRACE(c.name);
        if (c.name == std::string("Save As")) {
            // A worksheet long enough to show the progress of its save: big.asm, opened to the end.
            progress.Cancel = false;
            ChooseFile(dir / "big.asm");
            InWorksheet([] { Press(Qt::Key_O, Qt::ControlModifier); });
            ASSERT_EQ(window->windowTitle(), "big.asm - " + kCaption);
            ASSERT_EQ(Worksheet().Data().RowCount(), 100001);
            EXPECT_EQ(window->lblRunStatus->text(), "");  // the note of the import cancelled before is gone
            progress.Cancel = true;
        }
        const std::vector<std::string> cells = Cells();
        const QString title = window->windowTitle();
        const QStringList recent = RecentFiles();
        progress.Labels.clear();
        c.command();
        EXPECT_EQ(progress.Labels, QStringList{c.label});
        EXPECT_EQ(Cells(), cells);
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(window->lblRunStatus->text(), c.status);
        EXPECT_EQ(RecentFiles(), recent);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        errors.clear();
    }
    EXPECT_FALSE(fs::exists(dir / "copy.asm"));
    EXPECT_EQ(questions.Asked, 3);  // before each command that replaces the typed worksheet
}

// The import dialog through the File menu: bytes and a load address become worksheet lines.
TEST_F(FileMenu, ImportThroughTheMenuAndItsDialog)
{
    WriteFile(dir / "prog.bin", std::string("\x02\x5A\x37", 3));
    Start();
    WhenModal<TfrmLoad>([this](TfrmLoad* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Import memory image as worksheet");
        EXPECT_EQ(dialog->edAddress->text(), "C100");  // the location box
        dialog->edAddress->setFocus();
        dialog->edAddress->selectAll();
        QTest::keyClicks(dialog->edAddress, "C300");
        QTest::keyClick(dialog->edAddress, Qt::Key_Tab);
        QTest::keyClicks(dialog->edFilename, Q(dir / "prog.bin"));
        ASSERT_EVENTUALLY(dialog->btnOK->isEnabled());
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    ClickMenu(window->mnFile, window->acImport);
    EXPECT_EQ(Worksheet().Data().RowCount(), 3);
    EXPECT_EQ(Worksheet().Data().Cell(colOpCode, 1), "LIA");
    EXPECT_EQ(Worksheet().Data().Cell(colOperand, 1), "5A");
    EXPECT_EQ(Worksheet().Data().Cell(colAddress, 2), "C302");
    EXPECT_EQ(Worksheet().Data().Cell(colOpCode, 2), "RTN");
    EXPECT_EQ(window->edAddress->text(), "C300");
    EXPECT_EQ(window->windowTitle(), "Untitled* - " + kCaption);
    EXPECT_TRUE(window->mnRecent->actions().isEmpty());
}

// New (button and Ctrl+N), Open and Import leave the keyboard in the worksheet's first cell, so
// the next line typed goes there and not into the memory view that had the focus.
TEST_F(FileMenu, NewOpenAndImportPutTheFocusInTheFirstCell)
{
    WriteFile(dir / "prog.asm", ".ORG C040\n\tLIA\t5A\n\tRTN\n");
    WriteFile(dir / "prog.bin", std::string("\x02\x5A\x37", 3));
    Start();
    TQuestions questions;
    questions.Answer = QMessageBox::Discard;
    // Any other message is a failure; it is closed so that the test goes on.
    TMessageBoxes errorBoxes(true);
    QStringList& errors = errorBoxes.Texts;
    const struct {
        const char* name;
        std::function<void()> command;
    } cases[] = {
        {"New button", [this] { QTest::mouseClick(window->btnNew, Qt::LeftButton); }},
        {"Ctrl+N", [] { Press(Qt::Key_N, Qt::ControlModifier); }},
        {"Open", [this] {
             ChooseFile(dir / "prog.asm");
             Press(Qt::Key_O, Qt::ControlModifier);
         }},
        {"Import", [this] {
             WhenModal<TfrmLoad>([this](TfrmLoad* dialog) {
                 QTest::keyClick(dialog->edAddress, Qt::Key_Tab);
                 QTest::keyClicks(dialog->edFilename, Q(dir / "prog.bin"));
                 ASSERT_EVENTUALLY(dialog->btnOK->isEnabled());
                 QTest::keyClick(dialog->edFilename, Qt::Key_Return);
             });
             ClickMenu(window->mnFile, window->acImport);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Activate();
        window->pcMemory->setCurrentIndex(1);
        window->cbgMemory->setFocus();
        ASSERT_EVENTUALLY(window->cbgMemory->isAncestorOf(Focused()));
        window->cbgMemory->Data().SetCurrent(3, 5);
        Worksheet().Data().SetCurrent(colOperand, Worksheet().Data().RowCount() - 1);
        c.command();
        EXPECT_TRUE(Worksheet().isAncestorOf(window->focusWidget()) || window->focusWidget() == &Worksheet());
        EXPECT_EQ(Worksheet().Data().Col(), colLabel);
        EXPECT_EQ(Worksheet().Data().Row(), 1);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        errors.clear();
        Activate();
        const std::string memory = ReadMemory();
        Type("START");
        Press(Qt::Key_Return);
        EXPECT_EQ(Worksheet().Data().Cell(colLabel, 1), "START");
        EXPECT_EQ(ReadMemory(), memory);
    }
}

TEST_F(FileMenu, DroppedFilesOpenOrImport)
{
    WriteFile(dir / "prog.asm", ".ORG C040\n\tLIA\t5A\n");
    WriteFile(dir / "prog.img", std::string("\x37", 1));
    Start();
    const auto drop = [this](const fs::path& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Q(file))});
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
    };
    drop(dir / "prog.asm");
    ASSERT_EVENTUALLY_EQ(window->windowTitle(), "prog.asm - " + kCaption);
    EXPECT_EQ(Worksheet().Data().Cell(colMCode, 1), "02 5A");
    EXPECT_EQ(window->edAddress->text(), "C040");

    TQuestions questions;
    questions.Answer = QMessageBox::Discard;
    TypeOpCode("INCA");
    bool imported = false;
    WhenModal<TfrmLoad>([&imported](TfrmLoad* dialog) {
        EXPECT_TRUE(dialog->edFilename->text().endsWith("prog.img"));
        imported = true;
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    drop(dir / "prog.img");
    ASSERT_EVENTUALLY(imported);
    EXPECT_EQ(questions.Asked, 1);
    EXPECT_EQ(Worksheet().Data().Cell(colOpCode, 1), "RTN");
    EXPECT_EQ(Worksheet().Data().Cell(colAddress, 1), "C040");
}

}  // namespace
