// The "Windows11 Dark" look: Fusion with a dark palette, and the program's two fonts.
#pragma once

#include <QColor>
#include <QFont>

class QApplication;

void ApplyDarkTheme(QApplication& app);
// "Segoe UI" where installed, otherwise the closest sans font; the given point size.
QFont UiFont(qreal pointSize = 9);
// "Consolas" where installed, otherwise the closest monospace font.
QFont MonoFont(qreal pointSize = 8);
// The background of a register box or grid cell whose value the last step, run or step back changed.
QColor ChangedCellColor();
