// The command-line tool's machine models: --model, the models list, --dump lcd and --lcd-png.
#include "CliTestFixture.h"

#include "uFileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using CliMachine = TCliTest;

// "HI" into the first two characters of display RAM, copied by a loop from the glyphs after the code,
// then the display switched on through port C. The program starts at RAM + 100; Y points one byte
// before display RAM, X one byte before the glyphs.
std::string HelloProgram(const std::string& org, const std::string& glyphsLow, const std::string& glyphsHigh,
                         const std::string& displayLow, const std::string& displayHigh)
{
    return ".ORG " + org + "\n"
           "start:  LIP     04\n        LIA     " + glyphsLow + "\n        EXAM\n"
           "        LIP     05\n        LIA     " + glyphsHigh + "\n        EXAM\n"
           "        LIP     06\n        LIA     " + displayLow + "\n        EXAM\n"
           "        LIP     07\n        LIA     " + displayHigh + "\n        EXAM\n"
           "        LII     0A\n"
           "loop:   IXL\n"
           "        IYS\n"
           "        DECI\n"
           "        JRNZM   loop\n"
           "        LIP     5F\n"
           "        ORIM    01\n"
           "        OUTC\n"
           "        RTN\n"
           "glyphs: .DB8    7F 08 08 08 7F 00 41 7F\n"
           "        .DB2    41 00\n";
}

// The first rows of "HI" as --dump lcd prints them.
std::string HiRows(int columns)
{
    const char* const rows[7] = {"#...#.###.", "#...#..#..", "#...#..#..", "#####..#..", "#...#..#..", "#...#..#..", "#...#.###."};
    std::string text;
    for (const char* row : rows) text += row + std::string(static_cast<std::size_t>(columns - 10), '.') + "\n";
    return text;
}

}  // namespace

// Store at the model's RAM, run, and the LCD shows what the program drew.
TEST_F(CliMachine, ModelSetsTheWindowsAndTheLcdShowsTheRun)
{
    // The code is 0x21 bytes: the glyphs start at RAM + 121, X one before them.
    const fs::path pc1403 = Write("hi1403.asm", HelloProgram("E100", "20", "E1", "FF", "2F"));
    const Result r = Run({"run", pc1403.string(), "--model", "pc1403", "--dump", "lcd", "--dump", "mem:3000-3009"});
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_NE(r.Out.find(HiRows(120) + "symbols: -\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("3000: 7F 08 08 08 7F 00 41 7F 41 00"), std::string::npos) << r.Out;

    // Without --model the PC-1245's windows drop the whole program: the run finds zeros at E100.
    const Result pc1245 = Run({"run", pc1403.string(), "--dump", "lcd", "--max-steps", "100"});
    EXPECT_EQ(pc1245.Status, kExitBudget) << pc1245.Err;
    EXPECT_EQ(pc1245.Out.find('#'), std::string::npos) << pc1245.Out;

    // The PC-1350's eight-row bands: bit 7 would show, the glyphs have none.
    const fs::path pc1350 = Write("hi1350.asm", HelloProgram("6100", "20", "61", "FF", "6F"));
    const Result big = Run({"run", pc1350.string(), "--model", "PC-1350", "--dump", "lcd"});
    ASSERT_EQ(big.Status, kExitOk) << big.Err;
    EXPECT_EQ(big.Out.substr(big.Out.find('\n') + 1, 151), "#...#.###." + std::string(140, '.') + "\n");
}

TEST_F(CliMachine, ClockFollowsTheModel)
{
    const fs::path nop = Write("nop.bin", std::string("\x37", 1));  // RTN
    const Result pc1245 = Run({"run", nop.string(), "--at", "C100"});
    const Result pc1403 = Run({"run", nop.string(), "--model", "PC-1403", "--at", "E100"});
    ASSERT_EQ(pc1245.Status, kExitOk) << pc1245.Err;
    ASSERT_EQ(pc1403.Status, kExitOk) << pc1403.Err;
    // RTN: 4 cycles, 0.021 ms at 192,000 a second and 0.016 ms at 256,000.
    EXPECT_NE(pc1245.Out.find("cycles=4 time_ms=0.021"), std::string::npos) << pc1245.Out;
    EXPECT_NE(pc1403.Out.find("cycles=4 time_ms=0.016"), std::string::npos) << pc1403.Out;
}

TEST_F(CliMachine, BadModelsAndTheSettingsFilesNote)
{
    for (const char* name : {"PC-1500", "", "PC 1403"}) {
        SCOPED_TRACE(name);
        const Result r = Run({"run", "x.bin", "--model", name});
        EXPECT_EQ(r.Status, kExitUsage);
        EXPECT_NE(r.Err.find("--model: expected a model that kelvane-cli models lists, got '" + std::string(name) + "'"),
                  std::string::npos)
            << r.Err;
    }
    const fs::path settings = Write("k.env", "[Machine]\r\nModel=PC-1403\r\n[RAM]\r\nRamStart=0xE800\r\n");
    const fs::path nop = Write("nop.bin", std::string("\x37", 1));
    const Result r = Run({"run", nop.string(), "--settings", settings.string(), "--at", "E900", "--dump", "lcd"});
    EXPECT_EQ(r.Status, kExitOk);
    EXPECT_NE(r.Err.find("note: The settings file's windows (RAM E800-FFFF"), std::string::npos) << r.Err;
    // Display off after Reset: the PC-1403 shows BUSY alone.
    EXPECT_NE(r.Out.find("symbols: BUSY\n"), std::string::npos) << r.Out;
    // --model wins over the file: its windows, without a note.
    const Result chosen = Run({"run", nop.string(), "--settings", settings.string(), "--model", "PC-1403", "--at", "E100"});
    EXPECT_EQ(chosen.Err, "");
}

TEST_F(CliMachine, ModelsListsEveryModelWithItsMap)
{
    const Result r = Run({"models"});
    ASSERT_EQ(r.Status, kExitOk);
    std::istringstream lines(r.Out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), MachineModels().size());
    EXPECT_EQ(all.front(), "PC-1245   RAM C000-C7FF  display RAM F800-F8BF  ROM 0000-1FFF,4000-7FFF  clock 192 kHz  LCD 120x7");
    EXPECT_EQ(all[7], "PC-1350   RAM 6000-6FFF  display RAM 7000-7EFF  ROM 0000-1FFF,8000-FFFF  clock 192 kHz  LCD 150x32");
    EXPECT_EQ(all.back(), "PC-1403H  RAM 8000-FFFF  display RAM 3000-30BF  ROM 0000-1FFF,4000-7FFF  clock 256 kHz  LCD 120x7");
}

TEST_F(CliMachine, LcdPngWritesThePictureOrSaysWhyNot)
{
    const fs::path nop = Write("nop.bin", std::string("\x37", 1));
    const fs::path png = Dir / "lcd.png";
    const Result r = Run({"run", nop.string(), "--poke", "F800=7F", "--lcd-png", png.string()});
    if (!kLcdPngSupported) {
        EXPECT_EQ(r.Status, kExitInputError);
        EXPECT_NE(r.Err.find("built without Qt"), std::string::npos);
        return;
    }
    ASSERT_EQ(r.Status, kExitOk) << r.Err;
    const std::string bytes = ReadFileBounded(png, 1 << 20);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // A folder that does not exist: a message naming the file and no file.
    const Result bad = Run({"run", nop.string(), "--lcd-png", (Dir / "no" / "lcd.png").string()});
    EXPECT_EQ(bad.Status, kExitInputError);
    EXPECT_NE(bad.Err.find("lcd.png"), std::string::npos) << bad.Err;
}
