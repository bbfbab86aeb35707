// Opening a source file in any of the syntaxes: the worksheet lines, what the reader warns about, and
// for the community dialects the listing of every source line.
#pragma once

#include "DialectSource.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

struct TReadSource {
    TSourceText Text;
    std::vector<std::string> Warnings;          // "FILE:LINE: warning: ..."
    std::vector<TDialectListingLine> Listing;  // empty for Kelvane's own format
};

// The syntax to read file in when the user chose chosen: a file that starts with LittleC's "; pasm
// file" line is pasm unless another dialect was chosen.
TSourceSyntax SyntaxForOpening(const std::filesystem::path& file, TSourceSyntax chosen);

// The file read in syntax, or the message that names the file and line where it went wrong.
std::variant<TReadSource, std::string> ReadSourceIn(const std::filesystem::path& file, TSourceSyntax syntax);
