// "Save to file": collects the memory range and the file name for a memory image.
#pragma once

#include <cstdint>

#include "uMemoryFileDialog.h"

class QFileDialog;
class QLabel;

class TfrmSave : public TMemoryFileDialog {
    Q_OBJECT
public:
    explicit TfrmSave(QWidget* parent = nullptr);

    std::uint16_t StartAddress() const { return FStartAddress; }
    std::uint16_t EndAddress() const { return FEndAddress; }
    // The setters rewrite their box as four upper-case hexadecimal digits.
    void SetStartAddress(std::uint16_t value);
    void SetEndAddress(std::uint16_t value);

    // "(n bytes)" with n = end - start + 1, negative when the range is reversed.
    void UpdateByteCount();

    QLineEdit* edStart;
    QLineEdit* edEnd;
    QLabel* lblBytes;
    QFileDialog* sdMemory;  // run by RunFileDialog unless that is replaced

protected:
    void AddressExit(QLineEdit* box) override;
    // A range whose end lies before its start is refused; a typed name of a file that exists asks
    // before it is replaced, as the file dialog does.
    bool CanAccept() override;

private:
    std::uint16_t FStartAddress = 0;
    std::uint16_t FEndAddress = 0xFFFF;
};
