// Community assembler sources (pasm, YASM): what reading one gives, shared by both readers. A reader
// assembles the file by its dialect's own rules into bytes at its start address, and turns every source
// line into worksheet lines that Store writes as exactly those bytes.
#pragma once

#include "uSourceFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The source syntaxes that File › Open and the command line read.
enum class TSourceSyntax { Kelvane, Pasm, Yasm };
std::optional<TSourceSyntax> ParseSourceSyntax(std::string_view name);

// A warning or error about one line of one file; Line counts from 1 (0: the file as a whole).
struct TDialectMessage {
    std::string File;
    int Line = 0;
    std::string Text;

    bool operator==(const TDialectMessage&) const = default;
};
// "FILE:LINE: message", or "FILE:LINE: warning: message".
std::string FormatDialectMessage(const TDialectMessage& message, bool warning);

// One source line as the listing shows it: where it is, its text, and the bytes it gave.
struct TDialectListingLine {
    std::string File;
    int Line = 0;
    std::string Text;
    std::optional<std::uint16_t> Address;
    std::vector<std::uint8_t> Bytes;
};

struct TDialectProgram {
    TSourceText Source;              // the worksheet lines; Org is always set
    std::uint16_t Org = 0;
    std::vector<std::uint8_t> Bytes;  // what the dialect's assembler writes from Org on
    std::vector<TDialectListingLine> Listing;
    std::vector<TDialectMessage> Warnings;
    std::optional<TDialectMessage> Error;  // set: nothing of the above may be used
};

// Gives a file's whole text, or nothing when it cannot be read. Readers ask it for the main file and
// for every included one, so tests and fuzzers need no disk.
using TReadTextFile = std::function<std::optional<std::string>(const std::string& path)>;
// Reads files from disk, refusing any larger than a worksheet source may be.
TReadTextFile DiskTextReader();
// The path of an included file: name beside the including file, or name itself when it is absolute.
std::string IncludePath(std::string_view including, std::string_view name);

// Splits text into lines at LF, a CR before it dropped; a last line without LF counts too.
std::vector<std::string_view> SplitLines(std::string_view text);

// ---- Shared by the readers: turning assembled source lines into worksheet lines ----

// One source line after assembly. Its bytes are Image[Start, End).
struct TAssembledLine {
    enum TKind { Text, Code, Data };
    std::string File;
    int Line = 0;
    std::string Source;     // the line as written
    TKind Kind = Text;      // Text: no bytes (a comment, a directive, a line skipped)
    std::string Label;      // the label it defines, as written
    bool LabelShown = true;  // false: the label is not put in the worksheet (a line skipped)
    std::string Statement;  // the instruction or directive with its operands, as written
    std::string Comment;    // from the comment character on
    std::uint32_t Start = 0, End = 0;
    // The operand is exactly this label name; the line may name it when the worksheet computes the
    // same bytes from the label.
    std::string OperandLabel;
    // Set on a CASE line whose table the following lines fill up to the one with CaseEnd set.
    bool CaseStart = false, CaseEnd = false;
};

struct TAssembly {
    std::uint16_t Org = 0;
    std::vector<std::uint8_t> Image;  // the program's bytes from Org on
    std::vector<TAssembledLine> Lines;
    // Every label by upper-cased name with its address.
    std::function<std::optional<std::uint16_t>(std::string_view upperName)> LabelAddress;
};

// The worksheet lines and listing of an assembly: instructions by the worksheet's mnemonics with their
// operand bytes, labels kept where the worksheet gives them the same bytes, data as .DB lines, and the
// statement as written in the Description wherever the line shows something else.
void RenderAssembly(const TAssembly& assembly, TDialectProgram& program);

// Upper-cases ASCII letters.
std::string UpperName(std::string_view text);
// Blanks (and tabs) from both ends removed; tabs inside become single blanks.
std::string TidyText(std::string_view text);
