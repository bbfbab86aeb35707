/*
 * Drives the save and load dialogs and the message shortener with simulated keys and clicks, then
 * compares what the widgets show with what the getters return. The dialogs are opened with show()
 * rather than exec(), so a test keeps control, can send its next key at once and reads the outcome
 * from isVisible() and result(). Most dialog tests go through ShowActive first, because focus
 * moves are only reported in an active window. Type then fills a box, and leaving that box or
 * pressing OK makes the dialog take the text as a value. main sets the platform and locale on
 * which the expected texts depend.
 */
#include "frmuLoad.h"
#include "frmuSave.h"
#include "LongMessage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A template, so that it accepts both dialog classes as well as a plain QDialog. A failed ASSERT
// returns from this helper only, and the calling test goes on.
template <typename Dialog>
void ShowActive(Dialog& dlg)
{
    dlg.show();
    // Activation arrives as an event after show(). Until then a key that should move the focus
    // would not give the boxes their focus events.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
}

// Replaces the box's text by typing, as the user would; the box keeps the focus.
void Type(QLineEdit* box, const QString& text)
{
    // Moving the focus here also takes it away from the box edited before, which is how a test
    // commits that box: typing an address and then a file name ends the edit of the address.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Deleting is a step of its own because text may be empty. keyClicks then sends nothing, and
    // without this key the old text would stay selected but in place.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Lets the event loop run until it would wait, as it does between two user actions.
void Idle()
{
    QEventLoop loop;
    // exec() lets the loop really go to sleep between events, and this timer ends it after 20 ms.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Finds a label by the box its shortcut letter leads to, so a label with the right text but tied
// to the wrong box is noticed too. Gives nullptr when no label has that buddy.
QLabel* LabelFor(QWidget* dlg, QWidget* buddy)
{
    for (QLabel* label : dlg->findChildren<QLabel*>())
        if (label->buddy() == buddy) return label;
    return nullptr;
}

}  // namespace

// Checks the dialog as it first appears, before any key: the setters must have filled the boxes
// and the byte count by themselves.
TEST(SaveDialog, OpensWithTheValuesPassedIn)
{
    TfrmSave dlg;
    dlg.SetStartAddress(0xC000);
    dlg.SetEndAddress(0xC7FF);
    dlg.SetFileName(QStringLiteral("MemImage.bin"));
    ShowActive(dlg);

    EXPECT_EQ(dlg.windowTitle(), "Save to file");
    EXPECT_EQ(dlg.size(), QSize(438, 128));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog, which the fixed
    // positions checked below rely on.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(dlg.edStart->text(), "C000");
    EXPECT_EQ(dlg.edEnd->text(), "C7FF");
    EXPECT_EQ(dlg.edFilename->text(), "MemImage.bin");
    // Both ends belong to the range: 0xC7FF - 0xC000 + 1 = 0x800, which is 2,048.
    EXPECT_EQ(dlg.lblBytes->text(), "(2,048 bytes)");
    EXPECT_EQ(dlg.focusWidget(), dlg.edStart);
    EXPECT_EQ(dlg.edFilename->placeholderText(), "Enter or select a filename.");
    // The button shows the single ellipsis character, not three dots.
    EXPECT_EQ(dlg.btnRef->text(), QString(QChar(0x2026)));
    EXPECT_EQ(dlg.btnRef->geometry(), QRect(393, 48, 23, 23));
    EXPECT_EQ(dlg.btnOK->geometry(), QRect(266, 90, 75, 25));
    EXPECT_EQ(dlg.btnCancel->geometry(), QRect(347, 90, 75, 25));
    EXPECT_EQ(dlg.edStart->maxLength(), 4);

    const struct {
        QWidget* buddy;
        const char* text;
        QPoint pos;
    } labels[] = {{dlg.edStart, "&Start address:", {16, 13}},
                  {dlg.edEnd, "&End address:", {168, 13}},
                  {dlg.edFilename, "&Filename:", {16, 51}}};
    for (const auto& l : labels) {
        QLabel* label = LabelFor(&dlg, l.buddy);
        ASSERT_NE(label, nullptr) << l.text;
        EXPECT_EQ(label->text(), l.text);
        EXPECT_EQ(label->pos(), l.pos);
    }
}

// Each row types both addresses and leaves each box with Tab. The count is end - start + 1, kept
// signed and wider than 16 bits: 0000 to FFFF gives 65,536, and C000 to 0000 gives 0 - 49,152 + 1
// = -49,151. Text that is not a hex number counts as 0, so "XY" to "10" is 0x10 + 1 = 17 bytes.
TEST(SaveDialog, LeavingAnAddressBoxRewritesItAndTheByteCount)
{
    const struct {
        const char *start, *end;
        std::uint16_t startValue, endValue;
        const char* bytes;
    } rows[] = {
        {"12", "C7FF", 0x0012, 0xC7FF, "(51,182 bytes)"},
        {"XY", "10", 0x0000, 0x0010, "(17 bytes)"},
        {" 12", "", 0x0000, 0x0000, "(1 bytes)"},  // read without trimming: a blank is not a digit
        {"C000", "BFFF", 0xC000, 0xBFFF, "(0 bytes)"},
        {"C000", "0000", 0xC000, 0x0000, "(-49,151 bytes)"},
        {"0000", "FFFF", 0x0000, 0xFFFF, "(65,536 bytes)"},
        {"c0", "fff", 0x00C0, 0x0FFF, "(3,904 bytes)"},
        {"12345", "ffff", 0x1234, 0xFFFF, "(60,876 bytes)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.start) + " / " + r.end);
        TfrmSave dlg;
        dlg.SetStartAddress(0xC000);
        dlg.SetEndAddress(0xC7FF);
        ShowActive(dlg);
        Type(dlg.edStart, r.start);
        // While the box is being edited only case and length are changed: "c0" reads "C0" here and
        // becomes "00C0" once Tab has left the box.
        EXPECT_EQ(dlg.edStart->text(), QString(r.start).toUpper().left(4));  // capitals, four at most
        QTest::keyClick(dlg.edStart, Qt::Key_Tab);
        // An ASSERT, because if Tab went elsewhere the checks of the end address would say nothing
        // about leaving the boxes in order.
        ASSERT_EQ(dlg.focusWidget(), dlg.edEnd);
        Type(dlg.edEnd, r.end);
        QTest::keyClick(dlg.edEnd, Qt::Key_Tab);

        EXPECT_EQ(dlg.StartAddress(), r.startValue);
        EXPECT_EQ(dlg.EndAddress(), r.endValue);
        // The box is rewritten from the value and not from the typed text, so "12" shows as 0012
        // and an empty box as 0000.
        EXPECT_EQ(dlg.edStart->text(), QString::asprintf("%04X", r.startValue));
        EXPECT_EQ(dlg.edEnd->text(), QString::asprintf("%04X", r.endValue));
        EXPECT_EQ(dlg.lblBytes->text(), r.bytes);
    }
}

// Each row starts a new dialog, puts the focus on one widget and sends one key. Shift does not
// turn Tab around here: Shift+Tab and Backtab go forward like Tab, and Up is the key that goes
// back. Enter in a box moves the focus to OK and accepts, while on Cancel it rejects.
TEST(SaveDialog, MovementKeysFollowTheFocusOrderEnterPressesOKEscapeCancels)
{
    // These values index the boxes array below, so both must keep the same order.
    enum Box { Start, End, Filename, OK, Cancel };
    // Lies outside the results of QDialog, where Rejected is 0 and Accepted is 1.
    constexpr int kOpen = -1;
    const struct {
        const char* name;
        Box from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        Box to;
        int result;  // kOpen while the dialog stays open
    } rows[] = {
        {"Tab", End, Qt::Key_Tab, Qt::NoModifier, Filename, kOpen},
        {"Shift+Tab", End, Qt::Key_Tab, Qt::ShiftModifier, Filename, kOpen},
        {"Backtab", End, Qt::Key_Backtab, Qt::ShiftModifier, Filename, kOpen},
        {"Down", End, Qt::Key_Down, Qt::NoModifier, Filename, kOpen},
        {"Up", End, Qt::Key_Up, Qt::NoModifier, Start, kOpen},
        {"Shift+Up", End, Qt::Key_Up, Qt::ShiftModifier, Start, kOpen},
        {"Return in a box", End, Qt::Key_Return, Qt::NoModifier, OK, QDialog::Accepted},
        {"keypad Enter in a box", Start, Qt::Key_Enter, Qt::KeypadModifier, OK, QDialog::Accepted},
        {"Return on the file name", Filename, Qt::Key_Return, Qt::NoModifier, OK, QDialog::Accepted},
        {"Return on OK", OK, Qt::Key_Return, Qt::NoModifier, OK, QDialog::Accepted},
        {"Return on Cancel", Cancel, Qt::Key_Return, Qt::NoModifier, Cancel, QDialog::Rejected},
        {"Escape in a box", End, Qt::Key_Escape, Qt::NoModifier, End, QDialog::Rejected},
        {"Escape on OK", OK, Qt::Key_Escape, Qt::NoModifier, OK, QDialog::Rejected},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TfrmSave dlg;
        dlg.SetStartAddress(0xC000);
        dlg.SetEndAddress(0xC7FF);
        ShowActive(dlg);
        QWidget* boxes[] = {dlg.edStart, dlg.edEnd, dlg.edFilename, dlg.btnOK, dlg.btnCancel};
        boxes[r.from]->setFocus();
        ASSERT_EQ(dlg.focusWidget(), boxes[r.from]);
        // A value typed into the box counts when Enter closes the dialog from it.
        if (r.from == End) Type(dlg.edEnd, QStringLiteral("c1ff"));
        QTest::keyClick(boxes[r.from], r.key, r.mods);
        // Also checked after the dialog has closed, since a hidden window still remembers its
        // focus widget. This shows that Enter went by way of OK, while Escape left the focus where
        // it was.
        EXPECT_EQ(dlg.focusWidget(), boxes[r.to]);
        EXPECT_EQ(dlg.isVisible(), r.result == kOpen);
        if (r.result != kOpen) {
            EXPECT_EQ(dlg.result(), r.result);
        }
        if (r.result == QDialog::Accepted && r.from == End) {
            EXPECT_EQ(dlg.EndAddress(), 0xC1FF);
        }
    }
}

// Mixes keyboard and mouse: the end address is committed by Down, the file name only by the click
// on OK. The blanks around the name must be gone from the box as well as from FileName().
TEST(SaveDialog, OKTakesTheValueOfTheBoxStillBeingEdited)
{
    TfrmSave dlg;
    dlg.SetStartAddress(0xC000);
    dlg.SetEndAddress(0xC7FF);
    ShowActive(dlg);
    Type(dlg.edEnd, QStringLiteral("c1ff"));
    QTest::keyClick(dlg.edEnd, Qt::Key_Down);
    Type(dlg.edFilename, QStringLiteral("  out.bin \t"));
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.StartAddress(), 0xC000);
    EXPECT_EQ(dlg.EndAddress(), 0xC1FF);
    EXPECT_EQ(dlg.FileName(), "out.bin");
    EXPECT_EQ(dlg.edFilename->text(), "out.bin");
}

TEST(SaveDialog, CancelAndCloseBoxReject)
{
    TfrmSave byButton;
    ShowActive(byButton);
    QTest::mouseClick(byButton.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(byButton.isVisible());
    EXPECT_EQ(byButton.result(), QDialog::Rejected);

    TfrmSave byCloseBox;
    // Rejected is 0, which is also the result of a dialog that has not been closed yet. Starting
    // from Accepted makes the last check prove that close() itself sets the result.
    byCloseBox.setResult(QDialog::Accepted);
    ShowActive(byCloseBox);
    byCloseBox.close();
    EXPECT_FALSE(byCloseBox.isVisible());
    EXPECT_EQ(byCloseBox.result(), QDialog::Rejected);
}

// RunFileDialog takes the place of the real file dialog, so the button can be tested without
// opening one. An empty answer stands for Cancel and must leave the name alone; a path replaces
// both the stored name and the text in the box.
TEST(Dialogs, FileButtonTakesTheChosenPathAndKeepsTheNameWhenCancelled)
{
    TfrmSave save;
    TfrmLoad load;
    QString answer;
    int runs = 0;
    // Captures by reference, so changing answer between two clicks changes what the next click
    // receives.
    auto hook = [&] {
        ++runs;
        return answer;
    };
    save.RunFileDialog = hook;
    load.RunFileDialog = hook;
    save.SetFileName(QStringLiteral("MemImage.bin"));
    load.SetFileName(QStringLiteral("old.bin"));

    answer = QString();
    QTest::mouseClick(save.btnRef, Qt::LeftButton);
    QTest::mouseClick(load.btnRef, Qt::LeftButton);
    // Proves that both buttons asked for a file. Without it the unchanged names below would also
    // fit a button that does nothing.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(save.FileName(), "MemImage.bin");
    EXPECT_EQ(load.FileName(), "old.bin");

    answer = QStringLiteral("/data/images/dump.img");
    QTest::mouseClick(save.btnRef, Qt::LeftButton);
    QTest::mouseClick(load.btnRef, Qt::LeftButton);
    EXPECT_EQ(save.FileName(), answer);
    EXPECT_EQ(save.edFilename->text(), answer);
    EXPECT_EQ(load.FileName(), answer);
    EXPECT_EQ(load.edFilename->text(), answer);
}

TEST(Dialogs, FileDialogsOfferTheImageTypes)
{
    TfrmSave save;
    TfrmLoad load;
    const QStringList filters{"Binary file (*.bin *.img)", "Hex file (*.hex)", "All files (*)"};
    EXPECT_EQ(save.sdMemory->acceptMode(), QFileDialog::AcceptSave);
    // The file dialog must ask about replacing a file itself, because OK in the save dialog does
    // not ask again for a name that was picked there.
    EXPECT_FALSE(save.sdMemory->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save.sdMemory->defaultSuffix(), "bin");
    EXPECT_EQ(save.sdMemory->nameFilters(), filters);
    EXPECT_EQ(load.odMemory->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(load.odMemory->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(load.odMemory->defaultSuffix(), "bin");
    EXPECT_EQ(load.odMemory->nameFilters(), filters);
}

// Walks the focus from the address to the file name and on to the file button. Escape on that
// button must close the dialog rather than open a file dialog.
TEST(LoadDialog, OpensOnTheAddressWithItsOwnFocusOrder)
{
    TfrmLoad dlg;
    dlg.SetLoadAddress(0xC000);
    dlg.SetFileName(QString());
    ShowActive(dlg);
    EXPECT_EQ(dlg.windowTitle(), "Load from file");
    EXPECT_EQ(dlg.size(), QSize(438, 128));
    EXPECT_EQ(dlg.edAddress->text(), "C000");
    EXPECT_EQ(dlg.btnRef->geometry(), QRect(393, 48, 23, 23));
    EXPECT_EQ(LabelFor(&dlg, dlg.edAddress)->text(), "&Load address:");
    EXPECT_EQ(LabelFor(&dlg, dlg.edFilename)->text(), "&Filename:");

    EXPECT_EQ(dlg.focusWidget(), dlg.edAddress);
    QTest::keyClick(dlg.edAddress, Qt::Key_Down);
    EXPECT_EQ(dlg.focusWidget(), dlg.edFilename);
    // Without a file to load OK is disabled, so Enter moves on: the file button comes before OK here.
    QTest::keyClick(dlg.edFilename, Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), dlg.btnRef);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(dlg.btnRef, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(LoadDialog, OKOnlyWhileTheNameIsAnExistingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("four.bin"));
    // Used twice, to create the file and to bring it back after its removal. The file is closed
    // when f goes out of scope, so it is complete on return.
    const auto makeFile = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02\x03\x04", 4);
    };
    makeFile();

    TfrmLoad dlg;
    dlg.SetLoadAddress(0xC000);
    ShowActive(dlg);
    EXPECT_FALSE(dlg.btnOK->isEnabled());  // empty name

    const struct {
        QString name;
        bool enabled;
    } rows[] = {{dir.filePath(QStringLiteral("missing.bin")), false},
                {dir.path(), false},  // a folder is not a file
                {file, true},
                {file + QStringLiteral("x"), false}};
    // The names go into one dialog in turn, so OK has to switch on for the existing file and off
    // again when one more letter makes the name wrong.
    for (const auto& r : rows) {
        Type(dlg.edFilename, r.name);
        EXPECT_EQ(dlg.btnOK->isEnabled(), r.enabled) << r.name.toStdString();
    }

    // The file coming and going while the dialog waits is noticed.
    Type(dlg.edFilename, file);
    ASSERT_TRUE(QFile::remove(file));
    // No key or click comes between the removal and the check, so the dialog has to notice the
    // change by itself while events run.
    Idle();
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    makeFile();
    Idle();
    ASSERT_TRUE(dlg.btnOK->isEnabled());

    // "c1" is committed when the next line moves the focus to the file name, and it gives 0x00C1.
    // Enter then accepts at once, because OK is enabled this time.
    Type(dlg.edAddress, QStringLiteral("c1"));
    Type(dlg.edFilename, file);
    QTest::keyClick(dlg.edFilename, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.LoadAddress(), 0x00C1);
    EXPECT_EQ(dlg.FileName(), file);
}

TEST(LoadDialog, OKRefusesANameThatOnlyExistedWithBlanks)
{
    // A file whose name starts with a blank enables OK, but the trimmed name taken on OK does not exist.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The blank has to be the first character typed for trimming to remove it. That calls for a
    // relative name, which is why the test changes the current folder.
    const QString blankName = QStringLiteral(" lead.bin");
    {
        QFile f(dir.filePath(blankName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    TfrmLoad dlg;
    ShowActive(dlg);
    Type(dlg.edFilename, blankName);
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    // Zero here means that the dialog was not finished: the click took the trimmed name, found no
    // such file and left the dialog open with OK disabled.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    EXPECT_EQ(dlg.FileName(), "lead.bin");

    // The current folder belongs to the whole process, and dir is deleted when the test ends, so
    // later tests must not be left in it.
    QDir::setCurrent(previous);
}

// With the fonts the program installs, every label shows its whole text, clear of the boxes and
// buttons and inside the dialog; the byte count is checked at its widest.
TEST(Dialogs, NoLabelIsCutOrCovered)
{
    TfrmSave save;
    save.SetStartAddress(0xC000);
    save.SetEndAddress(0x0000);  // "(-49,151 bytes)"
    TfrmLoad load;
    // The element type is spelled out because the two pointers have different types and need their
    // common base.
    for (QDialog* dlg : std::initializer_list<QDialog*>{&save, &load}) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        ShowActive(*dlg);
        // Direct children only: their geometry is measured from the dialog's corner and can be
        // compared. The inner parts of a box are placed relative to that box.
        const QList<QWidget*> others = dlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel* label : dlg->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(label->text().toStdString());
            const QRect r = label->geometry();
            // The size hint is the room the text needs in the current font, so a smaller label
            // would cut it.
            const QSize need = label->sizeHint();
            EXPECT_GE(r.width(), need.width());
            EXPECT_GE(r.height(), need.height());
            EXPECT_TRUE(dlg->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            for (QWidget* other : others) {
                // A label would always meet itself, and a child that is not on screen covers
                // nothing.
                if (other == label || !other->isVisible()) continue;
                const QRect o = other->geometry();
                EXPECT_FALSE(r.intersects(o)) << "label " << r.x() << "," << r.y() << " " << r.width() << "x"
                                              << r.height() << " meets " << other->metaObject()->className()
                                              << " " << o.x() << "," << o.y() << " " << o.width() << "x" << o.height();
            }
        }
    }
}

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when it is constructed. A value
    // already set in the environment is kept, so the tests can also run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The expected byte counts have a comma between thousands, as in "(2,048 bytes)", so the
    // locale is fixed instead of being taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    // Runs the tests written below main as well, since TEST registers them before main starts.
    return RUN_ALL_TESTS();
}

namespace {
// Answers every message box with the given button while it lives and keeps their texts.
struct TAnswerBoxes {
    QStringList Texts;
    QTimer Timer;
    // A modal box keeps the click that opened it from returning, so the test cannot answer it in
    // its next statement. The timer fires inside the box's own event loop and clicks there. Create
    // the object before that click, and pass a button the box really has, because button() gives
    // null for others.
    explicit TAnswerBoxes(QMessageBox::StandardButton answer)
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // The text is read before the click, since the box may be gone afterwards.
            Texts << box->text();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        Timer.start();
    }
};
}  // namespace

// OK does not take a range whose end lies before its start, and asks before a typed name replaces a
// file; a name the file dialog gave was asked about there.
TEST(SaveDialog, RefusesAReversedRangeAndAsksBeforeReplacingATypedFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.bin"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();

    struct Case {
        const char* name;
        std::uint16_t start, end;
        QString file;
        // Whether the name comes through the file button or is set as if typed. The rows with Yes
        // and with the picked name use the same existing file and differ only in this and in the
        // box expected.
        bool picked;
        QMessageBox::StandardButton answer;
        const char* asked;  // nullptr: no box
        bool accepted;
    } cases[] = {
        {"end before start", 0xC000, 0xBFFF, dir.filePath("new.bin"), false, QMessageBox::Ok, "lies before the start address", false},
        {"typed name of a file, No", 0xC000, 0xC7FF, existing, false, QMessageBox::No, "already exists", false},
        {"typed name of a file, Yes", 0xC000, 0xC7FF, existing, false, QMessageBox::Yes, "already exists", true},
        {"name picked in the file dialog", 0xC000, 0xC7FF, existing, true, QMessageBox::Yes, nullptr, true},
        {"new file", 0xC000, 0xC000, dir.filePath("new.bin"), false, QMessageBox::Yes, nullptr, true},
    };
    // BFFF is one below C000, the smallest reversed range, and must be refused. C000 to C000 is a
    // single byte and passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmSave dlg;
        dlg.RunFileDialog = [&] { return c.file; };
        dlg.SetStartAddress(c.start);
        dlg.SetEndAddress(c.end);
        if (c.picked) QTest::mouseClick(dlg.btnRef, Qt::LeftButton);
        else dlg.SetFileName(c.file);
        ShowActive(dlg);
        // Lives for one case only, so the texts of an earlier case cannot be counted here.
        TAnswerBoxes boxes(c.answer);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        if (c.asked) {
            // Exactly one box, and an ASSERT because first() needs a list that is not empty.
            ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join('\n').toStdString();
            EXPECT_TRUE(boxes.Texts.first().contains(QLatin1String(c.asked))) << boxes.Texts.first().toStdString();
        } else {
            EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join('\n').toStdString();
        }
        EXPECT_EQ(dlg.isVisible(), !c.accepted);
        // For a refused case this means that no result was set: the dialog is still open, and
        // Rejected is 0.
        EXPECT_EQ(dlg.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
    }
}

// A message of any length is shown short enough to lay out at once; what was left out is in the
// details, up to their limit.
TEST(Messages, LongTextIsShortenedWithTheWholeInTheDetails)
{
    // 6 + 5,000 + 8 = 5,014 characters, in a single line once the message text is put before it.
    // The file name at the end has to survive the cut, as it tells the user most.
    const QString longPath = QStringLiteral("/data/") + QString(5000, QLatin1Char('d')) + QStringLiteral("/rom.bin");
    QStringList manyLines;
    for (int i = 1; i <= 50; ++i) manyLines << QStringLiteral("line %1").arg(i);
    // One line without a blank or a break, so shortening cannot depend on finding a place to split
    // it.
    const QString huge(200000, QLatin1Char('h'));
    struct Case {
        const char* name;
        QString text;
        QString shownStart, shownEnd;
        bool details;
    } cases[] = {
        {"short text", QStringLiteral("cannot open file: No such file"), QStringLiteral("cannot open"),
         QStringLiteral("No such file"), false},
        {"long path keeps both ends", QStringLiteral("cannot open file: ") + longPath, QStringLiteral("cannot open file: /data/"),
         QStringLiteral("/rom.bin"), true},
        {"many lines", manyLines.join('\n'), QStringLiteral("line 1\n"), QStringLiteral("(31 more lines)"), true},
        {"huge text", huge, QStringLiteral("hhh"), QStringLiteral("hhh"), true},
    };
    // Of the 50 lines, "(31 more lines)" leaves 19 shown. The short text has to come through
    // unchanged and without details.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TShortenedMessage m = ShortenMessage(c.text);
        EXPECT_TRUE(m.Shown.startsWith(c.shownStart)) << m.Shown.left(80).toStdString();
        EXPECT_TRUE(m.Shown.endsWith(c.shownEnd)) << m.Shown.right(80).toStdString();
        // A text of n lines has n - 1 line breaks.
        EXPECT_LE(m.Shown.count(QLatin1Char('\n')), kMaxMessageLines - 1);
        for (const QString& line : m.Shown.split(QLatin1Char('\n'))) EXPECT_LE(line.size(), kMaxMessageLineLength);
        EXPECT_EQ(!m.Details.isEmpty(), c.details);
        if (c.details) {
            // left() gives the whole text when it is shorter than the limit, so one check covers
            // both complete and cut details.
            EXPECT_TRUE(m.Details.startsWith(c.text.left(kMaxMessageDetails)));
        }
        // Leaves room for up to 64 characters beyond the part of the text that is kept.
        EXPECT_LE(m.Details.size(), kMaxMessageDetails + 64);
        if (!c.details) {
            EXPECT_EQ(m.Shown, c.text);
        }
    }
}
