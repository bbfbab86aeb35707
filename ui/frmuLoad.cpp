#include "frmuLoad.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

TfrmLoad::TfrmLoad(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Load from file"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setFixedSize(438, 128);

    edAddress = new QLineEdit(QStringLiteral("0000"), this);
    edAddress->setGeometry(92, 10, 41, 23);
    edAddress->setMaxLength(4);
    // Letters typed into the address box turn into capitals as they are typed.
    connect(edAddress, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int pos = edAddress->cursorPosition();
        edAddress->setText(upper);
        edAddress->setCursorPosition(pos);
    });
    AddLabel(this, QStringLiteral("&Load address:"), 16, 13, edAddress);

    edFilename = new QLineEdit(this);
    edFilename->setGeometry(92, 48, 297, 23);
    edFilename->setPlaceholderText(QStringLiteral("Enter or select a filename."));
    AddLabel(this, QStringLiteral("&Filename:"), 16, 51, edFilename);
    btnRef = AddButton(this, QStringLiteral("\u2026"), 393, 48, 23, 23);
    btnOK = AddButton(this, QStringLiteral("OK"), 266, 90, 75, 25);
    btnCancel = AddButton(this, QStringLiteral("Cancel"), 347, 90, 75, 25);

    setTabOrder(edAddress, edFilename);
    setTabOrder(edFilename, btnRef);
    setTabOrder(btnRef, btnOK);
    setTabOrder(btnOK, btnCancel);
    edAddress->setFocus();

    for (QLineEdit* box : {edAddress, edFilename}) box->installEventFilter(this);
    connect(btnRef, &QPushButton::clicked, this, &TfrmLoad::btnRefClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLoad::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    odMemory = new QFileDialog(this);
    odMemory->setAcceptMode(QFileDialog::AcceptOpen);
    odMemory->setFileMode(QFileDialog::ExistingFile);
    odMemory->setDefaultSuffix(QStringLiteral("bin"));
    odMemory->setNameFilters({QStringLiteral("Binary file (*.bin *.img)"), QStringLiteral("Hex file (*.hex)"),
                              QStringLiteral("All files (*)")});
    RunFileDialog = [this]() -> QString {
        odMemory->selectFile(QString());
        if (odMemory->exec() != QDialog::Accepted) return {};
        return odMemory->selectedFiles().value(0);
    };

    // The file may come or go while the dialog waits, so the test runs whenever the event loop idles.
    connect(edFilename, &QLineEdit::textChanged, this, &TfrmLoad::UpdateOKButton);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (isVisible()) UpdateOKButton();
        });
    UpdateOKButton();
}

void TfrmLoad::SetLoadAddress(std::uint16_t value)
{
    FLoadAddress = value;
    edAddress->setText(QString::fromStdString(IntToHex(value, 4)));
}

void TfrmLoad::SetFileName(const QString& value)
{
    FFileName = value;
    edFilename->setText(value);
}

void TfrmLoad::UpdateOKButton()
{
    const QString name = edFilename->text();
    btnOK->setEnabled(!name.isEmpty() && QFileInfo(name).isFile());
}

void TfrmLoad::FormShow()
{
    const QRect r = edFilename->geometry();
    btnRef->setGeometry(r.right() + 1 + 4, r.top(), r.height(), r.height());
}

void TfrmLoad::ed_Exit(QLineEdit* box)
{
    if (box == edFilename)
        SetFileName(QString::fromStdString(TrimText(edFilename->text().toStdString())));
    else if (box == edAddress)
        SetLoadAddress(static_cast<std::uint16_t>(HexToIntDef(edAddress->text().toStdString(), 0)));
}

bool TfrmLoad::ed_KeyDown(QKeyEvent* event)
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

bool TfrmLoad::eventFilter(QObject* watched, QEvent* event)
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

void TfrmLoad::showEvent(QShowEvent* event)
{
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    UpdateOKButton();
    QDialog::showEvent(event);
}

void TfrmLoad::keyPressEvent(QKeyEvent* event)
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

void TfrmLoad::btnRefClick()
{
    const QString chosen = RunFileDialog ? RunFileDialog() : QString();
    if (!chosen.isEmpty()) SetFileName(chosen);
}

void TfrmLoad::btnOKClick()
{
    // The box being edited counts as left, however OK was pressed.
    if (auto* box = qobject_cast<QLineEdit*>(focusWidget())) ed_Exit(box);
    btnOK->setFocus(Qt::OtherFocusReason);
    // Trimming the name or a file gone since the last check leaves nothing to load.
    UpdateOKButton();
    if (!btnOK->isEnabled()) return;
    accept();
}
