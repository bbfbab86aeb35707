// Where a cell's text goes: the box the text takes, placed inside the cell by the column's
// alignment set and margin.
#pragma once

#include "GridData.h"

struct TTextBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TTextBox&) const = default;
};

// laidOut is the text's bounding box as the font lays it out from the cell's top-left corner with
// the same alignment; the result is where it is drawn. Text wider or taller than the cell keeps
// the font's own placement on that axis, so centred text overflows both sides evenly.
TTextBox PlaceTextBox(const TTextBox& cell, TTextBox laidOut, TCellAlignments alignment, int margin);
