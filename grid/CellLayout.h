// Where a cell's text goes: the box the text takes, placed inside the cell by the column's
// alignment set and margin.
#pragma once

#include "GridData.h"

#include <vector>

struct TTextBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TTextBox&) const = default;
};

// laidOut is the text's bounding box as the font lays it out from the cell's top-left corner with
// the same alignment; the result is where it is drawn. Text wider or taller than the cell keeps
// the font's own placement on that axis, so centred text overflows both sides evenly.
TTextBox PlaceTextBox(const TTextBox& cell, TTextBox laidOut, TCellAlignments alignment, int margin);

// Column widths for a view room pixels wide: every column at least its minimum, and the room left
// over shared among the columns in proportion to their weights (0: the column keeps its minimum).
std::vector<int> StretchedWidths(const std::vector<int>& minimum, const std::vector<int>& weights, int room);
