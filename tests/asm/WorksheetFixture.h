// A worksheet on a plain grid and a reset machine, driven the way the grid reports edits.
#pragma once

#include "uSC61860Const.h"
#include "uWorksheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TFakeHost : public IWorksheetHost {
public:
    std::vector<std::string> Calls;
    std::vector<std::string> Proposed;
    std::optional<std::filesystem::path> ExportAnswer;

    void ShowInvalidMachineCode() override { Calls.push_back("invalid"); }
    void FocusWorksheetCell(int col, int row) override
    {
        Calls.push_back("focus " + std::to_string(col) + "," + std::to_string(row));
    }
    std::optional<std::filesystem::path> AskExportFileName(const std::string& proposed) override
    {
        Calls.push_back("ask");
        Proposed.push_back(proposed);
        return ExportAnswer;
    }
    void UpdateRegisterView() override { Calls.push_back("registers"); }
    void UpdateMemoryView() override { Calls.push_back("memory"); }
};

class WorksheetTest : public ::testing::Test {
protected:
    TGridData Grid{kWorksheetColCount, 2, 2, 1};
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    TFakeHost Host;
    TWorksheet Sheet{Grid, *Machine, Host};

    WorksheetTest()
    {
        Reset(*Machine);
        SetupWorksheetGrid(Grid);
        Sheet.LocateAddress = 0xC100;
    }

    // One keystroke at a time, each growing text stored and reported; then the final text once more as
    // the editor closes.
    void Type(int col, int row, const std::string& text)
    {
        if (row >= Grid.RowCount()) Grid.SetRowCount(row + 1);
        if (text.empty()) {
            Grid.SetCell(col, row, {});
            Sheet.SetEditText(col, row, {});
        }
        for (std::size_t k = 1; k <= text.size(); ++k) {
            Grid.SetCell(col, row, text.substr(0, k));
            Sheet.SetEditText(col, row, text.substr(0, k));
        }
        Sheet.SetEditText(col, row, text);
    }
    void Line(int row, const std::string& opcode, const std::string& operand = {})
    {
        Type(colOpCode, row, opcode);
        if (!operand.empty()) Type(colOperand, row, operand);
    }

    std::string Cell(int col, int row) const { return Grid.Cell(col, row); }
    std::string MCode(int row) const { return Grid.Cell(colMCode, row); }
    std::string Operand(int row) const { return Grid.Cell(colOperand, row); }
    std::string Address(int row) const { return Grid.Cell(colAddress, row); }
};
