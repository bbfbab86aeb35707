/*
 * Integer pixel arithmetic for a grid view: one function moves a laid-out text box inside its
 * cell, the other spreads spare width over weighted columns.
 */
#include "CellLayout.h"

#include <cstddef>

TTextBox PlaceTextBox(const TTextBox& cell, TTextBox box, TCellAlignments alignment, int margin)
{
    if (Has(alignment, caLeftJustify)) box.Left += margin;
    // In a cell at 100, 80 wide, a box 30 wide starts at 125 when centred, and at 148 when
    // right-aligned with margin 2.
    if (Has(alignment, caHCenter) && box.Width < cell.Width) box.Left = cell.Left + (cell.Width - box.Width) / 2;
    if (Has(alignment, caRightJustify) && box.Width < cell.Width)
        box.Left = cell.Left + cell.Width - box.Width - margin;
    if (Has(alignment, caTop)) box.Top += margin;
    if (Has(alignment, caVCenter) && box.Height < cell.Height)
        box.Top = cell.Top + (cell.Height - box.Height) / 2;
    if (Has(alignment, caBottom) && box.Height < cell.Height)
        box.Top = cell.Top + cell.Height - box.Height - margin;
    return box;
}

std::vector<int> StretchedWidths(const std::vector<int>& minimum, const std::vector<int>& weights, int room)
{
    std::vector<int> widths = minimum;
    long long used = 0, weightSum = 0;
    for (std::size_t i = 0; i < minimum.size(); ++i) {
        used += minimum[i];
        if (i < weights.size() && weights[i] > 0) weightSum += weights[i];
    }
    // Wide arithmetic keeps the product of room and weight below from overflowing an int.
    const long long extra = room - used;
    if (extra <= 0 || weightSum == 0) return widths;
    // Rounding down leaves a few pixels; they go one each to the weighted columns from the left.
    long long given = 0;
    for (std::size_t i = 0; i < widths.size() && i < weights.size(); ++i) {
        if (weights[i] <= 0) continue;
        const long long share = extra * weights[i] / weightSum;
        widths[i] += static_cast<int>(share);
        given += share;
    }
    // Each share loses less than one pixel, so one pass suffices: minimums 50, 50, 50 with equal
    // weights and room 160 become 54, 53, 53.
    for (std::size_t i = 0; i < widths.size() && i < weights.size() && given < extra; ++i) {
        if (weights[i] <= 0) continue;
        ++widths[i];
        ++given;
    }
    return widths;
}
