// Worksheet source files: the four typed texts of every worksheet line as one text line each, and an
// optional start location. Reading and writing are pure text functions; the worksheet feeds the lines
// it reads through its own commit path.
#pragma once

#include "CellText.h"
#include "Progress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the user typed into one worksheet line.
struct TSourceLine {
    TCellText Label, OpCode, Operand, Description;

    bool operator==(const TSourceLine&) const = default;
};

struct TSourceText {
    std::optional<std::uint16_t> Org;  // the ".ORG" line: the worksheet's start location
    std::vector<TSourceLine> Lines;
    // Empty and comment lines above the .ORG line (a file's header); they are worksheet lines too.
    std::size_t LinesBeforeOrg = 0;

    bool operator==(const TSourceText&) const = default;
};

// A text line that cannot be read; Line counts text lines from 1.
struct TSourceError {
    int Line = 0;
    std::string Message;

    bool operator==(const TSourceError&) const = default;
};

// A line with a description at most: such lines may stand above the .ORG line.
bool IsHeaderLine(const TSourceLine& line);

// The text line of worksheet line `line` (from 0) in a file read as text, counting from 1.
inline int SourceLineNumber(const TSourceText& text, int line)
{
    const bool below = text.Org && static_cast<std::size_t>(line) >= text.LinesBeforeOrg;
    return line + 1 + (below ? 1 : 0);
}

using TSourceResult = std::variant<TSourceText, TSourceError>;

// A worksheet holds at most this many lines; a longer source file is refused before it is read.
inline constexpr std::size_t kMaxSourceLines = 1'000'000;

// Reads a whole source file. Any byte sequence gives either the text or the first error.
TSourceResult ParseSource(std::string_view text);

// The label cell as a file writes it: a name typed with its colon ("START:") is written as a person
// writes it, START:, and so reads back as "START", which names the same label. Other texts stay.
std::string_view FileLabel(std::string_view label);

// The source file of text: LF line ends, fields in fixed columns, plain wherever the text allows it.
// ParseSource gives text back for every value.
std::string WriteSource(const TSourceText& text);
// The same, telling progress of the lines written; nothing when it asks to stop.
std::optional<std::string> WriteSource(const TSourceText& text, const TProgress& progress);

// "FILE:LINE: message", as compilers and assemblers write it.
std::string FormatSourceError(std::string_view file, const TSourceError& error);

// Far beyond any program typed by hand; a larger source file is refused rather than read in part.
inline constexpr std::size_t kMaxSourceFileSize = 64u << 20;

// Reads and parses the source file file: its text, or a message that names the file (and the line,
// where the text is at fault).
std::variant<TSourceText, std::string> ReadSourceFile(const std::filesystem::path& file);
