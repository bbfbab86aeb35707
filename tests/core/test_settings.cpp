/*
 * Checks the settings from their text to their place on disk. Most tests follow the path of a
 * program start: the text is parsed into a TIniFile, ReadSettings takes values from it with
 * defaults for what is missing or does not read, WriteSettings puts the values back into the same
 * object, and its text is compared byte for byte. Working on one object throughout is what keeps
 * comments, foreign sections and the user's own spelling. The tests with a folder add the real
 * file and its failures, where a save either replaces the file whole or leaves the old one. The
 * last test covers the choice of the folder.
 */
#include "SettingsLocation.h"
#include "uSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

#include "uSC61860.h"
#include "../FilePermissions.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The windows as Reset leaves them; the rest of the machine plays no part in the settings.
TSC61860 AfterReset()
{
    // The rest of the machine is zeroed. ReadSettings takes the defaults of the four window
    // addresses from here.
    TSC61860 m{};
    m.RamStart = 0xC000;
    m.RamEnd = 0xC7FF;
    m.VramStart = 0xF800;
    m.VramEnd = 0xF8BF;
    return m;
}

// The file steps of Initialize on text: read the values, write them back, give the new file text.
struct TRoundTrip {
    TSettingsValues Values;
    std::string Written;
};

// Reading comes before writing because WriteSettings needs a full set of values, the defaults
// included. Both work on the same ini object, which still holds the comments and unknown keys of
// fileText.
TRoundTrip Initialize(std::string_view fileText)
{
    TIniFile ini = TIniFile::Parse(fileText);
    TRoundTrip r{ReadSettings(ini, AfterReset()), {}};
    WriteSettings(ini, r.Values);
    r.Written = ini.Text();
    return r;
}

// Read in binary, so that the CR LF line ends can be compared. A file that cannot be opened gives
// an empty string.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream closes when the function returns, so the bytes are in the file before the test goes
// on.
void WriteBytes(const fs::path& p, std::string_view bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// What a start without a settings file writes. Sections end with an empty line, window addresses
// are written in hexadecimal and the numbers of [Export] in decimal. The same text comes from a
// default TSettingsValues, which SaveReplacesTheWholeFile relies on.
constexpr std::string_view kFreshFile =
    "[ROM]\r\nFileName=pc1245mem.bin\r\n\r\n"
    "[RAM]\r\nRamStart=0xC000\r\nRamEnd=0xC7FF\r\nVramStart=0xF800\r\nVramEnd=0xF8BF\r\n\r\n"
    "[Export]\r\nident=38\r\npc=1245\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\ntype=bin\r\n"
    "typew=img\r\n\r\n";

// Gives a test a folder of its own with File as the path of the settings file in it. The file
// itself is not created.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs apart that share the temporary folder.
        Dir = fs::temp_directory_path() /
              ("kelvane_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        File = SettingsFilePath(Dir / "kelvane");
    }
    void TearDown() override
    {
        // A test may have taken away the right to write in the folder, and without it remove_all
        // could not delete what is inside.
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Dir);
    }
    // Nothing but the settings file (and what the test put there) is left in the folder.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path Dir, File;
};

}  // namespace

TEST(SettingsFile, PathReplacesOrAddsTheExtension)
{
    EXPECT_EQ(SettingsFilePath("/opt/k/kelvane.exe"), fs::path("/opt/k/kelvane.env"));
    EXPECT_EQ(SettingsFilePath("/opt/k/kelvane"), fs::path("/opt/k/kelvane.env"));
    // The dot in the folder name k.d is not an extension. Searching the whole path for the last
    // dot would cut it there.
    EXPECT_EQ(SettingsFilePath("/opt/k.d/kelvane"), fs::path("/opt/k.d/kelvane.env"));
}

TEST_F(SettingsFolder, MissingFileIsCreatedWithEveryDefault)
{
    ASSERT_FALSE(fs::exists(File));
    TIniFile ini = ReadIniFile(File);
    // A missing file is no error: it reads as a document without sections, and the defaults then
    // fill it.
    EXPECT_TRUE(ini.Sections().empty());
    const TSettingsValues v = ReadSettings(ini, AfterReset());
    EXPECT_EQ(v.RomFileName, "pc1245mem.bin");
    EXPECT_EQ(v.RamStart, 0xC000);
    EXPECT_EQ(v.VramEnd, 0xF8BF);
    EXPECT_EQ(v.ExportRec.ident, 38);
    EXPECT_EQ(v.ExportRec.pc, "1245");
    WriteSettings(ini, v);
    SaveIniFile(ini, File);
    EXPECT_EQ(ReadBytes(File), kFreshFile);
    // The settings file alone is left, so the save has cleared away its temporary file.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"kelvane.env"});
}

TEST(SettingsFile, RamDefaultsComeFromTheMachine)
{
    TSC61860 m = AfterReset();
    // Two addresses unlike those after Reset, so that a default fixed in the settings code would
    // be noticed. RamStart falls back because "junk" does not read, VramEnd because its key is
    // missing.
    m.RamStart = 0x8000;
    m.VramEnd = 0x1234;
    const TSettingsValues v = ReadSettings(TIniFile::Parse("[RAM]\nRamStart=junk\n"), m);
    EXPECT_EQ(v.RamStart, 0x8000);
    EXPECT_EQ(v.VramEnd, 0x1234);
}

TEST(SettingsFile, HandEditedFileIsReadAndWrittenBack)
{
    // LF and CR LF mixed; tabs and blanks around lines and around "=".
    const TRoundTrip r = Initialize(
        "stray=before any section\n"
        "; a comment\r\n"
        "  [ rom ]  \n"
        "filename =\n"
        "\n"
        "[Ram]\n"
        "ramstart=49152\r\n"
        "\tRamEnd = 0x1C7FF\n"
        "VRAMSTART=D000\n"
        "[Tools]\n"
        "Color = red  \n"
        "flag\n"
        "[export]\n"
        "; inside a section\n"
        "IDENT  =  0x26\n"
        "pc=\n"
        "pcid=\n"
        "basefreq=-12\n"
        "type\n");

    // An empty text is a value of its own, so it is kept and not replaced by the default file
    // name.
    EXPECT_EQ(r.Values.RomFileName, "");
    // 49152 is C000 in hexadecimal. The rewrite changes the notation to 0xC000, not the value.
    EXPECT_EQ(r.Values.RamStart, 0xC000);
    // 0x1C7FF needs 17 bits and the field has 16. Its low 16 bits are C7FF, which is also the
    // default.
    EXPECT_EQ(r.Values.RamEnd, 0xC7FF);
    // D000 has no prefix, so it is not taken as hexadecimal, and the default F800 applies.
    EXPECT_EQ(r.Values.VramStart, 0xF800);
    EXPECT_EQ(r.Values.VramEnd, 0xF8BF);
    // 0x26 is 2 * 16 + 6 = 38. [Export] numbers are written back in decimal.
    EXPECT_EQ(r.Values.ExportRec.ident, 38);
    EXPECT_EQ(r.Values.ExportRec.pc, "");
    // Unlike the empty pc above, which is a text, an empty pcid is not a number and takes its
    // default.
    EXPECT_EQ(r.Values.ExportRec.pcid, 1245);
    EXPECT_EQ(r.Values.ExportRec.basefreq, -12);
    EXPECT_EQ(r.Values.ExportRec._type, "bin");  // a key without "=" reads as absent
    // The lines before the first section, comments and empty lines stay where they were.
    EXPECT_EQ(r.Written,
              "stray=before any section\r\n; a comment\r\n"
              "[rom]\r\nfilename=\r\n\r\n"
              "[Ram]\r\nramstart=0xC000\r\nRamEnd=0xC7FF\r\nVRAMSTART=0xF800\r\nVramEnd=0xF8BF\r\n\r\n"
              "[Tools]\r\nColor=red\r\nflag\r\n\r\n"
              "[export]\r\n; inside a section\r\nIDENT=38\r\npc=\r\npcid=1245\r\nbasefreq=-12\r\ntype=bin\r\n"
              "realfreq=4009\r\ntypew=img\r\n\r\n");
}

// What the user wrote beside the keys survives every start, Open and Save: each rewrite gives the
// same text again, and a key the program adds goes after the section's last key, not after a
// comment that introduces the next section.
TEST(SettingsFile, CommentsStayWhereTheyWereAcrossRewrites)
{
    const std::string file =
        "; Kelvane settings, edited by hand\r\n"
        "\r\n"
        "[ROM]\r\n"
        "  ; the image of the pocket computer's ROM\r\n"
        "FileName=rom.bin\r\n"
        "\r\n"
        "; the two writable windows\r\n"
        "[RAM]\r\n"
        "RamStart=0xC000\r\n"
        "\r\n"
        "\r\n"
        "; below: what the export writes\r\n"
        "[Export]\r\n"
        "pc=1260\r\n"
        "[Files]\r\n"
        "; only comments here\r\n";
    // The input covers three places for a new key: after the last key and before empty lines and a
    // comment, as in [RAM]; straight before the next section, as in [Export]; and after a comment
    // in a section without keys, as in [Files].
    TIniFile ini = TIniFile::Parse(file);
    const TSettingsValues values = ReadSettings(ini, AfterReset());
    WriteSettings(ini, values);
    TFileHistory files;
    RememberFile(files, "/w/a.asm", "/w");
    // The recent files go into the same ini object as the settings, so one text carries both and
    // neither writer may disturb the other's sections.
    WriteFileHistory(ini, files);
    const std::string written = ini.Text();
    EXPECT_EQ(written,
              "; Kelvane settings, edited by hand\r\n"
              "\r\n"
              "[ROM]\r\n"
              "  ; the image of the pocket computer's ROM\r\n"
              "FileName=rom.bin\r\n"
              "\r\n"
              "; the two writable windows\r\n"
              "[RAM]\r\n"
              "RamStart=0xC000\r\nRamEnd=0xC7FF\r\nVramStart=0xF800\r\nVramEnd=0xF8BF\r\n"
              "\r\n"
              "\r\n"
              "; below: what the export writes\r\n"
              "[Export]\r\n"
              "pc=1260\r\nident=38\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\ntype=bin\r\ntypew=img\r\n"
              "\r\n"
              "[Files]\r\n"
              "; only comments here\r\n"
              "Recent1=/w/a.asm\r\nLastFolder=/w\r\n"
              "\r\n");
    // The next start reads the same values and writes the same text.
    TIniFile again = TIniFile::Parse(written);
    // Reading happens on the text just written, so this also shows that the rewrite settles at
    // once: a second pass adds no empty line and moves no key.
    WriteSettings(again, ReadSettings(again, AfterReset()));
    WriteFileHistory(again, ReadFileHistory(again));
    EXPECT_EQ(again.Text(), written);
}

// A value that does not read is not taken in silence: each is noted with its line, once, and a
// comment after a value is named as the cause.
TEST(SettingsFile, ValuesThatDoNotReadAreReportedWithTheirLine)
{
    // A semicolon after a value does not begin a comment but belongs to the value, so "0xD000 ;
    // moved up" is not a number. The pc line has one too and is not reported, because a text key
    // takes whatever is there.
    const TIniFile ini = TIniFile::Parse(
        "[RAM]\n"
        "RamStart=0xD000 ; moved up\n"
        "RamEnd=0xD7FF\n"
        "[Export]\n"
        "pcid=\n"
        "pc=1245 ; text keys read whatever they hold\n"
        "[Debug]\n"
        "InstructionBudget=5000 ; five thousand\n"
        "Rules=fast\n");
    const TSettingsValues values = ReadSettings(ini, AfterReset());
    // Reads the same object a second time. The problems are collected in ini, and the count below
    // shows that the repeated ones are not added again.
    ReadSettings(ini, AfterReset());
    const TDebugSettings debug = ReadDebugSettings(ini);
    // The default, not the D000 at the start of the value: a value that does not read as a whole
    // is not taken in part.
    EXPECT_EQ(values.RamStart, 0xC000);
    EXPECT_EQ(values.RamEnd, 0xD7FF);
    EXPECT_EQ(debug.InstructionBudget, kDefaultInstructionBudget);

    // The problems are expected in the order of reading, with lines counted from 1. The start is
    // the beginning of the message, and comment says whether the message must name a comment as
    // the cause.
    struct Expected {
        int line;
        const char* start;
        bool comment;
    } expected[] = {
        {2, "[RAM] RamStart: '0xD000 ; moved up' does not read as a number", true},
        {5, "[Export] pcid: '' does not read as a number", false},
        {8, "[Debug] InstructionBudget: '5000 ; five thousand' does not read as a count above 0", true},
        {9, "[Debug] Rules: 'fast' does not read as trainer or chip", false},
    };
    // Asserted, because the loop uses the same index for both lists.
    ASSERT_EQ(ini.Problems().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TIniProblem& p = ini.Problems()[i];
        SCOPED_TRACE(p.Message);
        EXPECT_EQ(p.Line, expected[i].line);
        EXPECT_TRUE(p.Message.starts_with(expected[i].start));
        // Compares both ways: the message must speak of a comment where one is the cause, and must
        // not where the value is plainly unreadable.
        EXPECT_EQ(p.Message.find("comment") != std::string::npos, expected[i].comment);
    }
    EXPECT_TRUE(FormatIniProblem("/opt/k/kelvane.env", ini.Problems()[0]).starts_with("/opt/k/kelvane.env:2: [RAM]"));

    // A hostile value is shown short and without its control characters.
    const TIniFile hostile = TIniFile::Parse("[RAM]\nRamEnd=" + std::string(100000, 'x') + "\x1b[2J\n");
    ReadSettings(hostile, AfterReset());
    ASSERT_EQ(hostile.Problems().size(), 1u);
    // The value has 100000 characters and the message stays below 200, so the value is cut before
    // it is shown.
    EXPECT_LT(hostile.Problems()[0].Message.size(), 200u);
}

TEST(SettingsFile, MissingSectionsAreAppendedAfterTheExistingOnes)
{
    // [Export] keeps its first place with the missing keys added to it, and [ROM] and [RAM] follow
    // after [Other]. A section is not moved to the place it has in a fresh file.
    const TRoundTrip r = Initialize("[Export]\npc=1260\n[Other]\nx=1\n");
    // A pc of 1260 does not carry over to pcid, which gets its own default 1245 in the text below.
    EXPECT_EQ(r.Values.ExportRec.pc, "1260");
    EXPECT_EQ(r.Written,
              "[Export]\r\npc=1260\r\nident=38\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\ntype=bin\r\n"
              "typew=img\r\n\r\n"
              "[Other]\r\nx=1\r\n\r\n"
              "[ROM]\r\nFileName=pc1245mem.bin\r\n\r\n"
              "[RAM]\r\nRamStart=0xC000\r\nRamEnd=0xC7FF\r\nVramStart=0xF800\r\nVramEnd=0xF8BF\r\n\r\n");
}

TEST(SettingsFile, FirstOccurrenceOfARepeatedKeyWinsAcrossRepeatedSections)
{
    // The two sections count as one for reading. RamStart stands three times and the first, D000,
    // applies, while RamEnd is found in the second section.
    const TRoundTrip r = Initialize(
        "[RAM]\nRamStart=0xD000\nRamStart=0xE000\n"
        "[ram]\nRamEnd=0xD7FF\nRamStart=0xF000\n");
    EXPECT_EQ(r.Values.RamStart, 0xD000);
    EXPECT_EQ(r.Values.RamEnd, 0xD7FF);
    // The repeated keys keep their old values E000 and F000. The missing Vram keys go into the
    // first section, and RamEnd is not added there because the second one has it.
    EXPECT_EQ(r.Written,
              "[RAM]\r\nRamStart=0xD000\r\nRamStart=0xE000\r\nVramStart=0xF800\r\nVramEnd=0xF8BF\r\n\r\n"
              "[ram]\r\nRamEnd=0xD7FF\r\nRamStart=0xF000\r\n\r\n"
              "[ROM]\r\nFileName=pc1245mem.bin\r\n\r\n"
              "[Export]\r\nident=38\r\npc=1245\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\ntype=bin\r\n"
              "typew=img\r\n\r\n");
}

TEST(SettingsFile, OddLinesNeitherCrashNorSplitTheFile)
{
    // The suffix s keeps the zero byte in the middle. A plain literal would be cut off there when
    // it is turned into a string.
    TIniFile ini = TIniFile::Parse("[]\n[\n]\n=v\n[A]\nk=a=b\nn=x\0y\r\r\n[B"s);
    EXPECT_EQ(ini.ReadString("", "=v", "none"), "none");
    // The line "=v" is a key with an empty name and the value v, in a section whose name is empty
    // too.
    EXPECT_EQ(ini.ReadString("", "", "none"), "v");
    // The first "=" divides the key from the value; later ones belong to the value.
    EXPECT_EQ(ini.ReadString("A", "k", ""), "a=b");
    // The zero byte is kept as part of the value, while both CRs at the end of the line are
    // dropped.
    EXPECT_EQ(ini.ReadString("A", "N", ""), std::string("x\0y", 3));
    EXPECT_EQ(ini.ReadString("A", "[B", "none"), "none");  // no "=": a key without a value

    // A value with line breaks must not turn into a section of its own on the next read.
    ini.WriteString("A", "k", "one\r\n[ROM]\nFileName=evil");
    const TIniFile again = TIniFile::Parse(ini.Text());
    // CR and LF become one blank each, so the CR LF gives two blanks and the single LF one. The
    // text [ROM] then stands in the middle of a line, where it does not open a section.
    EXPECT_EQ(again.ReadString("A", "k", ""), "one  [ROM] FileName=evil");
    EXPECT_EQ(again.ReadValue("ROM", "FileName"), std::nullopt);
}

TEST(SettingsFile, NumberConversion)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Blanks may stand before a number, but no tab, and nothing may follow it. A sign goes before
    // the prefix $, x or 0x, not after it. Decimal values must fit 32 bits with a sign, while
    // hexadecimal ones may fill all 32 bits, so 0xFFFFFFFF is -1. The value decides and not the
    // number of digits: 0x000000001 reads as 1, and 0x100000000 needs a 33rd bit and is refused.
    const Case cases[] = {
        {"0", 0},
        {"49152", 49152},
        {"  12", 12},
        {"+7", 7},
        {"-5", -5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"$1f", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"0x26", 38},
        {"0XfF", 255},
        {"-0x10", -16},
        {" +$C000", 0xC000},
        {"0xFFFFFFFF", -1},
        {"0x000000001", 1},
        {"0x100000000", std::nullopt},
        {"0x1C7FF", 0x1C7FF},
        {"D000", std::nullopt},
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"1e3", std::nullopt},
        {"0x1g", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"0x-1", std::nullopt},
        {"0x 1", std::nullopt},
        {"\t1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(SettingsFolder, SaveReplacesTheWholeFile)
{
    // Longer than the text to be saved, so that writing over the beginning without cutting the
    // rest would leave x's at the end.
    WriteBytes(File, std::string(5000, 'x'));
    TIniFile ini;
    WriteSettings(ini, TSettingsValues{});
    SaveIniFile(ini, File);
    EXPECT_EQ(ReadBytes(File), kFreshFile);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"kelvane.env"});
}

TEST_F(SettingsFolder, FailedWriteLeavesOldFileAndNoTemporary)
{
    // Differs from the text that the save tries to write, so a replaced file can be told from an
    // untouched one.
    WriteBytes(File, "[ROM]\r\nFileName=old.bin\r\n\r\n");
    TIniFile ini;
    WriteSettings(ini, TSettingsValues{});

    // A file size limit stops the write even for a superuser.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
    // fails with EFBIG instead, and the save can report that.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Sixteen bytes are less than the settings text needs. Only the soft limit is lowered, because
    // a process without privileges may raise that again up to the hard limit.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        SaveIniFile(ini, File);
    } catch (const fs::filesystem_error& e) {
        threw = true;
        EXPECT_EQ(e.code(), std::errc::file_too_large);
        // The error names the settings file, not the temporary file the bytes were going to.
        EXPECT_EQ(e.path1(), File);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler hold for the whole process, so both are put back before the
    // remaining checks and the tests that follow.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBytes(File), "[ROM]\r\nFileName=old.bin\r\n\r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"kelvane.env"});
}

// For tests that take permissions away. They mean nothing in a process that the system lets past
// them, such as one run by root, and are skipped there.
class SettingsPermissions : public SettingsFolder {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before the base class has made a folder, so Dir is still
        // empty then.
        if (!HeldToFilePermissions()) GTEST_SKIP() << "this process passes every file permission";
        SettingsFolder::SetUp();
    }
    void TearDown() override
    {
        // TearDown runs after a skip as well. With an empty Dir the base class would throw when it
        // sets permissions on a path that does not exist.
        if (!Dir.empty()) SettingsFolder::TearDown();
    }
};

// The folder takes no temporary file and the file itself is read-only: nothing can be saved.
TEST_F(SettingsPermissions, ReadOnlyFileInAReadOnlyFolderRefusesTheSave)
{
    WriteBytes(File, "old");
    fs::permissions(File, fs::perms::owner_read);
    // Without the right to write, no file can be created or renamed in the folder. The right to
    // execute stays, so that the file in it can still be reached.
    fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
    TIniFile ini;
    WriteSettings(ini, TSettingsValues{});
    try {
        SaveIniFile(ini, File);
        // Reached when SaveIniFile returns without throwing, which would otherwise pass unnoticed.
        ADD_FAILURE() << "saved into a read-only file";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::permission_denied);
    }
    fs::permissions(Dir, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(File), "old");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"kelvane.env"});
}

// If an unreadable file passed for an empty one, the next save would write the defaults over the
// user's values.
TEST_F(SettingsPermissions, UnreadableFileThrowsInsteadOfReadingAsEmpty)
{
    WriteBytes(File, "[ROM]\r\nFileName=x.bin\r\n");
    fs::permissions(File, fs::perms::none);
    try {
        ReadIniFile(File);
        ADD_FAILURE() << "read an unreadable file";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::permission_denied);
    }
}

TEST_F(SettingsFolder, DirectoryInPlaceOfTheFile)
{
    fs::create_directory(File);
    // The file inside keeps the directory from being empty, so it could not be cleared away by a
    // simple remove either.
    WriteBytes(File / "keep", "k");
    EXPECT_THROW(ReadIniFile(File), fs::filesystem_error);

    // Nor can it be replaced: the directory stays and the temporary goes.
    TIniFile ini;
    WriteSettings(ini, TSettingsValues{});
    EXPECT_THROW(SaveIniFile(ini, File), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(File));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"kelvane.env"});
}

// The byte-order mark that some editors write is skipped, and the file is written back without one.
TEST_F(SettingsFolder, ByteOrderMarkIsSkippedAndNotWrittenBack)
{
    // The mark stands directly before [ROM]. If it were taken as part of the line, the line would
    // not begin with a bracket and the first section would be lost.
    WriteBytes(File, "\xEF\xBB\xBF[ROM]\r\nFileName=my.bin\r\n[RAM]\r\nRamStart=0xD000\r\n");
    TIniFile ini = ReadIniFile(File);
    const TSettingsValues values = ReadSettings(ini, AfterReset());
    EXPECT_EQ(values.RomFileName, "my.bin");
    EXPECT_EQ(values.RamStart, 0xD000);
    WriteSettings(ini, values);
    SaveIniFile(ini, File);
    // The whole beginning is compared, which shows both that the mark is gone and that the section
    // starts in the first byte.
    EXPECT_TRUE(ReadBytes(File).starts_with("[ROM]\r\nFileName=my.bin\r\n\r\n[RAM]\r\nRamStart=0xD000\r\n"))
        << ReadBytes(File);
}

TEST_F(SettingsFolder, HugeFileIsRefusedRatherThanReadInPart)
{
    // Reading only the first part and writing it back would lose the rest.
    const std::string huge = "[ROM]\r\nFileName=x\r\n" + std::string(kMaxSettingsFileSize, ';');
    // The two lines in front make the file 19 bytes larger than the limit, so it is only just too
    // large.
    WriteBytes(File, huge);
    EXPECT_THROW(ReadIniFile(File), fs::filesystem_error);
    EXPECT_EQ(fs::file_size(File), huge.size());
}

TEST_F(SettingsFolder, SavedFileReadsBackUnchanged)
{
    // The input has a key without a value and a file name with blanks. The blank after "=" is
    // dropped and the one inside the name is kept.
    const TRoundTrip first = Initialize("[Tools]\nflag\n[ROM]\nFileName= my rom.bin\n");
    TIniFile ini = TIniFile::Parse(first.Written);
    SaveIniFile(ini, File);
    const TIniFile reread = ReadIniFile(File);
    EXPECT_EQ(reread.Text(), first.Written);
    EXPECT_EQ(ReadSettings(reread, AfterReset()).RomFileName, "my rom.bin");
}

TEST(SettingsPlace, BesideTheProgramInItsBuildFolderElseInTheUsersConfigFolder)
{
    // The three fields of place are the build folder, XDG_CONFIG_HOME and HOME, in this order.
    struct Case {
        const char* name;
        fs::path executable;
        TSettingsPlace place;
        fs::path expected;
    };
    const Case cases[] = {
        {"run from the build folder", "/src/k/build/release/app/kelvane", {"/src/k/build/release", "/home/u/.cfg", "/home/u"},
         "/src/k/build/release/app/kelvane.env"},
        {"installed, XDG_CONFIG_HOME set", "/usr/bin/kelvane", {"/src/k/build/release", "/home/u/.cfg", "/home/u"},
         "/home/u/.cfg/kelvane/kelvane.env"},
        {"installed, HOME only", "/usr/local/bin/kelvane", {"/src/k/build/release", std::nullopt, "/home/u"},
         "/home/u/.config/kelvane/kelvane.env"},
        {"a folder beside the build folder is not in it", "/src/k/build/release2/kelvane", {"/src/k/build/release", std::nullopt, "/home/u"},
         "/home/u/.config/kelvane/kelvane.env"},
        {"nothing known", "/opt/k/kelvane", {"", std::nullopt, std::nullopt}, "/opt/k/kelvane.env"},
    };
    // A program anywhere below the build folder keeps its settings beside itself. Otherwise
    // XDG_CONFIG_HOME goes before HOME with .config, and beside the program is the last resort.
    // The folder release2 begins with the same letters as release, so the comparison must go by
    // whole folder names.
    for (const Case& c : cases) EXPECT_EQ(SettingsFileFor(c.executable, c.place), c.expected) << c.name;

    // The environment: a relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the pointer from getenv may no longer be good after setenv. Later oldXdg
    // serves just to tell whether the variable was set.
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_FALSE(CurrentSettingsPlace("/b").XdgConfigHome);
    ::setenv("XDG_CONFIG_HOME", "/abs/cfg", 1);
    EXPECT_EQ(CurrentSettingsPlace("/b").XdgConfigHome, fs::path("/abs/cfg"));
    // A variable that is unset differs from one that is empty, so it is removed again if it was
    // not there before.
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}
