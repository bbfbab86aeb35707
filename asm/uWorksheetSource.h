// Opening and saving the worksheet as a source file: the lines' four typed texts and the start location.
#pragma once

#include "Progress.h"
#include "uSourceFile.h"
#include "uWorksheet.h"

// Replaces the worksheet by the source's lines, typed top to bottom as the grid reports typing: Label,
// OP code, Operand and Description of each line, each edited text reported and then reported again as
// its editor closes. Lines whose stored operand typing in that order cannot give (operand bytes kept
// beside an OP code that names no instruction; a CASE2 table left from an earlier CASE1 count) are
// typed once more the way the user got them. A source without .ORG keeps the start location.
// progress hears the lines typed so far; when it asks to stop, LoadSource returns false at once and
// leaves the worksheet part typed, so a load that may be stopped goes into a worksheet of its own.
bool LoadSource(TWorksheet& sheet, const TSourceText& source, const TProgress& progress = {});

// The typed texts of every line and the start location.
TSourceText SaveSource(const TWorksheet& sheet);

// What an opened source file holds beyond what the worksheet shows: messages by text line (from 1).
// Readers of other source dialects add their own warnings to the same list.
struct TSourceWarning {
    int Line = 0;
    std::string Message;
    bool operator==(const TSourceWarning&) const = default;
};
struct TOpenCheck {
    std::vector<TSourceError> Errors;      // the file must not be taken as a program
    std::vector<TSourceWarning> Warnings;  // it is taken, but not all of it as written
};

// The source's lines against the worksheet they were opened into: operand bytes beyond what an
// instruction takes (the worksheet drops them, as typing does), a CASE2 table of more entries than a
// CASE1 count can give, a program longer than the address space, and labels defined twice and never
// used.
TOpenCheck CheckOpened(const TSourceText& source, const TWorksheet& sheet);
