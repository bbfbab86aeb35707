// A worksheet driven the way its grid reports edits: each keystroke's text once, the final text
// once more as the editor closes. Lines are counted from 0.
#pragma once

#include "uSC61860Const.h"
#include "uWorksheet.h"

#include <gtest/gtest.h>

#include <string>

class TSheetTyping {
protected:
    explicit TSheetTyping(TWorksheet& sheet) : FSheet(sheet) {}

    // Grows the worksheet to count lines, as the grid's Down key adds them.
    void Lines(int count)
    {
        while (FSheet.LineCount() < count) FSheet.InsertLine(FSheet.LineCount());
    }
    void Type(int col, int line, const std::string& text)
    {
        Lines(line + 1);
        if (text.empty()) FSheet.SetEditText(col, line, {});
        for (std::size_t k = 1; k <= text.size(); ++k) FSheet.SetEditText(col, line, text.substr(0, k));
        FSheet.SetEditText(col, line, text);
    }
    void Line(int line, const std::string& opcode, const std::string& operand = {})
    {
        Type(colOpCode, line, opcode);
        if (!operand.empty()) Type(colOperand, line, operand);
    }

    // The debugger tests' program: C100 LIA 05 / C102 CALL C108 / C105 LIB 07 / C107 RTN /
    // C108 INCA / C109 INCA / C10A RTN.
    void TypeCallingRoutine()
    {
        Line(0, "LIA", "05");
        Line(1, "CALL", "C1 08");
        Line(2, "LIB", "07");
        Line(3, "RTN");
        Line(4, "INCA");
        Line(5, "INCA");
        Line(6, "RTN");
    }

    std::string Cell(int col, int line) const
    {
        return line >= 0 && line < FSheet.LineCount() ? FSheet.Lines[line].Text(col).str() : std::string();
    }
    std::string MCode(int line) const { return Cell(colMCode, line); }
    std::string Operand(int line) const { return Cell(colOperand, line); }
    std::string Address(int line) const { return Cell(colAddress, line); }

private:
    TWorksheet& FSheet;
};

struct TOwnSheet {
    TWorksheet Sheet;
};

class WorksheetTest : public ::testing::Test, protected TOwnSheet, protected TSheetTyping {
protected:
    WorksheetTest() : TSheetTyping(Sheet) { Sheet.LocateAddress = 0xC100; }
};
