#include "uClipboardText.h"

std::string GridClipboardText(const TGridData& grid)
{
    std::string text;
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (col > 0) text += '\t';
            text += '"';
            for (char ch : grid.Cell(col, row)) {
                if (ch == '"') text += '"';
                text += ch;
            }
            text += '"';
        }
        text += "\r\n";
    }
    return text;
}
