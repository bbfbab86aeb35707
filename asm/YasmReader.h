// YASM sources as PETools and similar toolkits write them: ORG, NAME EQU value, labels in column 1,
// DB/DW, decimal and $ hexadecimal numbers, name ± number expressions; read and assembled in two passes.
#pragma once

#include "DialectSource.h"

#include <string>

// Reads file through read. The worksheet lines of the result store the bytes YASM writes.
TDialectProgram ReadYasmSource(const std::string& file, const TReadTextFile& read);
