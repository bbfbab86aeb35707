#include "frmuLoad.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "HexText.h"

TfrmLoad::TfrmLoad(QWidget* parent) : TMemoryFileDialog(QStringLiteral("Load from file"), parent)
{
    edAddress = AddAddressBox(QStringLiteral("&Load address:"), 16, 92, QStringLiteral("0000"));

    setTabOrder(edAddress, edFilename);
    setTabOrder(edFilename, btnRef);
    setTabOrder(btnRef, btnOK);
    setTabOrder(btnOK, btnCancel);
    edAddress->setFocus();

    odMemory = AddFileDialog(false);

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

void TfrmLoad::UpdateOKButton()
{
    const QString name = edFilename->text();
    btnOK->setEnabled(!name.isEmpty() && QFileInfo(name).isFile());
}

void TfrmLoad::AddressExit(QLineEdit* box)
{
    // The address box is read as typed, without trimming.
    if (box == edAddress) SetLoadAddress(static_cast<std::uint16_t>(HexToIntDef(edAddress->text().toStdString(), 0)));
}

bool TfrmLoad::CanAccept()
{
    // Trimming the name or a file gone since the last check leaves nothing to load.
    UpdateOKButton();
    return btnOK->isEnabled();
}

void TfrmLoad::showEvent(QShowEvent* event)
{
    TMemoryFileDialog::showEvent(event);
    UpdateOKButton();
}
