// "Breakpoints": the list of breakpoints by address, each added, removed, enabled or disabled. The
// dialog edits a copy; the caller takes Breakpoints() when it is accepted.
#pragma once

#include <QDialog>

#include <vector>

#include "uTrainer.h"

class QListWidget;
class QLineEdit;
class QPushButton;

class TfrmBreakpoints : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBreakpoints(QWidget* parent = nullptr);

    void SetBreakpoints(const std::vector<TAddressBreakpoint>& list);
    // In list order; the check box of an entry is its Enabled.
    std::vector<TAddressBreakpoint> Breakpoints() const;

    QListWidget* lbBreakpoints;
    QLineEdit* edBreakpointAddress;
    QPushButton *btnAdd, *btnRemove;

private:
    // The address typed, as four hexadecimal digits; an address already listed is not added twice.
    void AddTyped();
    void AddEntry(const TAddressBreakpoint& b);
};
