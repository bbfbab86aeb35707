/*
 * Builds the save dialog on top of the shared memory-file dialog and keeps a start and an end
 * address beside the shared file name. An address goes from its box into its field when the box is
 * left or OK is pressed: the base class calls AddressExit, which parses the text and runs a
 * setter, and the setter rewrites the box and the byte count. CanAccept judges the fields, not the
 * boxes, so it relies on that step having come first.
 */
#include "frmuSave.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "HexText.h"
#include "LongMessage.h"

#include <algorithm>
#include <filesystem>

TfrmSave::TfrmSave(QWidget* parent) : TMemoryFileDialog(QStringLiteral("Save to file"), parent)
{
    edStart = AddAddressBox(QStringLiteral("&Start address:"), 16, 92, QStringLiteral("0000"));
    edEnd = AddAddressBox(QStringLiteral("&End address:"), 168, 244, QStringLiteral("FFFF"));
    lblBytes = new QLabel(QStringLiteral("(xxxx bytes)"), this);
    // The count keeps its right edge and starts after the end box, wherever the font put that.
    const int left = std::max(291, RowRight() + 4);
    // With the design places the end box ends at 244 + 41 = 285, so 291 wins and the label is 126
    // wide. A larger left only narrows it; the right edge stays at 417.
    lblBytes->setGeometry(left, 13, 291 + 126 - left, 15);
    lblBytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The base constructor made the file name and the buttons first, so creation order would put
    // the addresses last. Down and Up follow this chain as well.
    setTabOrder(edStart, edEnd);
    setTabOrder(edEnd, edFilename);
    setTabOrder(edFilename, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnRef);
    edStart->setFocus();

    sdMemory = AddFileDialog(true);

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

void TfrmSave::UpdateByteCount()
{
    // The sum needs int: 0000 to FFFF gives 65536, which would wrap to 0 in 16 bits.
    const int n = int(FEndAddress) - int(FStartAddress) + 1;
    lblBytes->setText(QStringLiteral("(") + QLocale().toString(n) + QStringLiteral(" bytes)"));
}

void TfrmSave::AddressExit(QLineEdit* box)
{
    // The address boxes are read as typed, without trimming.
    const auto value = static_cast<std::uint16_t>(HexToIntDef(box->text().toStdString(), 0));
    if (box == edStart) SetStartAddress(value);
    else if (box == edEnd) SetEndAddress(value);
}

bool TfrmSave::CanAccept()
{
    // Equal addresses pass, as they mean one byte.
    if (FEndAddress < FStartAddress) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The end address %1 lies before the start address %2: there is nothing to save.")
                                 .arg(edEnd->text(), edStart->text()));
        edEnd->setFocus();
        return false;
    }
    const QString name = FileName();
    const QByteArray bytes = name.toUtf8();
    std::error_code error;
    // A path built from a u8string is read as UTF-8 on every platform, so names outside ASCII
    // survive.
    const bool exists = std::filesystem::exists(std::filesystem::path(std::u8string(bytes.begin(), bytes.end())), error);
    if (!exists || name == PickedName()) return true;
    QMessageBox box(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Yes | QMessageBox::No, this);
    SetMessageText(box, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes) return true;
    edFilename->setFocus();
    return false;
}
