// The worksheet: line assembly on every committed edit, address assignment, validation, the
// program-counter marker, and storing the program into memory or exporting it to IMG and CFG files.
// Works on the plain grid data; the window around it answers through IWorksheetHost.
#pragma once

#include "GridData.h"
#include "uExportRec.h"
#include "uFileIO.h"
#include "uHexText.h"
#include "uSC61860.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the worksheet needs from the window around it.
class IWorksheetHost {
public:
    virtual ~IWorksheetHost() = default;
    virtual void ShowInvalidMachineCode() = 0;              // modal error box "Invalid Machine-code exists."
    virtual void FocusWorksheetCell(int col, int row) = 0;  // make it current and focus the grid
    // The export's save dialog with the proposed name; nullopt when the user cancels.
    virtual std::optional<std::filesystem::path> AskExportFileName(const std::string& proposed) = 0;
    virtual void UpdateRegisterView() = 0;
    virtual void UpdateMemoryView() = 0;
};

inline constexpr const char* kPCMarker = "\u23F5";  // UTF-8 "⏵"
inline constexpr const char* kInvalidMachineCodeText = "Invalid Machine-code exists.";

// Worksheet columns; 0 and 1 are fixed, row 0 holds the captions.
inline constexpr int colMarker = 0, colAddress = 1, colMCode = 2, colLabel = 3, colOpCode = 4, colOperand = 5,
                     colDescription = 6;
inline constexpr int kWorksheetColCount = 7;
inline constexpr std::array<int, kWorksheetColCount> kWorksheetColWidths{14, 64, 64, 64, 140, 64, 190};
inline constexpr int kWorksheetRowHeight = 24;
// RowOpcode of a line that holds no instruction.
inline constexpr std::int64_t kNoOpcode = -1;

// Captions, column kinds and a single empty line. The grid must have been made with 2 fixed columns
// and 1 fixed row.
void SetupWorksheetGrid(TGridData& grid);
// Replaces the OP code column's drop-down entries with the listed mnemonics.
void FillOpcodeList(TGridData& grid);

class TWorksheet {
public:
    TWorksheet(TGridData& grid, TSC61860& machine, IWorksheetHost& host);

    std::uint16_t LocateAddress = 0;
    TExportRec ExportRec;
    TEditCommit Commit;         // the worksheet's LastEditValue
    std::function<std::tm()> Now;  // local time for the export name; injectable for tests

    // cbgAssemblerSetEditText: the grid has already stored Value in the cell.
    void SetEditText(int ACol, int ARow, const std::string& Value);
    int PrecedingCaseCount(int ARow) const;
    void NormalizeOperand(int Opcode, int Count, int ARow);
    void New();
    void AssignAddresses();
    bool CheckMachineCode();
    void ShowPCMarker(std::uint16_t Address);
    // cbgAssemblerDblClick for the cell under the mouse.
    void DoubleClick(int ACol, int ARow);
    // Store (false) or Export (true). A file that cannot be written throws
    // std::filesystem::filesystem_error; memory and files written before stay.
    void StoreProgram(bool Export);
    std::string ProposedExportName() const;
    // The M code bytes of all lines, in row order.
    std::vector<std::uint8_t> ProgramBytes() const;

    std::int64_t RowOpcode(int row) const { return FGrid.RowObjects(row); }

private:
    void CommitOpCode(int row);
    void CommitOperand(int row);
    int LastRow() const { return FGrid.RowCount() - 1; }

    TGridData& FGrid;
    TSC61860& FMachine;
    IWorksheetHost& FHost;
};

// The CFG description of an exported program: twelve key=value lines, each ended by CR LF, as UTF-8.
std::string MakeCfgText(const TExportRec& rec, std::uint16_t locate, std::size_t size);
// One byte per code point: Latin-1 where it fits, '?' for the rest and for malformed UTF-8.
std::string ToLatin1(std::string_view utf8);
// "PC" + pc + "_yyyymmddhhnnss.IMG".
std::string FormatExportName(std::string_view pc, const std::tm& time);
// The CFG file beside an IMG file: the extension replaced by ".CFG", or ".CFG" appended.
std::filesystem::path CfgPathFor(const std::filesystem::path& img);
// The IMG file first, then its CFG file.
void WriteExportFiles(const std::filesystem::path& img, const std::vector<std::uint8_t>& bytes,
                      const TExportRec& rec, std::uint16_t locate);
