/*
 * Builds the main window of an SC61860 trainer in code, turns clicks, keys and typed text into
 * calls on Trainer, and copies the results back into the views. Trainer holds the machine and the
 * worksheet; the grids and boxes only display them, so a command commits typed text, calls Trainer
 * and then refreshes with ShowWorksheetChanges, UpdateRegisterView, UpdateMemoryView or
 * ShowStatus. The constructor makes the widgets, and the first showEvent runs FormShow, which
 * installs the key handlers and initializes the machine. A longer run is cut into slices driven by
 * tmRun, so that the window stays responsive. Commands that replace the worksheet ask
 * AskSaveChanges first, and slow file work runs inside WithProgress.
 */
#include "frmuMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "AltCmbGrid.h"
#include "ElidingLabel.h"
#include "frmuBreakpoints.h"
#include "frmuLoad.h"
#include "frmuSave.h"
#include "LongMessage.h"
#include "SourceReading.h"
#include "uFileIO.h"
#include "uWorksheetSource.h"
#include "uClipboard.h"
#include "uEditBox.h"
#include "uRegisters.h"
#include "uSC61860Const.h"
#include "uTheme.h"

namespace {
// Titles the window until the first showing and the plain message boxes after that. FCaption
// starts as a copy, to which FormShow adds the version.
const QString kCaption = QStringLiteral("Kelvane");
const QString kVersion = QStringLiteral("ver 0.98");

// The filter texts double as keys: AskSourceFileName compares the chosen filter with kPasmFilter
// and kYasmFilter to tell which syntax the user picked, so these two must stay different from each
// other and from the rest.
const QString kSourceFilter = QStringLiteral("Kelvane worksheet (*.asm)");
const QString kPasmFilter = QStringLiteral("pasm source (*.asm *.s *.lib *.inc *.txt)");
const QString kYasmFilter = QStringLiteral("YASM source (*.asm *.s *.inc *.txt)");
const QString kAllFilesFilter = QStringLiteral("All files (*)");

// Goes through UTF-8 because path::string() on Windows uses the local code page and could lose
// characters. ToPath is the way back.
QString FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The char8_t text tells the path constructor that the bytes are UTF-8, whatever the platform's
// narrow encoding is.
std::filesystem::path ToPath(const QString& text)
{
    // Held in a named variable so that the bytes outlive the pointer taken from them in the next
    // statement.
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                               static_cast<std::size_t>(utf8.size())));
}

// A dropped memory image is imported; anything else is read as a worksheet source file.
bool IsMemoryImageName(const QString& file)
{
    return ProgramFileKind(ToPath(file)) == TProgramFileKind::Image;
}

// The one local file of a drag, or an empty text.
QString DroppedFile(const QMimeData* mime)
{
    // A drag of two files gives an empty text, just like one of no files, so dragEnterEvent does
    // not accept it and dropEvent ignores it. A web address fails at the isLocalFile test below.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString Hex(std::uint32_t value, int digits) { return QString::fromStdString(IntToHex(value, digits)); }

// The widths add up to 600, which fits the 631 pixels that the worksheet gets in the default
// window (920 less 289 for the tab area).
constexpr std::array<int, kWorksheetColCount> kWorksheetColWidths{14, 64, 64, 64, 140, 64, 190};
// Room beyond those widths goes to the columns of texts and bytes; marker and address keep theirs.
constexpr std::array<int, kWorksheetColCount> kWorksheetColWeights{0, 0, 64, 64, 140, 64, 190};
constexpr int kWorksheetRowHeight = 24;

// Captions and column kinds of the worksheet grid, made with 2 fixed columns and 1 fixed row.
void SetupWorksheetGrid(TGridData& grid)
{
    // Indexed by column, so the captions have to stand in the order of the col constants.
    static constexpr const char* kCaptions[kWorksheetColCount] = {"",        "Address", "M code",     "Label",
                                                                  "OP code", "Operand", "Description"};
    TGridUpdate update(grid);
    grid.SetColCount(kWorksheetColCount);
    for (int col = 0; col < kWorksheetColCount; ++col) {
        grid.SetCell(col, 0, kCaptions[col]);
        TCellKind kind;
        kind.FixedAlignment = 18;
        kind.CellAlignment = col <= colAddress ? 18 : 17;
        // Marker, address and M code take no typing; ShowWorksheetChanges fills them from the
        // worksheet's lines. Input begins at the label column.
        kind.IsInput = col >= colLabel;
        // Only the look of the drop-down is set here. Its entries come from FillOpcodeList, which
        // FormShow calls after the machine was initialized.
        if (col == colOpCode) {
            kind.CellKind = ikComboBox;
            kind.ListWidth = 185;
            kind.ImeMode = 1;
        } else {
            kind.Items.resize(2);  // empty edit mask and number format
        }
        grid.SetCellKind(col, kind);
    }
}

// The OP code column's drop-down entries: the listed mnemonics.
void FillOpcodeList(TGridData& grid)
{
    // Starts from the column's present kind, so the list width and the other settings from
    // SetupWorksheetGrid survive. Clearing the entries first keeps a repeated call from doubling
    // them.
    TCellKind kind = grid.CellKind(colOpCode);
    kind.Items.clear();
    for (std::string& m : ListedMnemonics()) kind.Items.push_back({std::move(m), 0});
    grid.SetCellKind(colOpCode, kind);
}

// The right edge of the register boxes' right column and a gap.
constexpr int kRegisterBoxesRight = 114 + 41 + 15;
// The tab area's width in the smallest and the default window; a wider window widens both the
// worksheet and the tab area, in the shares they have by default.
constexpr int kTabAreaWidth = 289, kDefaultClientWidth = 920, kDefaultClientHeight = 530;

// A page of the tab area whose children are placed by hand, with the internal RAM grid anchored to
// its right edge.
class TRegisterPage : public QWidget {
public:
    using QWidget::QWidget;
    // Null until BuildRegisterPage has made the grid, so a resize before that moves nothing. The
    // page owns the grid as its parent, not through this pointer.
    QWidget* Anchored = nullptr;

protected:
    // The register boxes and their gap end at 114 + 41 + 15 = 170. A page 289 wide gives 289 - 4 -
    // 170 = 115, so the grid starts at 170 with its least width; a page 400 wide gives 226, still
    // starting at 170. On a page narrower than 289 the grid keeps 115 and its left edge moves left
    // instead.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The grid grows into the room right of the register boxes, never narrower than 115.
        const int gridWidth = std::max(115, width() - 4 - kRegisterBoxesRight);
        // Eight pixels stay free above and below the grid. The max keeps the height from going
        // negative while the page is still tiny.
        if (Anchored) Anchored->setGeometry(width() - 4 - gridWidth, 8, gridWidth, std::max(0, height() - 16));
    }
};

QPushButton* FooterButton(const QString& text, QWidget* parent, int width = 75)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(width, 32);
    return button;
}

// A run's slice of work between two looks at the window's events, and the least time between two
// refreshes of the views while it runs.
constexpr auto kRunSlice = std::chrono::milliseconds(8);
// With slices of about 8 ms, four of them make 32 ms and stay below this limit, so roughly every
// fifth slice redraws the views. A shorter interval would take time from the run.
constexpr auto kRefreshInterval = std::chrono::milliseconds(33);

}  // namespace

// The window keeps a reference to the trainer, which therefore has to outlive it. The worksheet
// grid is made in the initializer list with seven columns, two of them fixed, and one fixed row,
// the shape SetupWorksheetGrid expects.
TfrmMain::TfrmMain(TTrainer& trainer, QWidget* parent)
    : QWidget(parent), cbgAssembler(new TAltComboGrid(7, 2, 2, 1, this)), Trainer(trainer), FCaption(kCaption)
{
    setWindowTitle(kCaption);
    setAcceptDrops(true);
    setFont(UiFont(9));

    auto* root = new QVBoxLayout(this);
    mbMain = new QMenuBar(this);
    mnFile = mbMain->addMenu(QStringLiteral("&File"));
    mnEdit = mbMain->addMenu(QStringLiteral("&Edit"));
    mnProgram = mbMain->addMenu(QStringLiteral("&Program"));
    mnDebug = mbMain->addMenu(QStringLiteral("&Debug"));
    mnHelp = mbMain->addMenu(QStringLiteral("&Help"));
    root->setMenuBar(mbMain);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    BuildHeader(root);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    SetupWorksheetGrid(cbgAssembler->Data());
    // The worksheet may already hold lines before the window exists. Marking them all makes the
    // first ShowWorksheetChanges copy each one. The row count is set here as well because that
    // method resizes the grid only when the changes report a new shape.
    Trainer.Worksheet.MarkAllChanged();
    FShowingLines = true;
    cbgAssembler->Data().SetRowCount(cbgAssembler->Data().FixedRows() + Trainer.Worksheet.LineCount());
    FShowingLines = false;
    ShowWorksheetChanges();
    // Installed after the first fill, so that setting up the rows does not come back as lines
    // inserted into the worksheet.
    cbgAssembler->Data().OnRowChange = [this](TRowChange change, int row) { WorksheetRowChanged(change, row); };
    for (int col = 0; col < kWorksheetColCount; ++col) {
        cbgAssembler->SetColWidth(col, kWorksheetColWidths[col]);
        cbgAssembler->SetColStretch(col, kWorksheetColWeights[col]);
    }
    cbgAssembler->SetDefaultRowHeight(kWorksheetRowHeight);
    cbgAssembler->OnSetEditText = [this](int col, int row, const std::string& value) {
        Guarded([&] { Trainer.Worksheet.SetEditText(col, row - cbgAssembler->Data().FixedRows(), value); });
        ShowWorksheetChanges();
        UpdateTitle();
    };
    // Why a line does not assemble shows over its M code.
    cbgAssembler->OnCellToolTip = [this](int col, int row) {
        const int line = row - cbgAssembler->Data().FixedRows();
        // The header row gives line -1 and gets no tip; the upper bound keeps a row without a
        // worksheet line from indexing past the end of Lines.
        if (col != colMCode || line < 0 || line >= Trainer.Worksheet.LineCount()) return QString();
        return QString::fromStdString(Trainer.Worksheet.Lines[line].Problem);
    };
    // A double click moves PC to the line. When the trainer refuses the line, nothing has changed
    // and nothing is redrawn.
    connect(cbgAssembler, &TAltComboGrid::cellDoubleClicked, this, [this](int, int row) {
        if (!Trainer.MovePCToLine(row - cbgAssembler->Data().FixedRows())) return;
        ShowWorksheetChanges();
        UpdateRegisterView();
    });
    // The stretch factors are the default widths, 631 and 289. A body 1840 pixels wide, twice the
    // default, is thus shared out as 1262 and 578.
    body->addWidget(cbgAssembler, kDefaultClientWidth - kTabAreaWidth);

    pcMemory = new QTabWidget(this);
    // The tab area does not shrink below its default width, so a narrower window takes the room
    // from the worksheet: at the least width of 560 it has 271 left.
    pcMemory->setMinimumWidth(kTabAreaWidth);
    pcMemory->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pcMemory->tabBar()->setFocusPolicy(Qt::NoFocus);
    pcMemory->addTab(BuildRegisterPage(), QStringLiteral("Register/Int.RAM"));
    pcMemory->addTab(BuildMemoryPage(), QStringLiteral("Memory"));
    body->addWidget(pcMemory, kTabAreaWidth);
    root->addLayout(body, 1);

    BuildFooter(root);
    sbMain = new QStatusBar(this);
    sbMain->setSizeGripEnabled(false);
    root->addWidget(sbMain);
    // The order of these calls matters. BuildMenus puts actions on all three grids, BuildFileMenus
    // makes the Export action that BuildEditAndProgramMenus then reuses, BuildDebugMenu puts its
    // labels into the status bar made above, and SetTabOrder links widgets that must all exist by
    // then.
    BuildMenus();
    BuildFileMenus();
    BuildEditAndProgramMenus();
    BuildDebugMenu();
    BuildMachineMenus(root);
    SetTabOrder();
    // The content takes the default client area; the menu and status bars come on top of it.
    const int bars = mbMain->sizeHint().height() + sbMain->sizeHint().height();
    resize(kDefaultClientWidth, kDefaultClientHeight + bars);
    setMinimumSize(560, 336 + bars);

    cbgAssembler->DotColumn = colMarker;
    // The grid holds no breakpoint state of its own; it asks here, so a changed breakpoint needs
    // no more than a repaint of the viewport.
    cbgAssembler->RowHasDot = [this](int row) { return Trainer.HasBreakpoint(row - cbgAssembler->Data().FixedRows()); };
    connect(cbgAssembler, &TAltComboGrid::fixedCellClicked, this, [this](int col, int row) {
        if (col == colMarker) ToggleBreakpoint(row - cbgAssembler->Data().FixedRows());
    });
    tmRun = new QTimer(this);
    // A timer with interval 0 fires as soon as the event loop has dealt with what is pending, so
    // slices follow each other closely while clicks and repaints still get their turn in between.
    tmRun->setInterval(0);
    connect(tmRun, &QTimer::timeout, this, &TfrmMain::RunSlice);

    // The header and both pages are built by now, so FHexBoxes is complete. A box made after this
    // loop would not be committed on leaving it.
    for (QLineEdit* box : FHexBoxes) box->installEventFilter(this);
    for (TAltComboGrid* grid : {cbgAssembler, cbgInternalRAM, cbgMemory})
        connect(grid, &TAltComboGrid::keyReleased, this, [this, grid](int key) { cbg_KeyUp(grid, key); });
}

// The behaviour objects go in the reverse order of their making. The grids outlive this body (Qt
// deletes children last), so they stop calling into the window first.
TfrmMain::~TfrmMain()
{
    for (TAltComboGrid* grid : {cbgAssembler, cbgInternalRAM, cbgMemory}) {
        grid->OnSetEditText = nullptr;
        grid->OnKeyDown = nullptr;
    }
    cbgAssembler->Data().OnRowChange = nullptr;
    // The key handlers cleared above dereference these objects, which is why they are released
    // only now.
    CGM3.reset();
    CGM2.reset();
    CGM.reset();
}

// Makes a box for a hexadecimal value. Its entry in FHexBoxes is what gets it committed by
// eventFilter and CommitFocusedBox, and its maximum length is later read back as the number of
// digits to show.
QLineEdit* TfrmMain::MakeHexBox(int maxLength, const char* designText, QWidget* parent)
{
    auto* box = new QLineEdit(QString::fromLatin1(designText), parent);
    box->setMaxLength(maxLength);
    UpperCaseTyping(box);
    FHexBoxes.push_back(box);
    return box;
}

void TfrmMain::BuildHeader(QVBoxLayout* root)
{
    auto* strip = new QWidget(this);
    strip->setFixedHeight(40);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    lblLocation = new QLabel(QStringLiteral("Location:"), strip);
    edAddress = MakeHexBox(4, "C100", strip);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    edAddress->setFixedSize(41, 24);
    btnRelocate = new QPushButton(QStringLiteral("Relocate"), strip);
    btnRelocate->setFixedSize(63, 24);
    connect(btnRelocate, &QPushButton::clicked, this, &TfrmMain::btnRelocateClick);
    row->addWidget(lblLocation);
    row->addWidget(edAddress);
    row->addWidget(btnRelocate);
    row->addStretch(1);
    root->addWidget(strip);
}

// Lays out one box for each entry of RegisterFields. RegisterBoxes[i] belongs to
// RegisterFields[i]; UpdateRegisterView, ShowChangedCells and CommitBox rely on that shared index.
// The page is made without a parent because addTab takes it over.
QWidget* TfrmMain::BuildRegisterPage()
{
    auto* page = new TRegisterPage;
    for (std::size_t i = 0; i < RegisterFields.size(); ++i) {
        const TRegisterField& field = RegisterFields[i];
        // Rows 1 to 7 form the left column, the internal RAM cells the right one.
        const bool left = i < 7;
        // Rows are 28 pixels apart in both columns: entry 6 is the last on the left at 13 + 28 * 6
        // = 181, and entry 7 starts the right column again at 13.
        const int y = 13 + 28 * static_cast<int>(left ? i : i - 7);
        auto* label = new QLabel(QString::fromLatin1(field.Name.data(), field.Name.size()), page);
        label->move(left ? 10 : 92, y);
        // Placeholder text of the right length; UpdateRegisterView replaces it with the machine's
        // values.
        const char* design = field.Digits == 4 ? "FFFF" : field.Digits == 2 ? "FF" : "F";
        QLineEdit* box = MakeHexBox(field.Digits, design, page);
        box->setObjectName(QStringLiteral("ed") + label->text());
        box->setGeometry(left ? 34 : 114, y - 3, field.Digits == 4 ? 41 : field.Digits == 2 ? 25 : 18, 23);
        RegisterBoxes[i] = box;
    }
    // The members stand in the order of RegisterFields. The loop runs to the size of
    // RegisterBoxes, so a field added there needs its member at the same place here, otherwise
    // boxes get the wrong names or the loop runs past the end of this list.
    QLineEdit** named[] = {&edPC, &edDP, &edP, &edQ, &edR, &edC, &edZ, &edI, &edJ, &edA, &edB,
                           &edX, &edY, &edK, &edL, &edM, &edN, &edIA, &edIB, &edFO, &edOC};
    for (std::size_t i = 0; i < RegisterBoxes.size(); ++i) *named[i] = RegisterBoxes[i];

    // One header row and 96 cells (0x60), the count that UpdateRegisterView writes. Cell n is in
    // grid row n + 1.
    cbgInternalRAM = new TAltComboGrid(2, 97, 1, 1, page);
    TGridData& grid = cbgInternalRAM->Data();
    TCellKind no;
    no.IsInput = false;
    no.CellAlignment = no.FixedAlignment = 18;
    TCellKind data;
    data.CellAlignment = data.FixedAlignment = 18;
    grid.SetCellKind(0, no);
    grid.SetCellKind(1, data);
    grid.SetCell(0, 0, "No");
    grid.SetCell(1, 0, "Data");
    cbgInternalRAM->SetColWidth(0, 32);
    cbgInternalRAM->SetColWidth(1, 64);
    cbgInternalRAM->SetColStretch(0, 32);
    cbgInternalRAM->SetColStretch(1, 64);
    cbgInternalRAM->SetDefaultRowHeight(22);
    cbgInternalRAM->SetAlwaysShowEditor(true);
    cbgInternalRAM->RowKeysEndEdit = false;
    cbgInternalRAM->OnSetEditText = [this](int col, int row, const std::string& value) {
        cbgInternalRAMSetEditText(col, row, value);
    };
    page->Anchored = cbgInternalRAM;
    return page;
}

QWidget* TfrmMain::BuildMemoryPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(page);
    strip->setFixedHeight(34);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    auto pageButton = [&](const char* text) {
        auto* button = new QPushButton(QString::fromLatin1(text), strip);
        button->setFixedSize(39, 24);
        // Out of the Tab order, but a click still takes the focus, so the cell or box left commits first.
        button->setFocusPolicy(Qt::ClickFocus);
        return button;
    };
    btnM1k = pageButton("-1K");
    btnM128 = pageButton("-128");
    auto* label = new QLabel(QStringLiteral("Address:"), strip);
    edAddress2 = MakeHexBox(4, "C100", strip);
    edAddress2->setObjectName(QStringLiteral("edAddress2"));
    edAddress2->setFixedSize(41, 24);
    btnP128 = pageButton("+128");
    btnP1K = pageButton("+1K");
    row->addWidget(btnM1k);
    row->addWidget(btnM128);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(edAddress2);
    row->addWidget(btnP128);
    row->addWidget(btnP1K);
    connect(btnM1k, &QPushButton::clicked, this, &TfrmMain::btnM1kClick);
    connect(btnM128, &QPushButton::clicked, this, &TfrmMain::btnM128Click);
    connect(btnP128, &QPushButton::clicked, this, &TfrmMain::btnP128Click);
    connect(btnP1K, &QPushButton::clicked, this, &TfrmMain::btnP1KClick);
    column->addWidget(strip);

    // Ten columns hold the row's address, eight bytes and the checksum. The 16 rows below the
    // header make a page of 128 bytes, the step of the -128 and +128 buttons.
    cbgMemory = new TAltComboGrid(10, 17, 1, 1, page);
    cbgMemory->setFont(MonoFont(8));
    TGridData& grid = cbgMemory->Data();
    static constexpr const char* kCaptions[] = {"ADDR", "+0", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "CS"};
    for (int col = 0; col < 10; ++col) {
        TCellKind kind;
        kind.CellAlignment = kind.FixedAlignment = 18;
        // Only the eight byte columns can be typed into. The address and the checksum are worked
        // out from the page start and the memory.
        kind.IsInput = col >= 1 && col <= 8;
        grid.SetCellKind(col, kind);
        grid.SetCell(col, 0, kCaptions[col]);
        cbgMemory->SetColWidth(col, col == 0 ? 36 : 24);
        cbgMemory->SetColStretch(col, col == 0 ? 36 : 24);
    }
    cbgMemory->SetDefaultRowHeight(20);
    cbgMemory->SetStretchRows(true);
    cbgMemory->SetAlwaysShowEditor(true);
    cbgMemory->RowKeysEndEdit = false;
    cbgMemory->OnSetEditText = [this](int col, int row, const std::string& value) {
        cbgMemorySetEditText(col, row, value);
    };
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(8, 8, 8, 8);
    holder->addWidget(cbgMemory);
    column->addLayout(holder, 1);
    return page;
}

void TfrmMain::BuildFooter(QVBoxLayout* root)
{
    auto* strip = new QWidget(this);
    strip->setFixedHeight(48);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    btnInitialize = FooterButton(QStringLiteral("Initialize"), strip);
    btnStore = FooterButton(QStringLiteral("Store"), strip);
    btnExecute = FooterButton(QStringLiteral("Execute"), strip);
    btnRun = FooterButton(QStringLiteral("Run"), strip, 52);
    btnOver = FooterButton(QStringLiteral("Over"), strip, 52);
    btnOut = FooterButton(QStringLiteral("Out"), strip, 52);
    btnBack = FooterButton(QStringLiteral("Back"), strip, 52);
    btnNew = FooterButton(QStringLiteral("New"), strip);
    btnExport = FooterButton(QStringLiteral("Export..."), strip);
    btnClose = FooterButton(QStringLiteral("Close"), strip);
    for (QPushButton* button : {btnInitialize, btnStore, btnExecute, btnRun, btnOver, btnOut, btnBack, btnNew, btnExport})
        row->addWidget(button);
    row->addStretch(1);
    row->addWidget(btnClose);
    connect(btnInitialize, &QPushButton::clicked, this, &TfrmMain::btnInitializeClick);
    connect(btnStore, &QPushButton::clicked, this, &TfrmMain::btnStoreClick);
    connect(btnExecute, &QPushButton::clicked, this, &TfrmMain::btnExecuteClick);
    // One button both starts and stops. SetRunningLook changes its caption, and leaves it enabled
    // during a run so that it can be clicked as Stop.
    connect(btnRun, &QPushButton::clicked, this, [this] {
        if (Running()) StopRun();
        else StartRun(TRunKind::Run);
    });
    connect(btnOver, &QPushButton::clicked, this, [this] { StartRun(TRunKind::StepOver); });
    connect(btnOut, &QPushButton::clicked, this, [this] { StartRun(TRunKind::StepOut); });
    connect(btnBack, &QPushButton::clicked, this, &TfrmMain::StepBack);
    connect(btnNew, &QPushButton::clicked, this, &TfrmMain::btnNewClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmMain::btnExportClick);
    // Closing goes through closeEvent, so this button asks about unsaved changes just as the title
    // bar's does.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    root->addWidget(strip);
}

void TfrmMain::BuildMenus()
{
    auto action = [this](const char* text) { return new QAction(QString::fromLatin1(text), this); };
    // One action for each grid, because each is tied to the grid it copies.
    acClipBoard1 = action("Copy to clipboard");
    acClipBoard2 = action("Copy to clipboard");
    acClipBoard3 = action("Copy to clipboard");
    acLoadMemory = action("Load from file...");
    acSaveMemory = action("Save to file...");
    connect(acClipBoard1, &QAction::triggered, this, [this] { CopyGridToClipboard(*cbgAssembler); });
    connect(acClipBoard2, &QAction::triggered, this, [this] { CopyGridToClipboard(*cbgInternalRAM); });
    connect(acClipBoard3, &QAction::triggered, this, [this] { CopyGridToClipboard(*cbgMemory); });
    connect(acLoadMemory, &QAction::triggered, this, &TfrmMain::acLoadMemoryExecute);
    connect(acSaveMemory, &QAction::triggered, this, &TfrmMain::acSaveMemoryExecute);
    cbgAssembler->addAction(acClipBoard1);
    cbgInternalRAM->addAction(acClipBoard2);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    cbgMemory->addActions({acClipBoard3, separator, acLoadMemory, acSaveMemory});
}

void TfrmMain::SetTabOrder()
{
    // Each setTabOrder call puts the second widget right behind the first, so the pairs have to be
    // linked from front to back. The register boxes come in the order of RegisterFields. This is
    // also the chain that eventFilter follows when a key moves the focus on from a box.
    std::vector<QWidget*> order{edAddress, btnRelocate, cbgAssembler};
    order.insert(order.end(), RegisterBoxes.begin(), RegisterBoxes.end());
    order.insert(order.end(), {cbgInternalRAM, edAddress2, cbgMemory, btnInitialize, btnStore, btnExecute, btnRun,
                               btnOver, btnOut, btnBack, btnNew, btnExport, btnClose});
    for (std::size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
    QWidget::setTabOrder(order.back(), order.front());
}

// Qt sends a show event each time the window appears again after being hidden, but the start-up
// sequence must run once. The flag is set before FormShow because that can open a message box,
// whose event loop may deliver further events to this window.
void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FShown) return;
    FShown = true;
    FormShow();
}

// The start-up sequence, once, on the first showing.
void TfrmMain::FormShow()
{
    // Turns the caption into "Kelvane ver 0.98". A second pass through here would add the version
    // again, one reason why showEvent lets FormShow run only once.
    FCaption += QLatin1Char(' ') + kVersion;
    UpdateTitle();
    pcMemory->setCurrentIndex(0);

    // Each grid gets a key helper of its own. The helper is made before the handler that
    // dereferences it is installed, and the destructor takes both away in the opposite order.
    CGM = std::make_unique<TAltComboGridMethod>();
    cbgAssembler->OnKeyDown = [this](int& key, TShiftState shift) {
        CGM->OnKeyDown_Editor(cbgAssembler->Data(), key, shift);
    };
    cbgAssembler->Data().SetCurrent(colLabel, 1);

    CGM2 = std::make_unique<TAltComboGridMethod>();
    cbgInternalRAM->OnKeyDown = [this](int& key, TShiftState shift) {
        CGM2->OnKeyDown_EditorFix(cbgInternalRAM->Data(), key, shift);
    };
    cbgInternalRAM->Data().SetCurrent(1, 1);

    CGM3 = std::make_unique<TAltComboGridMethod>();
    cbgMemory->OnKeyDown = [this](int& key, TShiftState shift) {
        CGM3->OnKeyDown_EditorFix(cbgMemory->Data(), key, shift);
    };
    cbgMemory->Data().SetCurrent(1, 1);

    // Whatever Initialize could not do, the window starts from the values it did set, and says once
    // what failed.
    InitializeAndReport();

    // A RAM window at 0xFF00 or above would give a five-digit sum; the box shows the low 16 bits
    // that the start location keeps.
    edAddress->setText(Hex(static_cast<std::uint16_t>(Trainer.Machine().RamStart + 0x100), 4));
    FillOpcodeList(cbgAssembler->Data());

    // The location box is committed as if the focus had passed through it.
    ed_Exit(edAddress);
    cbgAssembler->setFocus();
}

// Runs a command and shows a std::exception as a message, because Qt does not support exceptions
// that leave a slot or event handler. What follows the throwing statement inside the command is
// skipped, so a refresh that has to happen either way belongs after the call, and one meant only
// for success belongs inside it.
template <typename F>
void TfrmMain::Guarded(F&& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void TfrmMain::ShowError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, kCaption, QString(), QMessageBox::Ok, this);
    SetMessageText(box, text);
    box.exec();
}

void TfrmMain::Initialize()
{
    // The views show what Initialize did, also when a step failed; then the failure goes on.
    std::exception_ptr failure;
    try {
        Trainer.Initialize();
    } catch (...) {
        failure = std::current_exception();
    }
    // The trainer decides which rules are in force and the menu only mirrors them. setChecked does
    // not emit triggered, the signal the action is connected to, so this does not run
    // SetRealChipRules.
    acRealChip->setChecked(Trainer.Rules() == TRuleSet::Chip);
    ShowMachineModel();
    ShowStatus();
    RebuildRecentMenu();
    ShowWorksheetChanges();
    UpdateRegisterView();
    ShowMemoryAddress();
    UpdateMemoryView();
    if (failure) std::rethrow_exception(failure);
}

// Gathers the exception, if there was one, and the trainer's notices into one message, so that
// start-up shows at most one box for them. Without either there is no box.
void TfrmMain::InitializeAndReport()
{
    QStringList lines;
    try {
        Initialize();
    } catch (const std::exception& e) {
        const QString error = QString::fromLocal8Bit(e.what());
        // RememberFile looks in this set, so a failure already reported here is not shown again
        // with the same text when a file is opened.
        FShownFileErrors.insert(error);
        lines << error;
    }
    for (const std::string& notice : Trainer.Notices) lines << QString::fromStdString(notice);
    if (!lines.isEmpty()) ShowError(lines.join(QLatin1Char('\n')));
}

void TfrmMain::btnInitializeClick()
{
    InitializeAndReport();
}

void TfrmMain::btnExecuteClick()
{
    if (Running()) return;
    Trainer.Execute();
    ShowWorksheetChanges();
    ShowMachine();
}

void TfrmMain::btnStoreClick()
{
    Guarded([this] { StoreProgram(false); });
}

void TfrmMain::btnExportClick()
{
    Guarded([this] { StoreProgram(true); });
}

// PC and the marker move even when the worksheet turns out to be invalid; the register view then
// shows the new PC too, so that it never shows a value the machine no longer has.
void TfrmMain::StoreProgram(bool Export)
{
    // Shared by Store and Export. A store that meets an invalid line reports that line, and the
    // path for Export is never reached; both callers wrap the method in Guarded, so an exception
    // from Trainer ends up as a message.
    const TStoreResult result = Trainer.Store();
    ShowStatus();
    ShowWorksheetChanges();
    // The message comes first, and the cursor is placed on the line after it was closed, so that
    // the user returns to the cell that needs work. InvalidLine is read only when nothing was
    // stored.
    if (!result.Stored()) {
        ShowInvalidMachineCode();
        ShowInvalidLine(*result.InvalidLine);
        UpdateRegisterView();
        return;
    }
    UpdateRegisterView();
    UpdateMemoryView();
    // A file name is asked for only after a successful store. Cancelling the dialog writes no file
    // but leaves the program stored in memory.
    if (!Export) return;
    const std::optional<std::filesystem::path> path = AskExportFileName(Trainer.ProposedExportName());
    if (path) Trainer.ExportTo(*path);
}

void TfrmMain::btnNewClick()
{
    // Stops here on Cancel, and also when the user chose Save but nothing was saved.
    if (!AskSaveChanges()) return;
    Trainer.New();
    ShowWorksheetChanges();
    UpdateTitle();
    FocusWorksheetCell(colLabel, cbgAssembler->Data().FixedRows());
}

void TfrmMain::btnRelocateClick()
{
    Trainer.Relocate();
    ShowWorksheetChanges();
}

// Brings the worksheet grid up to date with the lines reported as changed since the last call. It
// returns at once when there are none, so commands can call it freely after anything that might
// have touched the worksheet.
void TfrmMain::ShowWorksheetChanges()
{
    const TLineChanges changes = Trainer.Worksheet.TakeChanges();
    if (changes.Empty()) return;
    TGridData& grid = cbgAssembler->Data();
    const std::vector<TWorksheetLine>& lines = Trainer.Worksheet.Lines;
    const int fixed = grid.FixedRows();
    TGridUpdate update(grid);
    const auto show = [&](int i) {
        for (int col = 0; col < kWorksheetColCount; ++col) grid.SetCell(col, fixed + i, lines[i].Text(col));
        grid.SetRowObjects(fixed + i, lines[i].RowOpcode);
    };
    if (changes.Shape) {
        // SetRowCount reports its row changes through OnRowChange. With the flag set,
        // WorksheetRowChanged ignores them; without it, lines the worksheet already has would be
        // inserted or deleted a second time.
        FShowingLines = true;
        grid.SetRowCount(fixed + static_cast<int>(lines.size()));
        FShowingLines = false;
    }
    // A new shape may have moved lines to other rows, so the list of single changed lines is not
    // enough and each row is written again.
    if (changes.Shape || changes.All) {
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) show(i);
    } else {
        for (int i : changes.Lines) show(i);
    }
}

// The grid's row keys insert and delete rows themselves; the worksheet follows them line for line.
void TfrmMain::WorksheetRowChanged(TRowChange change, int row)
{
    // Rows set by ShowWorksheetChanges come from the worksheet itself and must not be sent back to
    // it. Only changes that started in the grid go on from here.
    if (FShowingLines) return;
    const int line = row - cbgAssembler->Data().FixedRows();
    if (change == TRowChange::Inserted) Trainer.Worksheet.InsertLine(line);
    else Trainer.Worksheet.DeleteLine(line);
    ShowWorksheetChanges();
    UpdateTitle();
}

// Writes all register boxes and internal RAM cells from the machine. Text typed into a register
// box but not yet committed is overwritten, which is why StartRun and StepBack commit the focused
// box first.
void TfrmMain::UpdateRegisterView()
{
    const TSC61860& m = Trainer.Machine();
    for (std::size_t i = 0; i < RegisterFields.size(); ++i)
        RegisterBoxes[i]->setText(Hex(RegisterFields[i].Read(m), RegisterFields[i].Digits));
    TGridData& grid = cbgInternalRAM->Data();
    TGridUpdate update(grid);
    for (int cell = 0; cell < 0x60; ++cell) {
        grid.SetCell(0, cell + 1, IntToHex(cell, 2));
        grid.SetCell(1, cell + 1, IntToHex(m.IRAM[cell], 2));
    }
}

// Changes the start of the page and the box that shows it, but not the grid; the new page's bytes
// appear with the next UpdateMemoryView.
void TfrmMain::SetMemoryAddress(std::uint16_t address)
{
    Trainer.SetMemoryAddress(address);
    ShowMemoryAddress();
}

void TfrmMain::ShowMemoryAddress()
{
    edAddress2->setText(Hex(Trainer.MemoryAddress(), 4));
}

// Redraws the whole page. Grid rows count from 1 below the header, page rows from 0. Since a
// refreshed page can show other bytes, the highlighting and the LCD are renewed with it.
void TfrmMain::UpdateMemoryView()
{
    const TSC61860& m = Trainer.Machine();
    TGridData& grid = cbgMemory->Data();
    TGridUpdate update(grid);
    for (int row = 1; row <= kMemoryPageRows; ++row) {
        const std::uint16_t address = Trainer.PageRowAddress(row - 1);
        grid.SetCell(0, row, IntToHex(address, 4));
        // The cast makes addresses wrap at 64K: in a row starting at 0xFFFC, column 4 shows 0xFFFF
        // and column 5 shows 0x0000.
        for (int col = 1; col <= 8; ++col)
            grid.SetCell(col, row, IntToHex(ReadByte(m, static_cast<std::uint16_t>(address + col - 1)), 2));
        UpdateRowChecksum(row);
    }
    ShowChangedCells();
    UpdateLcdView();
}

void TfrmMain::ShowMachine()
{
    UpdateRegisterView();
    UpdateMemoryView();
    ShowStatus();
}

void TfrmMain::ShowChangedCells()
{
    // Static, so that the reference below can refer to an empty set of changes as it does to the
    // trainer's own, without copying either.
    static const TMachineChanges none;
    // While a run goes on the last command's changes are out of date.
    const TMachineChanges& c = Running() ? none : Trainer.Changes();
    const QColor color = ChangedCellColor();
    for (std::size_t i = 0; i < RegisterBoxes.size(); ++i) {
        // A new palette repaints the box, so only the boxes whose colour changes get one.
        if (FChangedBoxes[i] == c.Registers[i]) continue;
        FChangedBoxes[i] = c.Registers[i];
        // Starts from the parent's palette rather than the box's own, which may still hold the
        // highlight. A box that no longer counts as changed gets its normal background back this
        // way.
        QPalette palette = RegisterBoxes[i]->parentWidget()->palette();
        if (c.Registers[i]) palette.setColor(QPalette::Base, color);
        RegisterBoxes[i]->setPalette(palette);
    }
    // Each pair is a column and a row of the grid, header included, so internal RAM cell 0 becomes
    // (1, 1).
    std::vector<std::pair<int, int>> cells;
    for (int cell = 0; cell < 0x60; ++cell)
        if (c.InternalRAM[cell]) cells.emplace_back(1, cell + 1);
    cbgInternalRAM->SetHighlightedCells(std::move(cells), color);
    // A moved-from vector is left in an unspecified state, so it is emptied before it is filled
    // for the memory grid.
    cells = {};
    for (int row = 1; row <= kMemoryPageRows; ++row)
        for (int col = 1; col <= kMemoryPageRowBytes; ++col)
            if (c.Memory[static_cast<std::uint16_t>(Trainer.PageRowAddress(row - 1) + col - 1)])
                cells.emplace_back(col, row);
    cbgMemory->SetHighlightedCells(std::move(cells), color);
}

void TfrmMain::ShowStatus()
{
    lblRunStatus->setText(QString::fromStdString(Trainer.StatusText()));
    // The rate in brackets is three times the model's cycles per second, given in kHz: 192,000
    // cycles per second are shown as 576 kHz. The time is given in milliseconds with three
    // decimals.
    lblCycles->setText(QStringLiteral("Cycles: %1 (%2 ms at %3 kHz)")
                           .arg(Trainer.Cycles())
                           .arg(Trainer.CycleSeconds() * 1000.0, 0, 'f', 3)
                           .arg(3 * Trainer.Model().CyclesPerSecond / 1000));
    lblRules->setText(Trainer.Rules() == TRuleSet::Chip ? QStringLiteral("Real chip rules")
                                                        : QStringLiteral("Trainer rules"));
}

// A template because the slot may be a member function or a lambda. A slot may take the checked
// state, as the one for the chip rules does, or leave it out, since connect drops arguments a slot
// does not take.
template <class F>
QAction* TfrmMain::AddMenuAction(QMenu* menu, const char* text, QKeySequence keys, F slot)
{
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    // The window holds the action too, so that its key works whatever has the focus in it and while
    // no menu was ever opened.
    addAction(action);
    return action;
}

void TfrmMain::BuildDebugMenu()
{
    const auto action = [this](const char* text, QKeySequence key, auto slot) { return AddMenuAction(mnDebug, text, key, slot); };
    acRun = action("Run / Continue", Qt::Key_F5, [this] { StartRun(TRunKind::Run); });
    acStop = action("Stop", Qt::SHIFT | Qt::Key_F5, [this] { StopRun(); });
    // A shortcut does not move the focus, so a value still being typed into a box is committed
    // here before the step uses the registers.
    acStepInto = action("Step Into", Qt::Key_F11, [this] {
        CommitFocusedBox();
        btnExecuteClick();
    });
    acStepOver = action("Step Over", Qt::Key_F10, [this] { StartRun(TRunKind::StepOver); });
    acStepOut = action("Step Out", Qt::SHIFT | Qt::Key_F11, [this] { StartRun(TRunKind::StepOut); });
    acRunToCursor = action("Run to Cursor", Qt::CTRL | Qt::Key_F10, [this] { RunToCursor(); });
    // Ctrl+Z stays the undo of the box or cell being typed into.
    acStepBack = action("Step Back", Qt::CTRL | Qt::SHIFT | Qt::Key_F11, [this] { StepBack(); });
    mnDebug->addSeparator();
    acToggleBreakpoint = action("Toggle Breakpoint", Qt::Key_F9, [this] {
        ToggleBreakpoint(cbgAssembler->Data().Row() - cbgAssembler->Data().FixedRows());
    });
    acBreakpoints = action("Breakpoints...", QKeySequence(), [this] { EditBreakpoints(); });
    mnDebug->addSeparator();
    acRealChip = action("Real chip rules", QKeySequence(), [this](bool on) { SetRealChipRules(on); });
    acRealChip->setCheckable(true);
    // Nothing runs yet. From here on SetRunningLook switches Stop the opposite way to the commands
    // that start a run.
    acStop->setEnabled(false);

    // ShowStatus writes to these three labels, so it must not be called before this point of the
    // construction.
    lblRunStatus = new TElidingLabel(sbMain);
    lblCycles = new QLabel(sbMain);
    lblRules = new QLabel(sbMain);
    sbMain->addWidget(lblRunStatus, 1);
    sbMain->addPermanentWidget(lblCycles);
    sbMain->addPermanentWidget(lblRules);
    ShowStatus();
}

// Commits the hexadecimal box being typed into without moving the focus. Other line edits are left
// alone, because only boxes from MakeHexBox have a value that CommitBox can place.
void TfrmMain::CommitFocusedBox()
{
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (box && std::find(FHexBoxes.begin(), FHexBoxes.end(), box) != FHexBoxes.end()) ed_Exit(box);
}

// Starts a run and carries out its first slice at once. Typed text is committed first, so that a
// PC or register just entered counts for the run. The target matters for RunTo, which RunToCursor
// uses; the other callers leave it at its default.
void TfrmMain::StartRun(TRunKind kind, std::uint16_t target)
{
    if (Running()) return;
    CommitFocusedBox();
    // When the trainer refuses to begin, neither the look of the window nor the timer has been
    // touched, so nothing has to be undone.
    if (!Trainer.BeginRun(kind, target)) return;
    // A short command ends in its first slice, without the running look flickering.
    if (Trainer.ContinueRunFor(kRunSlice) != TStopReason::None) {
        EndRun();
        return;
    }
    SetRunningLook(true);
    // Counting from now makes the first refresh in RunSlice wait its full interval.
    // ShowChangedCells then clears the highlighting, since a run in progress has no changes of a
    // last command to show.
    FLastRefresh = std::chrono::steady_clock::now();
    ShowChangedCells();
    ShowStatus();
    tmRun->start();
}

// Called by tmRun again and again until the run ends. Each call does one slice of work and returns
// to the event loop, so a click on Stop gets through between two slices.
void TfrmMain::RunSlice()
{
    // The run may have ended since the last tick; the first test then keeps ContinueRunFor from
    // being called without a run.
    if (!Running() || Trainer.ContinueRunFor(kRunSlice) != TStopReason::None) {
        EndRun();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastRefresh < kRefreshInterval) return;
    FLastRefresh = now;
    // Only the views of the machine are refreshed during the run; changes to the worksheet grid
    // wait for EndRun.
    UpdateRegisterView();
    UpdateMemoryView();
    ShowStatus();
}

void TfrmMain::StopRun()
{
    if (!Running()) return;
    Trainer.StopRun();
    EndRun();
}

// The common end of a run that stopped by itself, was stopped by the user or was over within its
// first slice. In the last case the timer never started, and stopping an idle QTimer does nothing.
// The views are drawn last, when the run is over and the highlighting may show again.
void TfrmMain::EndRun()
{
    tmRun->stop();
    SetRunningLook(false);
    ShowWorksheetChanges();
    ShowMachine();
}

void TfrmMain::SetRunningLook(bool running)
{
    btnRun->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
    // The boxes are rewritten at each refresh of a run, so anything typed into them would be lost.
    for (QLineEdit* box : RegisterBoxes) box->setReadOnly(running);
    // The Run button is missing from this list on purpose: during a run it is the one that stops
    // it.
    for (QPushButton* button : {btnInitialize, btnStore, btnExecute, btnOver, btnOut, btnBack, btnNew, btnExport})
        button->setEnabled(!running);
    // The commands that replace the worksheet or write the program wait until the run has stopped.
    for (QAction* a : {acRun, acStepInto, acStepOver, acStepOut, acRunToCursor, acStepBack, acBreakpoints,
                       acRealChip, acLoadMemory, acNew, acOpen, acImport, acExport, acStore, acInitialize})
        a->setEnabled(!running);
    mnMachine->setEnabled(!running);
    // An empty list keeps the submenu disabled even when no run is going on, as RebuildRecentMenu
    // does too.
    mnRecent->setEnabled(!running && !Trainer.Files.Recent.empty());
    acStop->setEnabled(running);
}

void TfrmMain::RunToCursor()
{
    // Without an address for the line under the cursor no run is started, and only the status text
    // is refreshed.
    const std::optional<std::uint16_t> address =
        Trainer.RunToLineTarget(cbgAssembler->Data().Row() - cbgAssembler->Data().FixedRows());
    if (!address) {
        ShowStatus();
        return;
    }
    StartRun(TRunKind::RunTo, *address);
}

void TfrmMain::StepBack()
{
    if (Running()) return;
    CommitFocusedBox();
    Trainer.StepBack();
    ShowWorksheetChanges();
    ShowMachine();
}

void TfrmMain::ToggleBreakpoint(int line)
{
    Trainer.ToggleBreakpoint(line);
    cbgAssembler->viewport()->update();
}

void TfrmMain::EditBreakpoints()
{
    TfrmBreakpoints dialog(this);
    dialog.EntryFor = [this](std::uint16_t address) { return Trainer.BreakpointEntryFor(address); };
    dialog.EntryText = [this](const TBreakpointEntry& entry) { return Trainer.BreakpointText(entry); };
    dialog.SetBreakpoints(Trainer.Breakpoints());
    // The trainer's breakpoints are replaced only when the dialog is accepted, so cancelling it
    // keeps them as they were.
    if (dialog.exec() == QDialog::Accepted) {
        Trainer.SetBreakpoints(dialog.Breakpoints());
        cbgAssembler->viewport()->update();
    }
}

// The check mark is set from the trainer afterwards, not from the click: if SetRules throws, the
// mark goes back to the rules still in force. Setting it does not emit triggered, so the method
// does not call itself.
void TfrmMain::SetRealChipRules(bool on)
{
    Guarded([&] { Trainer.SetRules(on ? TRuleSet::Chip : TRuleSet::Trainer); });
    acRealChip->setChecked(Trainer.Rules() == TRuleSet::Chip);
    ShowStatus();
}

// Takes a grid row, so 1 is the first row of the page. The checksum goes to the last column as a
// colon and two hexadecimal digits, for example ":3F".
void TfrmMain::UpdateRowChecksum(int row)
{
    const std::uint16_t address = Trainer.PageRowAddress(row - 1);
    std::string text = ":";
    text += IntToHex(RowChecksum(Trainer.Machine(), address), 2);
    cbgMemory->Data().SetCell(9, row, std::move(text));
}

void TfrmMain::MovePageBy(TPageMove move)
{
    Trainer.MovePage(move);
    ShowMemoryAddress();
    UpdateMemoryView();
}

void TfrmMain::btnP128Click() { MovePageBy(TPageMove::Plus128); }
void TfrmMain::btnP1KClick() { MovePageBy(TPageMove::Plus1K); }
void TfrmMain::btnM128Click() { MovePageBy(TPageMove::Minus128); }
void TfrmMain::btnM1kClick() { MovePageBy(TPageMove::Minus1K); }

// Hands an edit of the Data column to the trainer and shows the text it returns; no text means
// there is nothing to write back. The registers are refreshed too, because on the SC61860
// registers such as A and B are cells of the internal RAM.
void TfrmMain::cbgInternalRAMSetEditText(int ACol, int ARow, const std::string& Value)
{
    if (ACol != 1) return;
    const std::optional<std::string> shown = Trainer.SetInternalRAMText(ARow - 1, Value);
    if (!shown) return;
    cbgInternalRAM->Data().SetCell(1, ARow, *shown);
    UpdateRegisterView();
}

// Row and column lose their headers on the way: grid row 2, column 3 is page row 1, byte 2, that
// is 10 bytes after the start of the page. One byte affects only its row's checksum and perhaps
// the LCD, so the page is not drawn again as a whole.
void TfrmMain::cbgMemorySetEditText(int ACol, int ARow, const std::string& Value)
{
    const std::optional<std::string> shown = Trainer.SetMemoryText(ARow - 1, ACol - 1, Value);
    if (!shown) return;
    cbgMemory->Data().SetCell(ACol, ARow, *shown);
    UpdateRowChecksum(ARow);
    UpdateLcdView();
}

// Qt names the main Enter key Key_Return and the one on the keypad Key_Enter. Selecting the text
// after either lets the next typing replace the cell's value.
void TfrmMain::cbg_KeyUp(TAltComboGrid* grid, int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) grid->SelectEditorText();
}

// Text that is not a hexadecimal number, an empty box included, counts as 0. Spaces around the
// number are ignored.
std::int32_t TfrmMain::ReadHexEdit(const QLineEdit* box)
{
    return HexToIntDef(TrimText(box->text().toStdString()), 0);
}

// The maximum length of the box is its number of digits: "12" in a box of four becomes "0012", and
// an emptied box shows zeros.
void TfrmMain::NormalizeHexEdit(QLineEdit* box)
{
    box->setText(Hex(static_cast<std::uint32_t>(ReadHexEdit(box)), box->maxLength()));
}

// The one way a typed value gets from a box to the trainer, whether the focus leaves, a key moves
// on or a command commits in place. The registers are drawn again at the end, so that a register
// box shows what the machine really holds after the commit.
void TfrmMain::ed_Exit(QLineEdit* box)
{
    NormalizeHexEdit(box);
    CommitBox(box, ReadHexEdit(box));
    UpdateRegisterView();
}

// Finds out what the value is for by comparing the box itself: the location, the memory page or a
// register. The value is passed on unsigned, and the location is cut to 16 bits.
void TfrmMain::CommitBox(QLineEdit* box, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    if (box == edAddress) {
        Trainer.SetLocateAddress(static_cast<std::uint16_t>(v));
        UpdateTitle();
    } else if (box == edAddress2) {
        Trainer.SetTypedMemoryAddress(v);
        // The box is written back from the trainer, so it shows the address in use and not merely
        // the one typed.
        ShowMemoryAddress();
        UpdateMemoryView();
    } else {
        // The box's place in RegisterBoxes is the register's index for CommitRegister. The
        // worksheet is refreshed with it, since a new register value such as PC can change what
        // its lines show.
        for (std::size_t i = 0; i < RegisterBoxes.size(); ++i) {
            if (RegisterBoxes[i] != box) continue;
            Trainer.CommitRegister(i, v);
            ShowWorksheetChanges();
        }
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QWidget::eventFilter(watched, event);
    // Only a loss of focus that LeavesBox accepts commits the value. The event itself still goes
    // on to the box below, which needs it for its own handling; a key that moves the focus is kept
    // from the box by returning true.
    if (event->type() == QEvent::FocusOut && LeavesBox(static_cast<QFocusEvent*>(event))) {
        ed_Exit(box);
    } else if (event->type() == QEvent::KeyPress) {
        // The box is committed at once; moving the focus commits it a second time, to no effect.
        const TFocusMove move = FocusMoveFor(static_cast<QKeyEvent*>(event));
        if (move != TFocusMove::None) {
            ed_Exit(box);
            focusNextPrevChild(move == TFocusMove::Next);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::ShowInvalidMachineCode()
{
    QMessageBox::critical(this, kCaption, QString::fromLatin1(kInvalidMachineCodeText));
}

// Takes a grid row, not a worksheet line, so callers add the fixed rows themselves. The current
// cell is set first and the grid gets the focus after that.
void TfrmMain::FocusWorksheetCell(int col, int row)
{
    cbgAssembler->Data().SetCurrent(col, row);
    cbgAssembler->setFocus();
}

void TfrmMain::ShowInvalidLine(int line)
{
    FocusWorksheetCell(colOpCode, line + cbgAssembler->Data().FixedRows());
    // The explanation has to be asked for before ShowStatus, which only displays the text the
    // trainer has at that moment.
    Trainer.ExplainInvalidLine(line);
    ShowStatus();
}

void TfrmMain::GoToInvalidLine(bool forward)
{
    CommitFocusedEdit();
    const int current = cbgAssembler->Data().Row() - cbgAssembler->Data().FixedRows();
    if (const std::optional<int> line = Trainer.FindInvalidLine(current, forward)) {
        ShowInvalidLine(*line);
        return;
    }
    ShowStatus();
}

// Does for a shortcut what a click elsewhere does by moving the focus: it commits the box or the
// grid cell being typed into, so that the command that follows works with the text on the screen.
void TfrmMain::CommitFocusedEdit()
{
    CommitFocusedBox();
    // The focus can be in the grid itself or in an editor inside it, so both are tested. With no
    // focused widget at all, isAncestorOf gives false and no grid commits.
    for (TAltComboGrid* grid : {cbgAssembler, cbgInternalRAM, cbgMemory})
        if (grid->isAncestorOf(QApplication::focusWidget()) || grid->hasFocus()) grid->CommitEdit();
    ShowWorksheetChanges();
}

void TfrmMain::BuildEditAndProgramMenus()
{
    // A line still being typed counts as it stands, as leaving its cell for a button would make it.
    acNextInvalidLine = AddMenuAction(mnEdit, "&Next line that does not assemble", QKeySequence(Qt::Key_F8),
                                      [this] { GoToInvalidLine(true); });
    acPreviousInvalidLine = AddMenuAction(mnEdit, "&Previous line that does not assemble",
                                          QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { GoToInvalidLine(false); });
    // Store builds the program into memory, as a debugger's build does; Initialize starts the
    // machine afresh, as its restart does.
    acStore = AddMenuAction(mnProgram, "&Store", QKeySequence(Qt::Key_F7), [this] {
        if (Running()) return;
        CommitFocusedEdit();
        btnStoreClick();
    });
    acInitialize = AddMenuAction(mnProgram, "&Initialize", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), [this] {
        if (Running()) return;
        CommitFocusedEdit();
        btnInitializeClick();
    });
    mnProgram->addSeparator();
    // The same action as in the File menu, so enabling or disabling it during a run holds for both
    // places.
    mnProgram->addAction(acExport);
}

std::optional<std::filesystem::path> TfrmMain::AskExportFileName(const std::string& proposed)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A name typed without an extension gets this one. An empty result of the method means the
    // dialog was cancelled, and StoreProgram then writes no file.
    dialog.setDefaultSuffix(QStringLiteral("IMG"));
    dialog.setNameFilters({QStringLiteral("IMG File (*.IMG)"), QStringLiteral("All files (*)")});
    dialog.selectFile(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

void TfrmMain::acSaveMemoryExecute()
{
    TfrmSave dialog(this);
    // The whole RAM of the machine is proposed, from its first address to its last; the user may
    // narrow it in the dialog.
    dialog.SetStartAddress(Trainer.Machine().RamStart);
    dialog.SetEndAddress(Trainer.Machine().RamEnd);
    dialog.SetFileName(QStringLiteral("MemImage.bin"));
    if (dialog.exec() != QDialog::Accepted) return;
    Guarded([&] {
        Trainer.SaveMemoryImage(dialog.FileName().toStdString(), dialog.StartAddress(), dialog.EndAddress());
    });
}

void TfrmMain::acLoadMemoryExecute()
{
    TfrmLoad dialog(this);
    dialog.SetLoadAddress(Trainer.Machine().RamStart);
    dialog.SetFileName(QString());
    if (dialog.exec() != QDialog::Accepted) return;
    // The memory view is refreshed inside the guarded command, so only after a load that worked;
    // the status line below is refreshed in either case.
    Guarded([&] {
        Trainer.LoadMemoryImage(dialog.FileName().toStdString(), dialog.LoadAddress());
        UpdateMemoryView();
    });
    ShowStatus();
}

void TfrmMain::BuildFileMenus()
{
    acNew = AddMenuAction(mnFile, "&New worksheet", QKeySequence(Qt::CTRL | Qt::Key_N), &TfrmMain::btnNewClick);
    acOpen = AddMenuAction(mnFile, "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), &TfrmMain::acOpenExecute);
    mnRecent = mnFile->addMenu(QStringLiteral("Open &Recent"));
    acReload = AddMenuAction(mnFile, "Re&load", QKeySequence(Qt::CTRL | Qt::Key_R), &TfrmMain::acReloadExecute);
    // UpdateTitle uses the watcher through WatchWorksheetFile, so it must exist before the title
    // is first brought up to date.
    FWatcher = new QFileSystemWatcher(this);
    // The path in the signal is dropped, because no more than one file is watched, the worksheet's
    // own.
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { WorksheetFileChanged(); });
    mnFile->addSeparator();
    acSave = AddMenuAction(mnFile, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), &TfrmMain::acSaveExecute);
    acSaveAs = AddMenuAction(mnFile, "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TfrmMain::acSaveAsExecute);
    mnFile->addSeparator();
    acImport = AddMenuAction(mnFile, "&Import memory image as worksheet...", {}, &TfrmMain::acImportExecute);
    acExport = AddMenuAction(mnFile, "&Export...", {}, &TfrmMain::btnExportClick);
    mnFile->addSeparator();
    acClose = AddMenuAction(mnFile, "&Close", QKeySequence(Qt::CTRL | Qt::Key_Q), &QWidget::close);
    acAbout = AddMenuAction(mnHelp, "&About Kelvane", {}, &TfrmMain::acAboutExecute);
    RebuildRecentMenu();
}

void TfrmMain::RebuildRecentMenu()
{
    mnRecent->clear();
    int number = 0;
    for (const std::string& file : Trainer.Files.Recent) {
        QString text = QString::number(++number) + QLatin1Char(' ') + QString::fromStdString(file);
        // Qt takes a single & in a menu text as the mark of a shortcut letter, so those in a file
        // name are doubled, and only then is the mark for the number added. A first entry R&D.asm
        // becomes "&1 R&&D.asm". Entries from the tenth on get no mark.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (number <= 9) text.prepend(QLatin1Char('&'));
        QAction* action = mnRecent->addAction(text);
        // The name's own bytes, which need not be UTF-8.
        connect(action, &QAction::triggered, this, [this, file] { OpenRecent(std::filesystem::path(file)); });
    }
    mnRecent->setEnabled(number > 0 && !Running());
}

void TfrmMain::UpdateTitle()
{
    // Commands that can change the worksheet's file name end by updating the title, so the file
    // being watched is kept in step from here.
    WatchWorksheetFile();
    const bool changed = Trainer.WorksheetChanged();
    // An untouched worksheet without a file shows the bare caption. Otherwise the name comes
    // first, with a star for unsaved changes, as in "NAME* - Kelvane ver 0.98".
    if (!Trainer.WorksheetFile() && !changed) {
        setWindowTitle(FCaption);
        return;
    }
    QString title = QString::fromStdString(Trainer.WorksheetName());
    if (changed) title += QLatin1Char('*');
    setWindowTitle(title + QStringLiteral(" - ") + FCaption);
}

// Tells whether the worksheet may be replaced or the window closed. True means there was nothing
// to save, the user discarded the changes, or the save succeeded. A save that was cancelled or
// failed gives false, so the caller stops and the edits stay.
bool TfrmMain::AskSaveChanges()
{
    if (!Trainer.WorksheetChanged()) return true;
    QMessageBox box(QMessageBox::Question, FCaption,
                    QStringLiteral("Save changes to %1?").arg(QString::fromStdString(Trainer.WorksheetName())),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    box.exec();
    // A box closed without a button counts as Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Discard: return true;
    case QMessageBox::Save: return SaveWorksheet(false);
    default: return false;
    }
}

QString TfrmMain::StartFolder() const
{
    // Without a remembered folder the empty text leaves the starting place to QFileDialog.
    if (!Trainer.Files.LastFolder.empty()) return QString::fromStdString(Trainer.Files.LastFolder);
    return QString();
}

// Asks for a worksheet file to open or to save; an empty result means cancelled. The syntax is
// reported only when opening and only if the caller passed a pointer.
std::optional<std::filesystem::path> TfrmMain::AskSourceFileName(bool save, TSourceSyntax* syntax)
{
    QFileDialog dialog(this, save ? QStringLiteral("Save As") : QStringLiteral("Open"), StartFolder());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog.setNameFilters({kSourceFilter, kAllFilesFilter});
    else dialog.setNameFilters({kSourceFilter, kPasmFilter, kYasmFilter, kAllFilesFilter});
    // Opens with the filter used last time, so that someone working with pasm sources need not
    // choose it again.
    if (!save && !FOpenFilter.isEmpty()) dialog.selectNameFilter(FOpenFilter);
    if (save) {
        dialog.setDefaultSuffix(QStringLiteral("asm"));
        // The proposed name depends on the present file: a pasm source game.s is offered as
        // game-kelvane.asm in the same folder, a worksheet file under its own name, and a
        // worksheet without a file as the untitled name with .asm.
        const std::optional<std::filesystem::path>& file = Trainer.WorksheetFile();
        // A community source keeps its file: the worksheet's own format goes beside it.
        if (file && Trainer.WorksheetSyntax() != TSourceSyntax::Kelvane)
            dialog.selectFile(FromPath(file->parent_path() / file->stem()) + QStringLiteral("-kelvane.asm"));
        else if (file) dialog.selectFile(FromPath(*file));
        else dialog.selectFile(QString::fromLatin1(kUntitledName) + QStringLiteral(".asm"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    if (!save) {
        // The filter is kept for the next Open and also decides the syntax. Only the pasm and YASM
        // filters select their own; "All files" counts as Kelvane here, and OpenFile still passes
        // that through SyntaxForOpening.
        FOpenFilter = dialog.selectedNameFilter();
        if (syntax)
            *syntax = FOpenFilter == kPasmFilter   ? TSourceSyntax::Pasm
                      : FOpenFilter == kYasmFilter ? TSourceSyntax::Yasm
                                                   : TSourceSyntax::Kelvane;
    }
    return ToPath(dialog.selectedFiles().first());
}

// Notes a file that was opened, saved or imported. A failure here is reported but does not undo
// the command, which has already succeeded.
void TfrmMain::RememberFile(const std::filesystem::path& file, bool asRecent)
{
    try {
        Trainer.RememberFile(file, asRecent);
    } catch (const std::exception& e) {
        // A settings file that could not be read or written is said once, not at every Open.
        const QString error = QString::fromLocal8Bit(e.what());
        if (!FShownFileErrors.contains(error))
            ShowError(QStringLiteral("The list of recent files could not be kept: ") + error);
        FShownFileErrors.insert(error);
    }
    // Done after a failure too, so the submenu matches the list the trainer holds either way.
    RebuildRecentMenu();
}

// The common end of opening and importing: it shows the new lines, puts the cursor on the first of
// them, and updates the title together with the watched file.
void TfrmMain::ShowNewWorksheet()
{
    ShowWorksheetChanges();
    // The location belongs to the worksheet just read, so the box is set from the trainer.
    // Otherwise leaving the box later would commit the previous worksheet's address.
    edAddress->setText(Hex(Trainer.LocateAddress(), edAddress->maxLength()));
    UpdateTitle();
    FocusWorksheetCell(colLabel, cbgAssembler->Data().FixedRows());
}

// Runs a file command behind a progress dialog and returns the command's error text, or nothing on
// success. The command must call the progress function and stop when it returns false, which is
// how Cancel reaches it.
template <typename F>
std::optional<std::string> TfrmMain::WithProgress(const QString& label, F&& command)
{
    // Steps of the bar: a line count may exceed what an int holds.
    constexpr int kSteps = 1000;
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, kSteps, this);
    dialog.setObjectName(QStringLiteral("fileProgress"));
    dialog.setWindowTitle(FCaption);
    // Wide enough for the caption in the title bar and a file name in the label.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(FCaption) * 2 + 120);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(FProgressDelay);
    const TProgress progress = [&dialog](std::size_t done, std::size_t total) {
        // Done and total are scaled as doubles to the 1000 steps: 50 of 200 lines gives 250. A
        // total of 0 counts as finished, which also avoids a division by zero.
        dialog.setValue(total == 0 ? kSteps : static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kSteps));
        return !dialog.wasCanceled();
    };
    // Setting the value of a window-modal progress dialog handles pending events, so a change
    // signal from the watcher can arrive in the middle of the command. While this flag is set,
    // WorksheetFileChanged only makes a note of it. The scope guard clears the flag even if the
    // command throws.
    FLongCommand = true;
    std::optional<std::string> error;
    {
        const auto ended = qScopeGuard([this] { FLongCommand = false; });
        error = command(progress);
    }
    // The noted change is looked at from the event loop, after the caller has finished showing the
    // result of its own command.
    if (FFileChangedMeanwhile) {
        FFileChangedMeanwhile = false;
        QTimer::singleShot(0, this, [this] { WorksheetFileChanged(); });
    }
    ShowStatus();
    return error;
}

// Replaces the worksheet with the file and returns whether that worked. Callers ask about unsaved
// changes beforehand. After an error or a cancel neither the views nor the list of recent files
// are updated; a cancel is not reported, since the user asked for it.
bool TfrmMain::OpenFile(const std::filesystem::path& file, TSourceSyntax syntax)
{
    std::vector<std::string> warnings;
    const std::optional<std::string> error =
        WithProgress(QStringLiteral("Opening %1\u2026").arg(FromPath(file.filename())), [&](const TProgress& progress) {
            return Trainer.OpenSourceAs(file, SyntaxForOpening(file, syntax), &warnings, progress);
        });
    if (error) {
        if (*error != kCancelled) ShowError(QString::fromStdString(*error));
        return false;
    }
    ShowNewWorksheet();
    RememberFile(file);
    if (!warnings.empty()) {
        // The program is open and runs; the warnings wait beside it until read.
        QString text;
        for (const std::string& w : warnings) text += QString::fromStdString(w) + QLatin1Char('\n');
        // Made on the heap because a box that does not block outlives this method. It deletes
        // itself when closed, or goes with the window that is its parent.
        auto* box = new QMessageBox(QMessageBox::Warning, FCaption,
                                    QStringLiteral("%1 warning(s) while opening %2.").arg(warnings.size()).arg(FromPath(file.filename())),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("openWarnings"));
        box->setDetailedText(text);
        box->setModal(false);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
    return true;
}

void TfrmMain::acOpenExecute()
{
    if (!AskSaveChanges()) return;
    TSourceSyntax syntax = TSourceSyntax::Kelvane;
    if (const std::optional<std::filesystem::path> file = AskSourceFileName(false, &syntax)) OpenFile(*file, syntax);
}

void TfrmMain::acReloadExecute()
{
    // A copy, because OpenFile takes the path by reference while the trainer's own may change
    // during the opening. The worksheet's syntax is passed along, so a pasm source is read as pasm
    // again.
    const std::optional<std::filesystem::path> file = Trainer.WorksheetFile();
    if (!file || Running() || !AskSaveChanges()) return;
    OpenFile(*file, Trainer.WorksheetSyntax());
}

void TfrmMain::WorksheetFileChanged()
{
    // The change is looked at once the command in progress has ended.
    if (FLongCommand) {
        FFileChangedMeanwhile = true;
        return;
    }
    // Qt reports a changed file also when it was renamed or removed, hence the test that it still
    // exists. A worksheet that is being run or has unsaved edits is left as it is.
    const std::optional<std::filesystem::path> file = Trainer.WorksheetFile();
    // Unsaved edits are never thrown away behind the user's back.
    if (!file || Running() || Trainer.WorksheetChanged() || !std::filesystem::exists(*file)) return;
    // The file as Save just wrote it needs no reading.
    if (Trainer.WorksheetSyntax() == TSourceSyntax::Kelvane) {
        // Compares the file's bytes with what saving the worksheet now would write. Equal bytes
        // mean there is nothing new, which is the case after our own Save. Sources in another
        // syntax skip this test and are read again.
        try {
            if (ReadFileBounded(*file, kMaxSourceFileSize) == WriteSource(SaveSource(Trainer.Worksheet))) return;
        } catch (const std::exception&) {
            // A file that cannot be read at this moment, perhaps because another program is still
            // writing it, leaves the worksheet alone.
            return;
        }
    }
    OpenFile(*file, Trainer.WorksheetSyntax());
}

// Keeps the watcher on the worksheet's file and on nothing else; without a file the list becomes
// empty.
void TfrmMain::WatchWorksheetFile()
{
    const std::optional<std::filesystem::path>& file = Trainer.WorksheetFile();
    const QStringList wanted = file ? QStringList{FromPath(*file)} : QStringList{};
    // UpdateTitle comes here after each edit, so the usual case ends at once. Qt drops a file from
    // the watcher when it is removed or replaced; the lists then differ, and the next call adds it
    // again.
    if (FWatcher->files() == wanted) return;
    if (!FWatcher->files().isEmpty()) FWatcher->removePaths(FWatcher->files());
    if (!wanted.isEmpty()) FWatcher->addPaths(wanted);
}

void TfrmMain::OpenRecent(const std::filesystem::path& file)
{
    if (AskSaveChanges()) OpenFile(file);
}

// Saves the worksheet and returns true only when the file was written, which AskSaveChanges
// depends on. A name is asked for when the caller wants one, when there is no file yet, or when
// the file is in another syntax.
bool TfrmMain::SaveWorksheet(bool askName)
{
    std::optional<std::filesystem::path> file = Trainer.WorksheetFile();
    // Set only for a pasm or YASM source, and kept apart because the variable above is about to
    // receive the newly chosen name.
    const std::optional<std::filesystem::path> community =
        Trainer.WorksheetSyntax() != TSourceSyntax::Kelvane ? file : std::nullopt;
    // A pasm or YASM source is never written over in Kelvane's format.
    if (askName || !file || community) file = AskSourceFileName(true);
    if (!file) return false;
    // The user can still pick the original source in the dialog. Resolving both paths finds it
    // even when spelled differently or reached through a link, and the weak form also accepts a
    // name that does not exist yet.
    if (community && std::filesystem::weakly_canonical(*file) == std::filesystem::weakly_canonical(*community)) {
        ShowError(QStringLiteral("%1 is a community source; the worksheet's own format would replace it. Choose another name.")
                      .arg(FromPath(file->filename())));
        return false;
    }
    const std::optional<std::string> error =
        WithProgress(QStringLiteral("Saving %1\u2026").arg(FromPath(file->filename())),
                     [&](const TProgress& progress) { return Trainer.SaveSourceTo(*file, progress); });
    // A successful save may have given the worksheet another file and clears the need for the
    // star, so the title is renewed before any error is shown.
    UpdateTitle();
    if (error) {
        if (*error != kCancelled) ShowError(QString::fromStdString(*error));
        return false;
    }
    RememberFile(*file);
    return true;
}

void TfrmMain::acSaveExecute() { SaveWorksheet(false); }

void TfrmMain::acSaveAsExecute() { SaveWorksheet(true); }

void TfrmMain::acImportExecute()
{
    if (AskSaveChanges()) ImportImage(QString());
}

// Reads a memory image into the worksheet. The menu passes no file name, a drop passes the dropped
// one; in both cases the user can still change the file and the address, which starts as the
// worksheet's present location.
void TfrmMain::ImportImage(const QString& proposedFile)
{
    TfrmLoad dialog(this);
    dialog.setWindowTitle(QStringLiteral("Import memory image as worksheet"));
    dialog.SetLoadAddress(Trainer.LocateAddress());
    dialog.SetFileName(proposedFile);
    dialog.odMemory->setDirectory(StartFolder());
    if (dialog.exec() != QDialog::Accepted) return;
    const std::filesystem::path file = ToPath(dialog.FileName());
    const std::uint16_t address = dialog.LoadAddress();
    const std::optional<std::string> error =
        WithProgress(QStringLiteral("Importing %1\u2026").arg(FromPath(file.filename())),
                     [&](const TProgress& progress) { return Trainer.ImportImage(file, address, progress); });
    if (error) {
        if (*error != kCancelled) ShowError(QString::fromStdString(*error));
        return;
    }
    ShowNewWorksheet();
    // The image is no worksheet file, so only its folder is kept.
    RememberFile(file, false);
}

void TfrmMain::acAboutExecute()
{
    QMessageBox::about(
        this, QStringLiteral("About Kelvane"),
        QStringLiteral("<p><b>Kelvane %1</b></p>"
                       "<p>A trainer for the Sharp SC61860, the processor of the PC-1245 pocket computers.</p>"
                       "<p>Built with Qt %2 (running on Qt %3), used under the terms of the GNU Lesser General "
                       "Public License version 3.</p>")
            .arg(kVersion, QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion())));
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, which happens on Cancel and when a chosen save did
    // not succeed.
    if (AskSaveChanges()) event->accept();
    else event->ignore();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // What the file holds is not examined here; dropEvent decides by its name whether it is
    // imported or opened.
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    // The question and the dialogs wait until the drag has ended.
    QTimer::singleShot(0, this, [this, file] {
        // Tested when the delayed call runs, not at the time of the drop, because the state of the
        // run may have changed in between.
        if (Running() || !AskSaveChanges()) return;
        if (IsMemoryImageName(file)) ImportImage(file);
        else OpenFile(ToPath(file));
    });
}
