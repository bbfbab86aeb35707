// Kelvane's own format: where an operand keeps its last two digits; and which syntax a file opens in.
#include "OperandDigitWarnings.h"
#include "SourceReading.h"
#include "uFileIO.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(OperandDigitWarnings, OnePerCutPieceOnItsTextLine)
{
    const TSourceText text{0xC100,
                           {{"", "LIA", "200", ""},            // cut: 00
                            {"", "LIDP", "1234", ""},          // the compact form: 12 34, nothing cut
                            {"", "LIDP", "123 4", ""},         // cut: 23 04
                            {"", "LIB", "0005", ""},           // same value, nothing lost
                            {"", ".DB2", "1FF 2FF", ""},       // both pieces cut
                            {"", "JRP", "LOOP", ""},           // a label
                            {"", "TSIA", "255", ""},           // decimal typed: cut to 55
                            {"", "02", "300", ""},             // an opcode typed in hexadecimal
                            {"", "RTN", "", "operand 999"}}};
    std::vector<std::string> found;
    for (const TSourceError& w : OperandDigitWarnings(text)) found.push_back(std::to_string(w.Line) + ": " + w.Message);
    EXPECT_EQ(found, (std::vector<std::string>{"2: operand '200' keeps its last two digits",
                                                "4: operand '123' keeps its last two digits",
                                                "6: operand '1FF' keeps its last two digits",
                                                "6: operand '2FF' keeps its last two digits",
                                                "8: operand '255' keeps its last two digits",
                                                "9: operand '300' keeps its last two digits"}));
}

TEST(SourceSyntax, PasmHeaderChoosesPasmUnlessAnotherDialectWasChosen)
{
    // The tests need real files, because SyntaxForOpening takes a path and looks at what the file
    // holds.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelvane-syntax-test";
    std::filesystem::create_directories(dir);
    WriteFileWhole(dir / "tmp.asm", "; pasm file - assemble with pasm!\n.ORG 33000\nRTN\n");
    WriteFileWhole(dir / "own.asm", ".ORG C100\n        RTN\n");
    EXPECT_EQ(SyntaxForOpening(dir / "tmp.asm", TSourceSyntax::Kelvane), TSourceSyntax::Pasm);
    // The same file with its pasm header: a dialect that was already chosen wins over the header.
    EXPECT_EQ(SyntaxForOpening(dir / "tmp.asm", TSourceSyntax::Yasm), TSourceSyntax::Yasm);
    EXPECT_EQ(SyntaxForOpening(dir / "own.asm", TSourceSyntax::Kelvane), TSourceSyntax::Kelvane);
    // This file was never written; when there is no header to read, the given syntax is returned.
    EXPECT_EQ(SyntaxForOpening(dir / "missing.asm", TSourceSyntax::Kelvane), TSourceSyntax::Kelvane);
    // The checks above are all non-fatal, so a failed one does not skip this cleanup.
    std::filesystem::remove_all(dir);
}

}  // namespace
