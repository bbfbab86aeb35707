// The main window: the worksheet, the register and internal RAM view, the memory view and the
// commands around them.
#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "DialectSource.h"
#include "uCGM.h"
#include "HexText.h"
#include "uTrainer.h"

class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QPushButton;
class QTabWidget;
class QAction;
class QTimer;
class TAltComboGrid;
class TLcdPanel;

class QFileSystemWatcher;

class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // The window shows trainer and forwards the user's commands to it; trainer outlives the window.
    explicit TfrmMain(TTrainer& trainer, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Header strip.
    QLabel* lblLocation;
    QLineEdit* edAddress;
    QPushButton* btnRelocate;
    // Worksheet.
    TAltComboGrid* cbgAssembler;
    // Tabs "Register/Int.RAM" and "Memory".
    QTabWidget* pcMemory;
    std::array<QLineEdit*, 21> RegisterBoxes{};  // in focus order: PC, DP, P, ... OC
    QLineEdit *edPC, *edDP, *edP, *edQ, *edR, *edC, *edZ, *edI, *edJ, *edA, *edB, *edX, *edY, *edK, *edL, *edM,
        *edN, *edIA, *edIB, *edFO, *edOC;
    TAltComboGrid* cbgInternalRAM;
    QPushButton *btnM1k, *btnM128, *btnP128, *btnP1K;
    QLineEdit* edAddress2;
    TAltComboGrid* cbgMemory;
    // Footer.
    QPushButton *btnInitialize, *btnStore, *btnExecute, *btnNew, *btnExport, *btnClose;
    // The debugger's buttons beside Execute: "Run" turns into "Stop" while a run goes on.
    QPushButton *btnRun, *btnOver, *btnOut, *btnBack;
    // The Debug menu's commands.
    QAction *acRun, *acStop, *acStepInto, *acStepOver, *acStepOut, *acRunToCursor, *acStepBack,
        *acToggleBreakpoint, *acBreakpoints, *acRealChip;
    // Status bar: how the last run ended, the cycle count, the rule set.
    QLabel *lblRunStatus, *lblCycles, *lblRules;
    QTimer* tmRun;
    // The menu bar's menus and the status bar under the footer.
    QMenuBar* mbMain;
    QMenu *mnFile, *mnEdit, *mnProgram, *mnDebug, *mnHelp;
    QStatusBar* sbMain;
    // The File and Help menus' commands and the File menu's list of recent files.
    QAction *acNew, *acOpen, *acSave, *acSaveAs, *acImport, *acExport, *acClose, *acAbout;
    QAction* acReload;  // reads the worksheet's file again
    QMenu* mnRecent;
    // The Edit menu's way through the lines that do not assemble, and the Program menu's commands.
    QAction *acNextInvalidLine, *acPreviousInvalidLine, *acStore, *acInitialize;
    // Context menu actions.
    QAction *acClipBoard1, *acClipBoard2, *acClipBoard3, *acLoadMemory, *acSaveMemory;

    // The machine model and the LCD: the Machine menu (one command a model), the View menu's LCD
    // command, the LCD panel and the model in the status bar.
    QMenu *mnView, *mnMachine;
    QAction* acShowLcd;
    std::vector<QAction*> acModels;  // in the order of MachineModels()
    TLcdPanel* pnLcd;
    QLabel* lblMachine;

    std::unique_ptr<TAltComboGridMethod> CGM, CGM2, CGM3;
    TTrainer& Trainer;

    std::uint16_t LocateAddress() const { return Trainer.LocateAddress(); }
    std::uint16_t MemoryAddress() const { return Trainer.MemoryAddress(); }

    // Initialize with the views refreshed whatever failed; throws the failure.
    void Initialize();
    // Initialize, then one message with what failed and what was done without.
    void InitializeAndReport();
    void UpdateRegisterView();
    void UpdateMemoryView();
    // Copies the worksheet lines that changed since the last call into the worksheet grid.
    void ShowWorksheetChanges();
    void UpdateRowChecksum(int row);
    void SetMemoryAddress(std::uint16_t address);

    void btnExecuteClick();
    void btnStoreClick();
    void btnExportClick();
    void btnNewClick();
    void btnRelocateClick();
    void btnInitializeClick();
    void btnP128Click();
    void btnP1KClick();
    void btnM128Click();
    void btnM1kClick();
    void acLoadMemoryExecute();
    void acSaveMemoryExecute();

    // The worksheet's file commands. Each that replaces the worksheet asks first while it is changed.
    void acOpenExecute();
    void acSaveExecute();
    void acSaveAsExecute();
    void acImportExecute();
    void acAboutExecute();
    void OpenRecent(const std::filesystem::path& file);
    // Opens file without asking, as the command line does; false after a message about it. A file
    // that starts with LittleC's "; pasm file" line is read as pasm when syntax is Kelvane's.
    bool OpenFile(const std::filesystem::path& file, TSourceSyntax syntax = TSourceSyntax::Kelvane);
    // Open, Import and Save that take longer than this many milliseconds show their progress with a
    // Cancel button; tests set 0 to have the dialog at once.
    void SetProgressDelay(int milliseconds) { FProgressDelay = milliseconds; }
    // File › Reload, and a change on disk while the worksheet has no unsaved edits.
    void acReloadExecute();
    void WorksheetFileChanged();
    // The file watcher follows the worksheet's file.
    void WatchWorksheetFile();
    // "Save changes to NAME?" while the worksheet differs from its file: true when the command may go
    // on (saved or discarded), false for Cancel, a closed box or a save that did not happen.
    bool AskSaveChanges();
    // The file name, a "*" while it differs from the worksheet, and the caption.
    void UpdateTitle();

    // The debugger commands. A run goes on in slices between the window's events until it stops.
    void StartRun(TRunKind kind, std::uint16_t target = 0);
    void StopRun();
    void RunToCursor();
    void StepBack();
    void ToggleBreakpoint(int line);
    void EditBreakpoints();
    void SetRealChipRules(bool on);
    bool Running() const { return Trainer.Running(); }

    // The model goes into the settings file and Initialize runs: memory starts afresh with the
    // model's windows, and the start location moves to its RAM + 100.
    void ChooseModel(const TMachineModel& model);
    void ShowLcd(bool on);
    // The LCD panel, while it is shown, follows the machine.
    void UpdateLcdView();
    // The memory page shows address and its cell becomes the current one.
    void SelectMemoryByte(std::uint16_t address);

    // Reading and rewriting the hexadecimal boxes.
    static std::int32_t ReadHexEdit(const QLineEdit* box);
    static void NormalizeHexEdit(QLineEdit* box);
    void ed_Exit(QLineEdit* box);

    void ShowInvalidMachineCode();
    void FocusWorksheetCell(int col, int row);
    // The OP code cell of the next or previous line that does not assemble becomes the current cell,
    // and the status bar says why it does not.
    void GoToInvalidLine(bool forward);
    void ShowInvalidLine(int line);
    // The export's save dialog with the proposed name; nullopt when the user cancels.
    std::optional<std::filesystem::path> AskExportFileName(const std::string& proposed);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormShow();
    void BuildHeader(class QVBoxLayout* root);
    QWidget* BuildRegisterPage();
    QWidget* BuildMemoryPage();
    void BuildFooter(class QVBoxLayout* root);
    void BuildMenus();
    void SetTabOrder();
    QLineEdit* MakeHexBox(int maxLength, const char* designText, QWidget* parent);
    void CommitBox(QLineEdit* box, std::int32_t value);
    void cbgInternalRAMSetEditText(int ACol, int ARow, const std::string& Value);
    void cbgMemorySetEditText(int ACol, int ARow, const std::string& Value);
    void cbg_KeyUp(TAltComboGrid* grid, int qtKey);
    void MovePageBy(TPageMove move);
    void ShowMemoryAddress();
    void StoreProgram(bool Export);
    void WorksheetRowChanged(TRowChange change, int row);
    // Runs a command; a file error stops it and is shown in a message box.
    template <typename F>
    void Guarded(F&& command);
    void ShowError(const QString& text);
    void BuildFileMenus();
    void BuildEditAndProgramMenus();
    // A menu command with its keys, which work anywhere in the window.
    template <class F>
    QAction* AddMenuAction(QMenu* menu, const char* text, QKeySequence keys, F slot);
    void RebuildRecentMenu();
    // Save to the worksheet's file, or to one the user names when it has none or askName.
    bool SaveWorksheet(bool askName);
    // Open: syntax gets the file type chosen, and the choice is offered first next time.
    std::optional<std::filesystem::path> AskSourceFileName(bool save, TSourceSyntax* syntax = nullptr);
    void ImportImage(const QString& proposedFile);
    // The worksheet, the location box and the title after a command replaced the worksheet.
    void ShowNewWorksheet();
    // Runs command(progress) under a window-modal progress dialog labelled label, shown once the
    // command has taken FProgressDelay ms; the status bar shows the trainer's word on it.
    template <typename F>
    std::optional<std::string> WithProgress(const QString& label, F&& command);
    // Keeps file's folder and, asRecent, the file in the recent files; a settings file that cannot
    // be written gives a message.
    void RememberFile(const std::filesystem::path& file, bool asRecent = true);
    QString StartFolder() const;

    QString FCaption;  // "Kelvane", and its version from the first showing on
    QString FOpenFilter;  // the file type last chosen in the Open dialog
    QFileSystemWatcher* FWatcher;

    void BuildDebugMenu();
    void BuildMachineMenus(class QVBoxLayout* root);
    void ShowMachineModel();
    void RunSlice();
    void EndRun();
    void SetRunningLook(bool running);
    // The box with the focus commits what was typed into it, as leaving it would.
    void CommitFocusedBox();
    // The same for the box or the grid cell with the focus.
    void CommitFocusedEdit();
    // The views, with the cells the last command changed in their colour.
    void ShowMachine();
    void ShowChangedCells();
    void ShowStatus();

    QSet<QString> FShownFileErrors;  // settings file errors already shown
    std::bitset<32> FChangedBoxes;  // the register boxes shown in the changed colour
    std::chrono::steady_clock::time_point FLastRefresh;
    bool FShown = false;
    bool FShowingLines = false;  // the grid's own row reports are the worksheet's changes shown
    std::vector<QLineEdit*> FHexBoxes;
    int FProgressDelay = 500;
    bool FLongCommand = false;       // a file command with a progress dialog goes on
    bool FFileChangedMeanwhile = false;  // the worksheet's file changed on disk during it
};
