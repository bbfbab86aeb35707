// Kelvane's own source files: an operand piece with more hexadecimal digits than its byte is cut to
// its last two digits, as typing cuts it; opening a file says so for each line where it happens.
#pragma once

#include "uSourceFile.h"

#include <vector>

// One warning per cut piece: its text line in the file and "operand '200' keeps its last two digits".
std::vector<TSourceError> OperandDigitWarnings(const TSourceText& text);
