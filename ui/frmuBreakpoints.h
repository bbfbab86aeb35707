// "Breakpoints": every breakpoint, those on worksheet lines and those by address, each added,
// removed, enabled or disabled. The dialog edits a copy; the caller takes Breakpoints() when it is
// accepted. What an entry says and which line an address has come from the trainer.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "uTrainer.h"

class QListWidget;
class QLineEdit;
class QPushButton;

class TfrmBreakpoints : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBreakpoints(QWidget* parent = nullptr);

    std::function<TBreakpointEntry(std::uint16_t)> EntryFor;
    std::function<std::string(const TBreakpointEntry&)> EntryText;

    void SetBreakpoints(const std::vector<TBreakpointEntry>& list);
    // In list order; the check box of an entry is its Enabled (a line's breakpoint is on while listed).
    std::vector<TBreakpointEntry> Breakpoints() const;

    QListWidget* lbBreakpoints;
    QLineEdit* edBreakpointAddress;
    QPushButton *btnAdd, *btnRemove;

private:
    // The address typed, as four hexadecimal digits; an address already listed is not added twice.
    void AddTyped();
    void AddEntry(const TBreakpointEntry& b);

    std::vector<TBreakpointEntry> FEntries;  // by the index each item holds
};
