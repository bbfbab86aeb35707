// "Load from file": collects the load address and the name of an existing memory image.
#pragma once

#include <cstdint>

#include "uMemoryFileDialog.h"

class QFileDialog;

class TfrmLoad : public TMemoryFileDialog {
    Q_OBJECT
public:
    explicit TfrmLoad(QWidget* parent = nullptr);

    std::uint16_t LoadAddress() const { return FLoadAddress; }
    // The setter rewrites the box as four upper-case hexadecimal digits.
    void SetLoadAddress(std::uint16_t value);

    QLineEdit* edAddress;
    QFileDialog* odMemory;  // run by RunFileDialog unless that is replaced

protected:
    void AddressExit(QLineEdit* box) override;
    bool CanAccept() override;
    void showEvent(QShowEvent* event) override;

private:
    // OK is enabled exactly while edFilename names an existing file (a directory does not count).
    void UpdateOKButton();

    std::uint16_t FLoadAddress = 0;
};
