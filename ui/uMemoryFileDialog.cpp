/*
 * Lays out the file-name row and the buttons, lets a subclass add address boxes above them, and
 * turns keys and focus changes into moves and stored values. Text becomes a value in ed_Exit,
 * reached when the focus leaves a box or OK is pressed; the file name is stored here and addresses
 * go to the subclass. OK stores the box being edited, then asks CanAccept, and only then closes
 * the dialog. RunFileDialog is empty until AddFileDialog or other code fills it, and until then
 * the browse button changes nothing.
 */
#include "uMemoryFileDialog.h"

#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "uEditBox.h"
#include "HexText.h"
#include "uTheme.h"

namespace {

constexpr int kGap = 4;

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    // The buddy gets the focus when the letter after & is pressed with Alt, as Alt+F for the file
    // name.
    label->setBuddy(buddy);
    return label;
}

QPushButton* AddButton(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(x, y, w, h);
    // Enter presses the button that has the focus, as in any dialog.
    button->setAutoDefault(true);
    return button;
}

}  // namespace

TMemoryFileDialog::TMemoryFileDialog(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFont(UiFont(9));
    setFixedSize(438, 128);

    edFilename = new QLineEdit(this);
    edFilename->setGeometry(92, 48, 297, 23);
    edFilename->setPlaceholderText(QStringLiteral("Enter or select a filename."));
    edFilename->installEventFilter(this);
    AddLabel(this, QStringLiteral("&Filename:"), 16, 51, edFilename);
    btnRef = AddButton(this, QStringLiteral("\u2026"), 393, 48, 23, 23);
    btnOK = AddButton(this, QStringLiteral("OK"), 266, 90, 75, 25);
    btnCancel = AddButton(this, QStringLiteral("Cancel"), 347, 90, 75, 25);
    btnOK->setDefault(true);

    connect(btnRef, &QPushButton::clicked, this, &TMemoryFileDialog::btnRefClick);
    connect(btnOK, &QPushButton::clicked, this, &TMemoryFileDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* TMemoryFileDialog::AddAddressBox(const QString& label, int labelX, int boxX, const QString& designText)
{
    auto* box = new QLineEdit(designText, this);
    box->setMaxLength(4);
    UpperCaseTyping(box);
    box->installEventFilter(this);
    // The places suit narrow fonts; with wider ones a label moves right of the box before it and a
    // box right of its label, so that no text is covered.
    const QLabel* text = AddLabel(this, label, std::max(labelX, FRowRight + kGap), 13, box);
    box->setGeometry(std::max(boxX, text->geometry().right() + 1 + kGap), 10, 41, 23);
    // In Qt right() is x + width - 1, hence the + 1: a box at 92 that is 41 wide ends at 133, and
    // the next label starts at 137 or later.
    FRowRight = box->geometry().right() + 1;
    return box;
}

QFileDialog* TMemoryFileDialog::AddFileDialog(bool save)
{
    auto* dialog = new QFileDialog(this);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(QStringLiteral("bin"));
    // The type chosen changes nothing: every file holds raw bytes.
    dialog->setNameFilters({QStringLiteral("Binary file (*.bin *.img)"), QStringLiteral("Hex file (*.hex)"),
                            QStringLiteral("All files (*)")});
    // The captured dialog is a child of this one, so the pointer stays valid as long as this
    // function can be called.
    RunFileDialog = [dialog]() -> QString {
        // The dialog does not start from the name already in the box.
        dialog->selectFile(QString());
        if (dialog->exec() != QDialog::Accepted) return {};
        return dialog->selectedFiles().value(0);
    };
    return dialog;
}

void TMemoryFileDialog::SetFileName(const QString& value)
{
    FFileName = value;
    edFilename->setText(value);
}

void TMemoryFileDialog::FormShow()
{
    const QRect r = edFilename->geometry();
    // Keeps the button square and 4 pixels from the box: a box at 92, 297 wide and 23 high, puts
    // it at 393 with a side of 23.
    btnRef->setGeometry(r.right() + 1 + 4, r.top(), r.height(), r.height());
}

void TMemoryFileDialog::ed_Exit(QLineEdit* box)
{
    if (box == edFilename) SetFileName(QString::fromStdString(TrimText(edFilename->text().toStdString())));
    else AddressExit(box);
}

bool TMemoryFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter in a box presses OK, the default button; while OK is disabled it moves on instead.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && btnOK->isEnabled()) {
            // click() runs btnOKClick before it returns. The key is then swallowed, or the dialog
            // would see Enter too and press its default button again.
            btnOK->click();
            return true;
        }
        const TFocusMove move = FocusMoveFor(key);
        // Other keys go on to the box itself, which is how ordinary typing reaches it.
        if (move == TFocusMove::None) return false;
        // Moving the focus sends this box a FocusOut, which comes back through this filter and
        // stores its text.
        focusNextPrevChild(move == TFocusMove::Next);
        return true;
    }
    if (event->type() == QEvent::FocusOut && LeavesBox(static_cast<QFocusEvent*>(event))) ed_Exit(box);
    return QDialog::eventFilter(watched, event);
}

void TMemoryFileDialog::showEvent(QShowEvent* event)
{
    // The button is placed on the first show only; hiding and showing the dialog again leaves it
    // alone.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TMemoryFileDialog::btnRefClick()
{
    const QString chosen = RunFileDialog ? RunFileDialog() : QString();
    // A cancelled choice leaves both the current name and the last picked one as they were.
    if (chosen.isEmpty()) return;
    // Only a choice made here sets this. After picking a.bin and typing b.bin the two names
    // differ, so a subclass can tell that the file dialog has not asked about b.bin.
    FPickedName = chosen;
    SetFileName(chosen);
}

void TMemoryFileDialog::btnOKClick()
{
    // The box being edited counts as left, however OK was pressed.
    if (auto* box = qobject_cast<QLineEdit*>(focusWidget())) ed_Exit(box);
    // This must come before CanAccept, which may give the focus to a box that needs correcting. If
    // a box had the focus, it now gets a FocusOut and is stored a second time, from the text the
    // first pass wrote back.
    btnOK->setFocus(Qt::OtherFocusReason);
    if (CanAccept()) accept();
}
