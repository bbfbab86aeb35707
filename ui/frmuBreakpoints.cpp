#include "frmuBreakpoints.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "uEditBox.h"
#include "HexText.h"

TfrmBreakpoints::TfrmBreakpoints(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Breakpoints"));
    auto* column = new QVBoxLayout(this);
    lbBreakpoints = new QListWidget(this);
    column->addWidget(lbBreakpoints);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Address:"), this));
    edBreakpointAddress = new QLineEdit(this);
    edBreakpointAddress->setMaxLength(4);
    edBreakpointAddress->setFixedWidth(48);
    UpperCaseTyping(edBreakpointAddress);
    row->addWidget(edBreakpointAddress);
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnRemove = new QPushButton(QStringLiteral("Remove"), this);
    // Enter in the address box adds it rather than closing the dialog.
    btnAdd->setAutoDefault(false);
    btnRemove->setAutoDefault(false);
    row->addWidget(btnAdd);
    row->addWidget(btnRemove);
    column->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBreakpoints::AddTyped);
    connect(edBreakpointAddress, &QLineEdit::returnPressed, this, &TfrmBreakpoints::AddTyped);
    connect(btnRemove, &QPushButton::clicked, this, [this] { delete lbBreakpoints->currentItem(); });
}

void TfrmBreakpoints::SetBreakpoints(const std::vector<TAddressBreakpoint>& list)
{
    lbBreakpoints->clear();
    for (const TAddressBreakpoint& b : list) AddEntry(b);
}

std::vector<TAddressBreakpoint> TfrmBreakpoints::Breakpoints() const
{
    std::vector<TAddressBreakpoint> list;
    for (int i = 0; i < lbBreakpoints->count(); ++i) {
        const QListWidgetItem* item = lbBreakpoints->item(i);
        list.push_back({static_cast<std::uint16_t>(HexToIntDef(item->text().toStdString(), 0)),
                        item->checkState() == Qt::Checked});
    }
    return list;
}

void TfrmBreakpoints::AddTyped()
{
    const std::string text = TrimText(edBreakpointAddress->text().toStdString());
    // Text that is no hexadecimal number stays in the box, selected, to be typed again.
    const std::int32_t value = HexToIntDef(text, -1);
    if (value < 0) {
        edBreakpointAddress->selectAll();
        return;
    }
    const auto address = static_cast<std::uint16_t>(value);
    edBreakpointAddress->clear();
    // An address already listed is selected rather than listed twice.
    const std::vector<TAddressBreakpoint> list = Breakpoints();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Address == address) {
            lbBreakpoints->setCurrentRow(static_cast<int>(i));
            return;
        }
    AddEntry({address, true});
}

void TfrmBreakpoints::AddEntry(const TAddressBreakpoint& b)
{
    auto* item = new QListWidgetItem(QString::fromStdString(IntToHex(b.Address, 4)), lbBreakpoints);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(b.Enabled ? Qt::Checked : Qt::Unchecked);
    lbBreakpoints->setCurrentItem(item);
}
