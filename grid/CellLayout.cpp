#include "CellLayout.h"

TTextBox PlaceTextBox(const TTextBox& cell, TTextBox box, TCellAlignments alignment, int margin)
{
    if (Has(alignment, caLeftJustify)) box.Left += margin;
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
