// pasm sources (the LittleC compiler's assembler, v1.1): read and assembled byte for byte as pasm
// assembles them, quirks included, each quirk that changes the program's meaning reported as a warning.
#pragma once

#include "DialectSource.h"

#include <string>
#include <string_view>

// Reads file and its includes through read. The worksheet lines of the result store pasm's bytes.
TDialectProgram ReadPasmSource(const std::string& file, const TReadTextFile& read);

// The LittleC compiler starts its sources with the line "; pasm file".
bool HasPasmHeader(std::string_view text);
