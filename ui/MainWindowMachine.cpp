// The main window's Machine and View menus, the LCD panel and the model in the status bar.
#include "frmuMain.h"

#include "AltCmbGrid.h"
#include "LcdPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {
QString Hex(std::uint32_t value, int digits) { return QString::fromStdString(IntToHex(value, digits)); }
}  // namespace

void TfrmMain::BuildMachineMenus(QVBoxLayout* root)
{
    mnView = new QMenu(QStringLiteral("&View"), mbMain);
    mnMachine = new QMenu(QStringLiteral("&Machine"), mbMain);
    mbMain->insertMenu(mnHelp->menuAction(), mnView);
    mbMain->insertMenu(mnHelp->menuAction(), mnMachine);

    acShowLcd = mnView->addAction(QStringLiteral("&LCD"));
    acShowLcd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    acShowLcd->setCheckable(true);
    connect(acShowLcd, &QAction::triggered, this, [this](bool on) { ShowLcd(on); });
    // The window holds the action too, so that its key works wherever the focus is.
    addAction(acShowLcd);

    auto* group = new QActionGroup(this);
    for (const TMachineModel& model : MachineModels()) {
        QAction* action = mnMachine->addAction(QString::fromStdString(model.Name));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, &model] { ChooseModel(model); });
        acModels.push_back(action);
    }

    pnLcd = new TLcdPanel(this);
    pnLcd->setVisible(false);
    pnLcd->OnDotClicked = [this](std::uint16_t address) { SelectMemoryByte(address); };
    // Between the worksheet and the footer.
    root->insertWidget(root->indexOf(btnInitialize->parentWidget()), pnLcd);

    lblMachine = new QLabel(sbMain);
    sbMain->addPermanentWidget(lblMachine);
    ShowMachineModel();
}

void TfrmMain::ShowMachineModel()
{
    const TMachineModel& model = Trainer.Model();
    const auto& models = MachineModels();
    for (std::size_t i = 0; i < models.size(); ++i) acModels[i]->setChecked(&models[i] == &model);
    QString text = QString::fromStdString(model.Name);
    // The settings file's own windows win over the model's; the status bar says so.
    if (Trainer.WindowsDifferFromModel()) text += QStringLiteral(" (windows from the settings file)");
    else if (!Trainer.MachineNote.empty()) text += QStringLiteral(" (unknown model in the settings file)");
    lblMachine->setText(text);
    lblMachine->setToolTip(QString::fromStdString(Trainer.MachineNote));
    UpdateLcdView();
}

void TfrmMain::ChooseModel(const TMachineModel& model)
{
    if (Running()) return;
    CommitFocusedBox();
    try {
        Trainer.ChooseModel(model);
        Initialize();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
        ShowMachineModel();
        return;
    }
    // The start location the window proposes for the model's RAM, as at start-up.
    edAddress->setText(Hex(static_cast<std::uint16_t>(Trainer.Machine().RamStart + 0x100), 4));
    ed_Exit(edAddress);
    FRunText = QStringLiteral("Machine: %1, RAM %2-%3")
                   .arg(QString::fromStdString(model.Name), Hex(Trainer.Machine().RamStart, 4), Hex(Trainer.Machine().RamEnd, 4));
    ShowStatus();
}

void TfrmMain::ShowLcd(bool on)
{
    acShowLcd->setChecked(on);
    if (pnLcd->isVisible() == on) return;
    pnLcd->setVisible(on);
    if (on) UpdateLcdView();
    // The window grows by the panel, so that the worksheet keeps its rows.
    if (!isMaximized() && !isFullScreen()) {
        const int panel = pnLcd->sizeHint().height();
        resize(width(), height() + (on ? panel : -panel));
    }
}

void TfrmMain::UpdateLcdView()
{
    if (pnLcd && pnLcd->isVisible()) pnLcd->ShowMachine(Trainer.Model(), Trainer.Machine());
}

void TfrmMain::SelectMemoryByte(std::uint16_t address)
{
    const std::uint16_t page = MemoryAddress();
    if (address < page || address >= page + kMemoryPageRows * kMemoryPageRowBytes) {
        SetMemoryAddress(PageFromTypedAddress(address));
        UpdateMemoryView();
    }
    const int offset = address - MemoryAddress();
    pcMemory->setCurrentIndex(1);
    cbgMemory->Data().SetCurrent(offset % kMemoryPageRowBytes + 1, offset / kMemoryPageRowBytes + 1);
    cbgMemory->setFocus();
}
