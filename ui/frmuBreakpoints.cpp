/*
 * Edits a list of breakpoints held in two places: the list widget has the order, the text and the
 * check marks, FEntries the entries as they were added. Each item carries its index into FEntries,
 * so removing an item leaves an unused entry there and the other indices stay right.
 * SetBreakpoints and AddTyped both add through AddEntry, and Breakpoints joins the two again.
 * EntryText is asked once, when an item is made, so it has to be set before SetBreakpoints.
 */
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
    // Deleting an item also takes it out of its list widget; with no current item the pointer is
    // null and delete does nothing.
    connect(btnRemove, &QPushButton::clicked, this, [this] { delete lbBreakpoints->currentItem(); });
}

void TfrmBreakpoints::SetBreakpoints(const std::vector<TBreakpointEntry>& list)
{
    lbBreakpoints->clear();
    // Cleared together with the list, as the indices in the items count from the start of
    // FEntries.
    FEntries.clear();
    for (const TBreakpointEntry& b : list) AddEntry(b);
}

std::vector<TBreakpointEntry> TfrmBreakpoints::Breakpoints() const
{
    std::vector<TBreakpointEntry> list;
    for (int i = 0; i < lbBreakpoints->count(); ++i) {
        const QListWidgetItem* item = lbBreakpoints->item(i);
        // Found by the stored index and not by the row: once the first of three items is removed,
        // row 0 holds index 1.
        TBreakpointEntry entry = FEntries[item->data(Qt::UserRole).toULongLong()];
        // Items of line breakpoints get no check state in AddEntry, so reading one would switch
        // them off; they keep the Enabled they came with.
        if (!entry.OnLine) entry.Enabled = item->checkState() == Qt::Checked;
        list.push_back(entry);
    }
    return list;
}

void TfrmBreakpoints::AddTyped()
{
    const std::string text = TrimText(edBreakpointAddress->text().toStdString());
    // Text that is no hexadecimal number stays in the box, selected, to be typed again.
    const std::int32_t value = HexToIntDef(text, -1);
    // The box takes four characters at most, so a number is at most FFFF: a negative value means
    // bad or empty text, and the cast below loses nothing.
    if (value < 0) {
        edBreakpointAddress->selectAll();
        return;
    }
    const auto address = static_cast<std::uint16_t>(value);
    edBreakpointAddress->clear();
    // An address already listed is selected rather than listed twice.
    const std::vector<TBreakpointEntry> list = Breakpoints();
    // Breakpoints returns the entries in row order, so i is also the row to select.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Address == address) {
            lbBreakpoints->setCurrentRow(static_cast<int>(i));
            return;
        }
    AddEntry(EntryFor ? EntryFor(address) : TBreakpointEntry{address, true, std::nullopt, false});
}

void TfrmBreakpoints::AddEntry(const TBreakpointEntry& b)
{
    const std::string text = EntryText ? EntryText(b) : IntToHex(b.Address, 4);
    auto* item = new QListWidgetItem(QString::fromStdString(text), lbBreakpoints);
    // Taken before push_back, the size is the index that b is about to get.
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(FEntries.size()));
    FEntries.push_back(b);
    // A line's breakpoint is on while it is listed; those by address can be switched off.
    if (!b.OnLine) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    // The newest entry becomes current, so Remove right after Add takes it out again; after
    // SetBreakpoints the last one is current.
    lbBreakpoints->setCurrentItem(item);
}
