// The text form of a whole grid for the clipboard.
#pragma once

#include "GridData.h"

#include <string>

// Every cell, fixed ones included, in double quotes with inner quotes doubled; fields separated by
// tabs, CR LF after every row. Tabs and line breaks inside a cell are kept between its quotes.
std::string GridClipboardText(const TGridData& grid);
