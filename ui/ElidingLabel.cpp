/*
 * Cuts the text afresh at each paint and leaves text() whole, so that the tooltip can show it and
 * a wider label shows more of it again.
 */
#include "ElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

QSize TElidingLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // Zero width lets a layout squeeze the label below its text's width; the height stays
    // QLabel's.
    size.setWidth(0);
    return size;
}

bool TElidingLabel::ShowsWholeText() const
{
    return fontMetrics().horizontalAdvance(text()) <= contentsRect().width();
}

void TElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

bool TElidingLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The label may have widened since a tip appeared, so a tip no longer needed is taken
        // down.
        if (ShowsWholeText()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}
