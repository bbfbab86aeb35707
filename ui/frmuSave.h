// "Save to file": collects the memory range and the file name for a memory image.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSave : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSave(QWidget* parent = nullptr);

    std::uint16_t StartAddress() const { return FStartAddress; }
    std::uint16_t EndAddress() const { return FEndAddress; }
    QString FileName() const { return FFileName; }
    // The setters rewrite their box: addresses as four upper-case hexadecimal digits.
    void SetStartAddress(std::uint16_t value);
    void SetEndAddress(std::uint16_t value);
    void SetFileName(const QString& value);

    // "(n bytes)" with n = end - start + 1, negative when the range is reversed.
    void UpdateByteCount();

    // Runs the file dialog and gives the chosen path, or an empty text when none was chosen.
    // Runs sdMemory unless replaced.
    std::function<QString()> RunFileDialog;

    QLineEdit* edStart;
    QLineEdit* edEnd;
    QLabel* lblBytes;
    QLineEdit* edFilename;
    QPushButton* btnRef;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QFileDialog* sdMemory;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void ed_Exit(QLineEdit* box);
    bool ed_KeyDown(QKeyEvent* event);
    void btnRefClick();
    void btnOKClick();

    std::uint16_t FStartAddress = 0;
    std::uint16_t FEndAddress = 0xFFFF;
    QString FFileName;
    bool FShown = false;
};
