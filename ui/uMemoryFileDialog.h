// What the load and save dialogs share: the file-name row, OK and Cancel, the keyboard rules of
// their boxes, and the name that reaches the main window only after OK.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QFileDialog;
class QLineEdit;
class QPushButton;

class TMemoryFileDialog : public QDialog {
    Q_OBJECT
public:
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value);

    // Runs the file dialog and gives the chosen path, or an empty text when none was chosen.
    std::function<QString()> RunFileDialog;

    QLineEdit* edFilename;
    QPushButton* btnRef;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    TMemoryFileDialog(const QString& caption, QWidget* parent);

    // An address box at the top row of the dialog, with its label; watched like every box.
    QLineEdit* AddAddressBox(const QString& label, int labelX, int boxX, const QString& designText);
    // Where the top row's last box ends.
    int RowRight() const { return FRowRight; }
    // The file dialog behind "…", for saving or for opening an existing file; RunFileDialog runs it.
    QFileDialog* AddFileDialog(bool save);
    // Leaving an address box; the file-name box is handled here.
    virtual void AddressExit(QLineEdit* box) = 0;
    // Whether OK may close the dialog now, after the box being edited was taken.
    virtual bool CanAccept() { return true; }
    // The name the file dialog gave last, which it has already asked about; empty when none.
    const QString& PickedName() const { return FPickedName; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ed_Exit(QLineEdit* box);
    void btnRefClick();
    void btnOKClick();

    QString FFileName;
    QString FPickedName;
    bool FShown = false;
    int FRowRight = 0;
};
