#include "frmuSave.h"

#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "uHexText.h"

namespace {

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    label->setBuddy(buddy);
    return label;
}

QLineEdit* AddAddressBox(QWidget* parent, int x, int y)
{
    auto* box = new QLineEdit(QStringLiteral("0000"), parent);
    box->setGeometry(x, y, 41, 23);
    box->setMaxLength(4);
    // Letters typed into an address box turn into capitals as they are typed.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int pos = box->cursorPosition();
        box->setText(upper);
        box->setCursorPosition(pos);
    });
    return box;
}

QPushButton* AddButton(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(x, y, w, h);
    // No default button: Enter never presses one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

TfrmSave::TfrmSave(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Save to file"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setFixedSize(438, 128);

    edStart = AddAddressBox(this, 92, 10);
    AddLabel(this, QStringLiteral("&Start address:"), 16, 13, edStart);
    edEnd = AddAddressBox(this, 244, 10);
    edEnd->setText(QStringLiteral("FFFF"));
    AddLabel(this, QStringLiteral("&End address:"), 168, 13, edEnd);
    lblBytes = new QLabel(QStringLiteral("(xxxx bytes)"), this);
    lblBytes->setGeometry(291, 13, 126, 15);
    lblBytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    edFilename = new QLineEdit(this);
    edFilename->setGeometry(92, 48, 297, 23);
    edFilename->setPlaceholderText(QStringLiteral("Enter or select a filename."));
    AddLabel(this, QStringLiteral("&Filename:"), 16, 51, edFilename);
    btnRef = AddButton(this, QStringLiteral("\u2026"), 393, 48, 23, 23);
    btnOK = AddButton(this, QStringLiteral("OK"), 266, 90, 75, 25);
    btnCancel = AddButton(this, QStringLiteral("Cancel"), 347, 90, 75, 25);

    setTabOrder(edStart, edEnd);
    setTabOrder(edEnd, edFilename);
    setTabOrder(edFilename, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnRef);
    edStart->setFocus();

    for (QLineEdit* box : {edStart, edEnd, edFilename}) box->installEventFilter(this);
    connect(btnRef, &QPushButton::clicked, this, &TfrmSave::btnRefClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSave::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    sdMemory = new QFileDialog(this);
    sdMemory->setAcceptMode(QFileDialog::AcceptSave);
    sdMemory->setFileMode(QFileDialog::AnyFile);
    sdMemory->setDefaultSuffix(QStringLiteral("bin"));
    sdMemory->setNameFilters({QStringLiteral("Binary file (*.bin *.img)"), QStringLiteral("Hex file (*.hex)"),
                              QStringLiteral("All files (*)")});
    RunFileDialog = [this]() -> QString {
        sdMemory->selectFile(QString());
        if (sdMemory->exec() != QDialog::Accepted) return {};
        return sdMemory->selectedFiles().value(0);
    };

    UpdateByteCount();
}

void TfrmSave::SetStartAddress(std::uint16_t value)
{
    FStartAddress = value;
    edStart->setText(QString::fromStdString(IntToHex(value, 4)));
    UpdateByteCount();
}

void TfrmSave::SetEndAddress(std::uint16_t value)
{
    FEndAddress = value;
    edEnd->setText(QString::fromStdString(IntToHex(value, 4)));
    UpdateByteCount();
}

void TfrmSave::SetFileName(const QString& value)
{
    FFileName = value;
    edFilename->setText(value);
}

void TfrmSave::UpdateByteCount()
{
    const int n = int(FEndAddress) - int(FStartAddress) + 1;
    lblBytes->setText(QStringLiteral("(") + QLocale().toString(n) + QStringLiteral(" bytes)"));
}

void TfrmSave::FormShow()
{
    const QRect r = edFilename->geometry();
    btnRef->setGeometry(r.right() + 1 + 4, r.top(), r.height(), r.height());
}

void TfrmSave::ed_Exit(QLineEdit* box)
{
    if (box == edFilename) {
        SetFileName(QString::fromStdString(TrimText(edFilename->text().toStdString())));
        return;
    }
    const auto value = static_cast<std::uint16_t>(HexToIntDef(box->text().toStdString(), 0));
    if (box == edStart) SetStartAddress(value);
    else if (box == edEnd) SetEndAddress(value);
}

bool TfrmSave::ed_KeyDown(QKeyEvent* event)
{
    // Shift is not looked at: Shift+Tab moves forward as well.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        return true;
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return true;
    default:
        return false;
    }
}

bool TfrmSave::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) return ed_KeyDown(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog counts as leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ed_Exit(box);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSave::showEvent(QShowEvent* event)
{
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfrmSave::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog and Enter presses no button; only the close box cancels.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmSave::btnRefClick()
{
    const QString chosen = RunFileDialog ? RunFileDialog() : QString();
    if (!chosen.isEmpty()) SetFileName(chosen);
}

void TfrmSave::btnOKClick()
{
    // The box being edited counts as left, however OK was pressed.
    if (auto* box = qobject_cast<QLineEdit*>(focusWidget())) ed_Exit(box);
    btnOK->setFocus(Qt::OtherFocusReason);
    accept();
}
