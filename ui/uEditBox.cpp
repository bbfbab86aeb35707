/*
 * Helpers for edit boxes: one hooks a box's own signal to raise typed letters, the others only
 * classify an event and leave the action to the caller's event filter.
 */
#include "uEditBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

void UpperCaseTyping(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        // setText moves the cursor to the end, so its place is put back. It does not emit
        // textEdited, so this handler is not entered again.
        const int cursor = box->cursorPosition();
        box->setText(upper);
        box->setCursorPosition(cursor);
    });
}

TFocusMove FocusMoveFor(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: return TFocusMove::Next;
    case Qt::Key_Up: return TFocusMove::Previous;
    default: return TFocusMove::None;
    }
}

bool LeavesBox(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}
