// "Load from file": collects the load address and the name of an existing memory image.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QFileDialog;
class QLineEdit;
class QPushButton;

class TfrmLoad : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoad(QWidget* parent = nullptr);

    std::uint16_t LoadAddress() const { return FLoadAddress; }
    QString FileName() const { return FFileName; }
    // The setters rewrite their box: the address as four upper-case hexadecimal digits.
    void SetLoadAddress(std::uint16_t value);
    void SetFileName(const QString& value);

    // Runs the file dialog and gives the chosen path, or an empty text when none was chosen.
    // Runs odMemory unless replaced.
    std::function<QString()> RunFileDialog;

    QLineEdit* edAddress;
    QLineEdit* edFilename;
    QPushButton* btnRef;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QFileDialog* odMemory;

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
    // OK is enabled exactly while edFilename names an existing file (a directory does not count).
    void UpdateOKButton();

    std::uint16_t FLoadAddress = 0;
    QString FFileName;
    bool FShown = false;
};
