/*
 * Keeps the last picture and its geometry, and paints and finds dots from them, so the machine is
 * read only in ShowMachine. The geometry follows the model and the panel's size, and the mouse
 * handlers use the same one as the painting. Until the first ShowMachine FModel is null: the panel
 * paints just its background, and dots have neither text nor clicks.
 */
#include "LcdPanel.h"

#include "HexText.h"
#include "uSC61860.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

TLcdPanel::TLcdPanel(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and hovering would show no
    // dot's address.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TLcdPanel::ShowMachine(const TMachineModel& model, const TSC61860& machine)
{
    TLcdPicture picture = DrawLcd(model, machine.Mem, machine.PortC);
    // Models are told apart by address and the pointer is kept, so the model has to outlive its
    // use here.
    const bool newModel = FModel != &model;
    if (!newModel && picture == FPicture) return;
    FModel = &model;
    FPicture = std::move(picture);
    // A new model brings new dimensions, hence a new layout and size hint; changed dots alone keep
    // both.
    if (newModel) {
        FGeometry = LcdGeometry(FPicture, size());
        updateGeometry();
    }
    update();
}

QString TLcdPanel::DotText(QPointF point) const
{
    if (!FModel) return {};
    const auto dot = FGeometry.DotAt(point);
    if (!dot) return {};
    const auto source = LcdDotSource(*FModel, dot->first, dot->second);
    if (!source) return {};
    return QStringLiteral("%1 bit %2").arg(QString::fromStdString(IntToHex(source->Address, 4))).arg(static_cast<int>(source->Bit));
}

QSize TLcdPanel::sizeHint() const
{
    if (FPicture.Columns == 0) return {400, 60};
    // The large area is only a trial to get the proportions; dividing by the pitch it yields
    // scales the glass to four pixels a dot.
    const TLcdGeometry large = LcdGeometry(FPicture, QSizeF(1e4, 1e4));
    // Four pixels a dot unless the window is narrower.
    return (large.Glass.size() * (4.0 / large.Pitch)).toSize() + QSize(8, 8);
}

QSize TLcdPanel::minimumSizeHint() const { return {120, 40}; }

void TLcdPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (FModel) PaintLcd(painter, FGeometry, FPicture);
}

void TLcdPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FModel) FGeometry = LcdGeometry(FPicture, size());
}

void TLcdPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QString text = DotText(event->position());
    setToolTip(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void TLcdPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FModel || !OnDotClicked) return;
    const auto dot = FGeometry.DotAt(event->position());
    if (!dot) return;
    if (const auto source = LcdDotSource(*FModel, dot->first, dot->second)) OnDotClicked(source->Address);
}
