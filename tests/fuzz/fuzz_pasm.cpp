// pasm sources: any text (with two files it may include) reads or gives an error naming a file and
// line; what reads lists each line's bytes where the program has them, and opened as a worksheet (and
// saved and opened again) stores exactly pasm's bytes at pasm's start address.
#include "DialectFuzzCheck.h"
#include "PasmReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::map<std::string, std::string> files = FuzzFiles(data, size);
    CheckDialectProgram(ReadPasmSource("dir/main.asm", FuzzReader(files)), size);
    return 0;
}
