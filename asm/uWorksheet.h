// The worksheet: a list of lines, each assembled on every committed edit, with address assignment,
// validation, the program-counter marker and the bytes that Store and Export write. Plain values
// only: a grid, a source file or a test shows and edits the same list.
#pragma once

#include "uExportRec.h"
#include "CellText.h"
#include "EditCommit.h"
#include "HexText.h"
#include "uLabels.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPCMarker = "\u23F5";  // UTF-8 "⏵"
inline constexpr const char* kInvalidMachineCodeText = "Invalid Machine-code exists.";

// The texts of a line by column, in the order the worksheet shows them.
inline constexpr int colMarker = 0, colAddress = 1, colMCode = 2, colLabel = 3, colOpCode = 4, colOperand = 5,
                     colDescription = 6;
inline constexpr int kWorksheetColCount = 7;
// RowOpcode of a line that holds no instruction. A line added by the user's keys (a new last line,
// an inserted one) holds 0 instead until its OP code is committed.
inline constexpr std::int64_t kNoOpcode = -1;

struct TWorksheetLine {
    // Marker, Address and M code come from assembly; the other four are typed.
    TCellText Marker, Address, MCode, Label, OpCode, Operand, Description;
    // The OpcodeTable index the line was assembled as, or kNoOpcode; an emptied OP code keeps it.
    std::int64_t RowOpcode = 0;
    // A run stops before the instruction at this line's address; the flag moves with the line.
    bool Breakpoint = false;
    // The operand names labels: its bytes follow their addresses, and the line takes its room even
    // while a name is not resolved, so that no other line moves when it is.
    bool LabelOperand = false;
    // Why the line does not assemble as typed ("out of range: 0x12C"), or a note on its label.
    TCellText Problem;

    // By column number colMarker..colDescription.
    const TCellText& Text(int col) const;
    TCellText& Text(int col);
    bool operator==(const TWorksheetLine&) const = default;
};

// Which lines changed since a view last took them.
struct TLineChanges {
    bool Shape = false;      // lines came or went by a worksheet command: show every line afresh
    bool All = false;        // every line may have changed
    std::vector<int> Lines;  // otherwise these, ascending, each once
    bool Empty() const { return !Shape && !All && Lines.empty(); }
};

class TWorksheet {
public:
    TWorksheet();

    // Never empty. A view that changes it directly calls MarkAllChanged.
    std::vector<TWorksheetLine> Lines;
    std::uint16_t LocateAddress = 0;
    // The empty and comment lines that stood above the .ORG line of the file the worksheet was opened
    // from: Save writes .ORG below them again. Row keys above them move the count with the lines.
    std::size_t LinesBeforeOrg = 0;
    TExportRec ExportRec;
    TEditCommit Commit;  // the worksheet's LastEditValue

    int LineCount() const { return static_cast<int>(Lines.size()); }
    std::int64_t RowOpcode(int line) const;

    // An edit report: value goes into the line's cell, and the edit-commit rule assembles the line
    // when the same text arrives twice. Reports outside the lines only feed the rule.
    void SetEditText(int col, int line, const std::string& value);
    // The user's row keys: an empty line (RowOpcode 0) opens before line (line == LineCount()
    // appends); deleting the only line empties it instead. The view that asked shows this itself.
    void InsertLine(int line);
    void DeleteLine(int line);

    int PrecedingCaseCount(int line) const;
    void New();
    // Addresses from the start location, then every label operand resolved against them.
    void AssignAddresses();
    // The label operands resolved against the addresses the lines take now, Address cells left as
    // they are: after an operand or label edit, row keys and before Store.
    void ResolveLabels();
    // While deferred, label resolution waits and runs once when deferring ends: it depends only on
    // the lines as they stand, so a reader that types a whole file in needs only the last one.
    void DeferLabels(bool defer);
    // The first line whose M code holds "??", or a CASE2 table whose length its CASE1 count does not
    // give; nothing when every line is valid.
    std::optional<int> FirstInvalidLine() const;
    // The next line after from (forward) or before it whose M code holds "??", going round past the
    // last or first line as an editor's next and previous problem do; from itself comes last. Nothing
    // when every line is valid.
    std::optional<int> NextInvalidLine(int from, bool forward) const;
    // "Line 3 does not assemble: REASON" for the status bar, numbered from 1 as a listing is.
    std::string InvalidLineText(int line) const;
    // The marker goes to every line that takes room at Address, and leaves all others.
    void ShowPCMarker(std::uint16_t Address);
    // Where the line's bytes go from the start location: the previous line's address plus the
    // previous line's bytes. Nothing for a line that takes no room (no code, or "??").
    std::optional<std::uint16_t> LineAddress(int line) const;
    // The bytes the line takes in memory: those of its M code, or 0 when it takes no room.
    std::uint32_t LineLength(int line) const;
    // The M code bytes of all lines, in line order.
    std::vector<std::uint8_t> ProgramBytes() const;

    TLineChanges TakeChanges();
    void MarkAllChanged();

private:
    void CommitOpCode(int line);
    void CommitOperand(int line);
    void NormalizeOperand(int Opcode, int Count, int line);
    std::string NormalizedOperand(int Opcode, int Count, int line) const;
    // The operand read with labels and listing spellings; false when it is not written that way.
    bool ApplySpelled(TInstructionName name, int line, int caseCount);
    void SetSpelled(int line, bool labelOperand, std::string problem);
    void MarkUnreadable(int line);
    // Brings each line's address, room and case count up to date from the first line changed since.
    void UpdatePass() const;
    // The pass, and the Address cells of the lines that take room.
    void WriteAddresses();
    void Resolve();
    void SetText(int line, int col, std::string text);
    void SetRowOpcode(int line, std::int64_t opcode);
    void Changed(int line);

    TLineChanges FChanges;
    // Where the last address pass stood before each line; it holds up to the first line changed since.
    struct TPassPoint {
        std::uint32_t Address;
        int CaseCount;   // PrecedingCaseCount of the line
        bool Room;       // the line's bytes go to Address
        bool Mismatch;   // a CASE2 table whose length is not the one CaseCount gives
    };
    // Derived from the lines alone, so a query brings it up to date.
    mutable std::vector<TPassPoint> FPass;
    mutable int FPassValid = 0;
    // Address cells agree with the pass above this line.
    mutable int FCellsValid = 0;
    mutable std::uint16_t FPassLocate = 0;
    TLabelMap FLabels;
    bool FDeferLabels = false, FPendingLabels = false;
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
