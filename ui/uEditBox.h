// Keyboard and focus rules that every edit box of the program's windows and dialogs shares.
#pragma once

class QFocusEvent;
class QKeyEvent;
class QLineEdit;

// Letters typed into the box turn into capitals as they are typed.
void UpperCaseTyping(QLineEdit* box);

// Tab, Enter and Down move to the next control, Up to the previous one; Shift is not looked at, so
// Shift+Tab moves forward too.
enum class TFocusMove { None, Next, Previous };
TFocusMove FocusMoveFor(const QKeyEvent* event);

// Only a move to another control counts as leaving a box, not the window losing activation or a
// popup menu opening over it.
bool LeavesBox(const QFocusEvent* event);
