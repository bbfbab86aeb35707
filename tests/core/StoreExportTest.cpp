#include "TrainerFixture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kDefaultCfg10 =
    "name=\r\nident=38\r\npc=1245\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\ntype=bin\r\ntypew=img\r\n"
    "startaddr=49408\r\n; entryaddr=0\r\ndatasize=10\r\ntotal=10\r\n";

// A fresh folder per test, removed afterwards.
class ExportTest : public TrainerTest {
protected:
    fs::path Folder;
    ExportTest()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = fs::temp_directory_path() / (std::string("kelvane_asm_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        Trainer.Now = [] {
            std::tm t{};
            t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 7, t.tm_sec = 9;
            return t;
        };
    }
    ~ExportTest() override { fs::remove_all(Folder); }
};

}  // namespace

TEST_F(TrainerTest, StoreWritesTheProgramAndSetsThePC)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    Machine->PC = 0;
    const TStoreResult result = Trainer.Store();
    EXPECT_TRUE(result.Stored());
    EXPECT_EQ(result.Size, 3u);
    EXPECT_EQ(Machine->Mem[0xC100], 0x02);
    EXPECT_EQ(Machine->Mem[0xC101], 0x5A);
    EXPECT_EQ(Machine->Mem[0xC102], 0x37);
    EXPECT_EQ(Machine->Mem[0xC103], 0x00);
    EXPECT_EQ(Machine->PC, 0xC100);
    EXPECT_EQ(Cell(colMarker, 0), kPCMarker);
}

TEST_F(TrainerTest, StoreJoinsLinesAndSkipsLinesWithoutCode)
{
    Line(0, "LIDP", "C1 80");
    Line(2, ".DB2", "AA BB");
    Type(colLabel, 3, "end");
    Line(4, "CASE2");              // 8 stored operand bytes
    Line(5, "RTN");
    Line(3, "CASE1", "");          // committed later: the table below is too short for it
    Type(colOperand, 3, "05 00 00");
    EXPECT_EQ(Trainer.Store().InvalidLine, 4);
    EXPECT_EQ(Machine->Mem[0xC100], 0x00);
    Type(colOperand, 4, "01 00 00 02 00 00 03 00 00 04 00 00 05 00 00 00 00");
    EXPECT_TRUE(Trainer.Store().Stored());
    const std::vector<std::uint8_t> expected{0x10, 0xC1, 0x80, 0xAA, 0xBB, 0x7A, 0x05, 0x00, 0x00, 0x69, 0x01,
                                             0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00,
                                             0x05, 0x00, 0x00, 0x00, 0x00, 0x37};
    EXPECT_EQ(Sheet.ProgramBytes(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Machine->Mem[0xC100 + i], expected[i]) << i;
    EXPECT_EQ(Machine->Mem[0xC100 + expected.size()], 0);
}

TEST_F(TrainerTest, InvalidLineStopsStoreAfterMovingThePC)
{
    Line(0, "LIA", "5A");
    Line(1, "CALL", "12");
    Machine->PC = 0x1234;
    const TStoreResult result = Trainer.Store();
    EXPECT_EQ(result.InvalidLine, 1);
    EXPECT_EQ(result.Size, 0u);
    EXPECT_EQ(Machine->PC, 0xC100);
    EXPECT_EQ(Cell(colMarker, 0), kPCMarker);
    EXPECT_EQ(Machine->Mem[0xC100], 0);
}

TEST_F(TrainerTest, StoreKeepsOnlyBytesInsideTheWritableWindows)
{
    Machine->RamStart = 0x0000;
    Machine->RamEnd = 0x0000;
    Machine->VramStart = 0xFFFF;
    Machine->VramEnd = 0xFFFF;
    Machine->Mem[0xFFFD] = 0x99;
    Machine->Mem[0x0001] = 0x88;
    Sheet.LocateAddress = 0xFFFD;
    Line(0, ".DB4", "11 22 33 44");
    const TStoreResult stored = Trainer.Store();
    EXPECT_TRUE(stored.Stored());
    // The bytes left out are named for the message.
    EXPECT_EQ(stored.Outside, (std::vector<std::uint16_t>{0xFFFD, 0xFFFE}));
    EXPECT_EQ(Machine->Mem[0xFFFD], 0x99);  // outside both windows
    EXPECT_EQ(Machine->Mem[0xFFFE], 0x00);
    EXPECT_EQ(Machine->Mem[0xFFFF], 0x33);
    EXPECT_EQ(Machine->Mem[0x0000], 0x44);
    EXPECT_EQ(Machine->Mem[0x0001], 0x88);
}

TEST(ExportFormat, CfgText)
{
    EXPECT_EQ(MakeCfgText(TExportRec{}, 0xC100, 10), kDefaultCfg10);

    TExportRec rec;
    rec.pc.clear();
    rec._type.clear();
    rec._typew.clear();
    rec.ident = -5;
    rec.name = "ignored";
    EXPECT_EQ(MakeCfgText(rec, 0xFFFF, 0),
              "name=\r\nident=-5\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\nstartaddr=65535\r\n"
              "; entryaddr=0\r\ndatasize=0\r\ntotal=0\r\n");
}

TEST(ExportFormat, SingleByteText)
{
    struct Case { std::string utf8, bytes; };
    const Case cases[] = {
        {"pc=1245", "pc=1245"},
        {"\xC3\xA9", "\xE9"},              // é
        {"\xC3\xBF", "\xFF"},              // ÿ, the last that fits
        {"\xE2\x82\xAC", "?"},             // €
        {"\xF0\x9F\x98\x80x", "?x"},       // beyond the basic plane
        {"a\xC3", "a?"},                   // cut short
        {"\xFF\x80", "??"},                // never UTF-8
        {"\xC0\xAF", "??"},                // overlong
    };
    for (const Case& c : cases) EXPECT_EQ(ToLatin1(c.utf8), c.bytes) << c.utf8;
}

TEST(ExportFormat, Names)
{
    std::tm t{};
    t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 7, t.tm_sec = 9;
    EXPECT_EQ(FormatExportName("1245", t), "PC1245_20240305140709.IMG");
    EXPECT_EQ(FormatExportName("", t), "PC_20240305140709.IMG");

    struct Case { fs::path img, cfg; };
    const Case cases[] = {
        {"/d/PC1245_1.IMG", "/d/PC1245_1.CFG"},
        {"/d/prog", "/d/prog.CFG"},
        {"/d/prog.tar.img", "/d/prog.tar.CFG"},
        {"/d/prog.cfg", "/d/prog.cfg.CFG"},  // would otherwise replace the image itself
    };
    for (const Case& c : cases) EXPECT_EQ(CfgPathFor(c.img), c.cfg) << c.img;
}

TEST_F(ExportTest, WritesImageAndCfgByteForByte)
{
    Line(0, "LIDP", "C1 80");
    Line(1, "LIA", "5A");
    Line(2, "LIB", "07");
    Line(3, ".DB2", "12 34");
    Line(4, "RTN");
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Trainer.ProposedExportName(), "PC1245_20240305140709.IMG");
    Trainer.ExportTo(Folder / "PC1245_20240305140709.IMG");

    EXPECT_EQ(ReadAll(Folder / "PC1245_20240305140709.IMG"), "\x10\xC1\x80\x02\x5A\x03\x07\x12\x34\x37");
    EXPECT_EQ(ReadAll(Folder / "PC1245_20240305140709.CFG"), kDefaultCfg10);
    EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{"PC1245_20240305140709.CFG", "PC1245_20240305140709.IMG"}));
}

TEST_F(ExportTest, TenBytesReplacingEarlierFiles)
{
    std::ofstream(Folder / "p.IMG") << "old image that is longer than ten bytes";
    std::ofstream(Folder / "p.CFG") << "old";
    Line(0, ".DB8", "01 02 03 04 05 06 07 08");
    Line(1, ".DB2", "09 0A");
    ASSERT_TRUE(Trainer.Store().Stored());
    Trainer.ExportTo(Folder / "p.IMG");
    EXPECT_EQ(ReadAll(Folder / "p.IMG"), "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A");
    EXPECT_EQ(ReadAll(Folder / "p.CFG"), kDefaultCfg10);
    EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{"p.CFG", "p.IMG"}));
}

TEST_F(ExportTest, EmptyWorksheetGivesEmptyImage)
{
    ASSERT_TRUE(Trainer.Store().Stored());
    Trainer.ExportTo(Folder / "empty");
    EXPECT_TRUE(fs::exists(Folder / "empty"));
    EXPECT_EQ(fs::file_size(Folder / "empty"), 0u);
    const std::string cfg = ReadAll(Folder / "empty.CFG");
    EXPECT_NE(cfg.find("\r\ndatasize=0\r\ntotal=0\r\n"), std::string::npos) << cfg;
}

TEST_F(ExportTest, ImageHoldsWhatMemoryKeptOutsideTheWindows)
{
    Machine->Mem[0xFFFF] = 0xAB;
    Machine->Mem[0x0000] = 0xCD;
    Sheet.LocateAddress = 0xFFFF;  // wraps to 0000, both outside the default windows
    Line(0, "LIA", "5A");
    ASSERT_TRUE(Trainer.Store().Stored());
    Trainer.ExportTo(Folder / "rom.IMG");
    EXPECT_EQ(ReadAll(Folder / "rom.IMG"), "\xAB\xCD");
    EXPECT_NE(ReadAll(Folder / "rom.CFG").find("\r\nstartaddr=65535\r\n"), std::string::npos);
}

// The export's file name is asked for after Store; without one only memory changes.
TEST_F(ExportTest, StoreAloneWritesNoFile)
{
    Line(0, "RTN");
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Trainer.ProposedExportName(), "PC1245_20240305140709.IMG");
    EXPECT_EQ(Machine->Mem[0xC100], 0x37);
    EXPECT_TRUE(FolderNames(Folder).empty());
}

TEST_F(ExportTest, UnwritableFolderThrowsAndLeavesNoFile)
{
    Line(0, "RTN");
    const fs::path target = Folder / "missing" / "p.IMG";
    ASSERT_TRUE(Trainer.Store().Stored());
    try {
        Trainer.ExportTo(target);
        FAIL() << "no exception";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.path1(), target);
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_EQ(Machine->Mem[0xC100], 0x37);
    EXPECT_TRUE(FolderNames(Folder).empty());
}

// A CFG that cannot be written stops the export before the IMG is written: no new IMG beside an old
// CFG, and an old IMG stays as it was.
TEST_F(ExportTest, CfgThatCannotBeWrittenLeavesTheImageAlone)
{
    fs::create_directory(Folder / "p.CFG");
    Line(0, "RTN");
    ASSERT_TRUE(Trainer.Store().Stored());
    for (const bool oldImage : {false, true}) {
        SCOPED_TRACE(oldImage ? "an old IMG" : "no IMG yet");
        if (oldImage) std::ofstream(Folder / "p.IMG", std::ios::binary) << "old";
        try {
            Trainer.ExportTo(Folder / "p.IMG");
            ADD_FAILURE() << "no exception";
        } catch (const fs::filesystem_error& e) {
            EXPECT_EQ(e.code(), std::errc::is_a_directory);
            EXPECT_EQ(e.path1(), Folder / "p.CFG");
        }
        if (oldImage) {
            EXPECT_EQ(ReadAll(Folder / "p.IMG"), "old");
            EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{"p.CFG", "p.IMG"}));
        } else {
            EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{"p.CFG"}));
        }
        EXPECT_TRUE(fs::is_empty(Folder / "p.CFG"));
    }
}
