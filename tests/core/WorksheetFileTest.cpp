// The worksheet and its file: open, save, import of a memory image, whether the worksheet differs
// from its file, and the recent files kept in the settings file.
#include "TrainerFixture.h"
#include "uRegisters.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The binary stream keeps CR and LF as they are in the file, which the exact text comparisons
// below rely on. A file that cannot be opened reads as an empty string, so a missing file shows up
// as a mismatch and not as an exception.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next statement opens it. An existing file is replaced, not appended to.
void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Gives a test its own folder under the temporary folder and points the trainer's settings there,
// so what a test saves stays out of the user's files.
class WorksheetFileTest : public TrainerTest {
protected:
    fs::path Folder;
    // The folder is made in the constructor and not in SetUp because FileProgressTest writes files
    // into Folder from its own constructor, which runs after this one and before SetUp.
    WorksheetFileTest()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id together keep tests apart that run at the same time in
        // several processes.
        Folder = fs::temp_directory_path() / ("kelvane_file_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // A killed run can leave a folder behind, and process ids come round again, so the folder
        // is emptied before use.
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        // This has to stand before a test calls Initialize or RememberFile, since both work on the
        // file named here.
        Trainer.SettingsFile = Folder / "kelvane.env";
    }
    ~WorksheetFileTest() override { fs::remove_all(Folder); }

    // LIA 5A with a label and a description, a CASE table the running count shapes, RTN.
    void TypeProgram()
    {
        Type(colLabel, 0, "start");
        Line(0, "lia", "5a");
        Type(colDescription, 0, "load A");
        Line(1, "CASE1", "02 C1 00");
        // CASE2 is typed without an operand. Its bytes follow from the count in the CASE1 line
        // above it, so the two lines belong together in this order.
        Line(2, "CASE2");
        Line(3, "RTN");
    }
};

}  // namespace

TEST_F(WorksheetFileTest, SavedWorksheetOpensAsTheSameLinesAndLocation)
{
    // The start location is one that the test later overwrites with C100. Finding C230 again after
    // OpenSource therefore proves that it came from the .ORG line.
    Sheet.LocateAddress = 0xC230;
    TypeProgram();
    // A copy taken before the save. New empties the worksheet further down, and the reopened lines
    // are compared with this.
    const std::vector<TWorksheetLine> typed = Sheet.Lines;
    const fs::path file = Folder / "prog.asm";
    // SaveSourceTo returns an error text, or nullopt on success. Success also makes the file the
    // worksheet's own and marks the present state as unchanged, which the next checks show.
    ASSERT_EQ(Trainer.SaveSourceTo(file), std::nullopt);
    EXPECT_TRUE(ReadAll(file).starts_with(".ORG C230\n")) << ReadAll(file);
    EXPECT_EQ(Trainer.WorksheetFile(), file);
    EXPECT_EQ(Trainer.WorksheetName(), "prog.asm");
    EXPECT_FALSE(Trainer.WorksheetChanged());

    Trainer.New();
    Sheet.LocateAddress = 0xC100;
    EXPECT_EQ(Trainer.WorksheetFile(), std::nullopt);
    EXPECT_EQ(Trainer.WorksheetName(), kUntitledName);
    ASSERT_EQ(Trainer.OpenSource(file), std::nullopt);
    EXPECT_EQ(Sheet.LocateAddress, 0xC230);
    EXPECT_EQ(Trainer.WorksheetFile(), file);
    EXPECT_FALSE(Trainer.WorksheetChanged());
    // Every column alike, assembled texts and RowOpcode included, but the marker that Store set.
    ASSERT_EQ(Sheet.LineCount(), static_cast<int>(typed.size()));
    for (int line = 0; line < Sheet.LineCount(); ++line) {
        SCOPED_TRACE(line);
        // The marker is taken over from the opened line, so the comparison of whole lines ignores
        // it and still covers the other columns.
        TWorksheetLine expected = typed[line];
        expected.Marker = Sheet.Lines[line].Marker;
        EXPECT_EQ(Sheet.Lines[line], expected);
    }
}

// A header of comments above .ORG stays there through Open and Save, and row keys move it with its lines.
TEST_F(WorksheetFileTest, SaveKeepsTheHeaderAboveOrg)
{
    const std::string text = "; divide by two\n\n.ORG C100\n        RTN\n";
    const fs::path file = Folder / "half.asm";
    WriteAll(file, text);
    ASSERT_EQ(Trainer.OpenSource(file), std::nullopt);
    ASSERT_EQ(Trainer.SaveSourceTo(file), std::nullopt);
    EXPECT_EQ(ReadAll(file), text);

    Sheet.InsertLine(0);  // a line above the header belongs to it
    Sheet.InsertLine(3);  // one just above RTN does not
    ASSERT_EQ(Trainer.SaveSourceTo(file), std::nullopt);
    EXPECT_EQ(ReadAll(file), "\n; divide by two\n\n.ORG C100\n\n        RTN\n");
    Sheet.DeleteLine(0);
    Sheet.DeleteLine(0);
    ASSERT_EQ(Trainer.SaveSourceTo(file), std::nullopt);
    EXPECT_EQ(ReadAll(file), "\n.ORG C100\n\n        RTN\n");

    Trainer.New();
    Line(0, "RTN");
    ASSERT_EQ(Trainer.SaveSourceTo(file), std::nullopt);
    EXPECT_EQ(ReadAll(file), ".ORG C100\n        RTN\n");
}

// Changed means: the typed texts or the start location differ from the file, so typing a text back
// makes the worksheet unchanged again.
TEST_F(WorksheetFileTest, ChangedFollowsTheDifferenceFromTheFile)
{
    TypeProgram();
    ASSERT_EQ(Trainer.SaveSourceTo(Folder / "prog.asm"), std::nullopt);
    // The field changed is the state expected after act has run, whatever the state was before it.
    struct Step { const char* name; std::function<void()> act; bool changed; };
    // The steps share one worksheet and build on each other, so their order matters: "the operand
    // back" means something only after "another operand". After New there is no file to differ
    // from, and the worksheet counts as unchanged while it is one empty line, whatever its
    // location. Hence 0x1234 gives false, while two empty lines give true. A failing ASSERT_EQ in
    // the "saved" step leaves just its lambda, and the loop goes on.
    const Step steps[] = {
        {"Store and Execute type nothing", [&] { Trainer.Store(); Trainer.Execute(); }, false},
        {"Relocate", [&] { Trainer.Relocate(); }, false},
        {"a keystroke in a description", [&] { Sheet.SetEditText(colDescription, 0, "load A!"); }, true},
        {"the text typed back", [&] { Sheet.SetEditText(colDescription, 0, "load A"); }, false},
        {"an OP code typed in other letters", [&] { Line(3, "rtn"); }, false},
        {"another operand", [&] { Line(0, "LIA", "5B"); }, true},
        {"the operand back", [&] { Line(0, "LIA", "5A"); }, false},
        {"another start location", [&] { Sheet.LocateAddress = 0xC000; }, true},
        {"the location back", [&] { Sheet.LocateAddress = 0xC100; }, false},
        {"an empty line added", [&] { Sheet.InsertLine(4); }, true},
        {"the line deleted", [&] { Sheet.DeleteLine(4); }, false},
        {"a label", [&] { Type(colLabel, 3, "done"); }, true},
        {"saved", [&] { ASSERT_EQ(Trainer.SaveSourceTo(Folder / "prog.asm"), std::nullopt); }, false},
        {"New", [&] { Trainer.New(); }, false},
        {"the location of a new worksheet", [&] { Sheet.LocateAddress = 0x1234; }, false},
        {"a line typed into it", [&] { Line(0, "NOP"); }, true},
        {"a second, empty line", [&] { Type(colOpCode, 0, ""); Sheet.InsertLine(1); }, true},
        {"back to one empty line", [&] { Sheet.DeleteLine(1); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(Trainer.WorksheetChanged(), step.changed);
    }
}

TEST_F(WorksheetFileTest, FilesThatCannotBeReadOrWrittenLeaveTheWorksheetAsItWas)
{
    TypeProgram();
    const fs::path saved = Folder / "saved.asm";
    ASSERT_EQ(Trainer.SaveSourceTo(saved), std::nullopt);
    // With this change WorksheetChanged is true before the failing calls. A call that wrongly took
    // over a file or reset the comparison would turn it to false.
    Line(3, "NOP");  // a change not yet saved
    const std::vector<TWorksheetLine> before = Sheet.Lines;

    // The first two lines can be read and the third cannot. The .ORG C000 differs from the present
    // C100, so a reader that applied lines before it had seen the whole file would be caught by
    // the location check.
    WriteAll(Folder / "bad.asm", ".ORG C000\n\tLIA\t5A\nlabel LIA\n");
    WriteAll(Folder / "mac.asm", "\tLIA\t5A\r\n\tRTN\r\tNOP\r");
    fs::create_directories(Folder / "folder.asm");
    // A pipe with no writer would keep the window waiting.
    const fs::path pipe = Folder / "pipe.asm";
    // Asserted, because without the pipe the case would turn into one more missing file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The message is a part of the error text to be found, not the whole of it. The cases about a
    // line give the path and the line number, counted from 1.
    struct Case { const char* name; fs::path file; std::string message; };
    const Case cases[] = {
        {"a missing file", Folder / "missing.asm", "No such file or directory"},
        {"a folder", Folder / "folder.asm", "Is a directory"},
        {"a line that cannot be read", Folder / "bad.asm", (Folder / "bad.asm").string() + ":3: "},
        {"lines ended by CR alone", Folder / "mac.asm", (Folder / "mac.asm").string() + ":2: a line ends in CR alone"},
        {"a named pipe", pipe, pipe.string() + ": a pipe, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run on the same worksheet without a reset, so a case that changed something
        // would also show in those after it.
        const std::optional<std::string> error = Trainer.OpenSource(c.file);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.message), std::string::npos) << *error;
        EXPECT_EQ(Sheet.Lines, before);
        EXPECT_EQ(Sheet.LocateAddress, 0xC100);
        EXPECT_EQ(Trainer.WorksheetFile(), saved);
        EXPECT_TRUE(Trainer.WorksheetChanged());
    }
    // ImportImage reports the pipe through its return value, while LoadMemoryImage throws for it.
    // Both have to refuse before they open the pipe for reading, or the test would hang here.
    const std::optional<std::string> imported = Trainer.ImportImage(pipe, 0xC100);
    ASSERT_TRUE(imported.has_value());
    EXPECT_NE(imported->find("a pipe, not a file"), std::string::npos) << *imported;
    EXPECT_THROW(Trainer.LoadMemoryImage(pipe, 0xC100), std::runtime_error);
    EXPECT_EQ(Sheet.Lines, before);

    // Save does not create the folder it is missing. After the failure the worksheet still belongs
    // to saved.asm and not to the path that could not be written.
    const std::optional<std::string> error = Trainer.SaveSourceTo(Folder / "missing" / "prog.asm");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("No such file or directory"), std::string::npos) << *error;
    EXPECT_FALSE(fs::exists(Folder / "missing"));
    EXPECT_EQ(Trainer.WorksheetFile(), saved);
    EXPECT_TRUE(Trainer.WorksheetChanged());
    EXPECT_EQ(Sheet.Lines, before);
}

// What Export writes comes back through the import as the same instructions at the same addresses.
TEST_F(WorksheetFileTest, ExportedImageImportsAsTheSameLines)
{
    // The RAM window is set to cover C180 and the bytes after it, where Store puts the program.
    Machine->RamStart = 0xC000;
    Machine->RamEnd = 0xC7FF;
    Sheet.LocateAddress = 0xC180;
    TypeProgram();
    Line(4, "JRNZP", "03");
    Line(5, "CALL", "C1 80");
    const std::vector<TWorksheetLine> typed = Sheet.Lines;
    ASSERT_TRUE(Trainer.Store().Stored());
    const fs::path img = Folder / "PROG.IMG";
    Trainer.ExportTo(img);

    Trainer.New();
    // A location other than that of the image, so that the C180 expected below must have been set
    // by the import.
    Sheet.LocateAddress = 0xC100;
    ASSERT_EQ(Trainer.ImportImage(img, 0xC180), std::nullopt);
    EXPECT_EQ(Sheet.LocateAddress, 0xC180);
    // An imported worksheet has no source file yet, so it counts as changed until it is saved.
    EXPECT_EQ(Trainer.WorksheetFile(), std::nullopt);
    EXPECT_TRUE(Trainer.WorksheetChanged());
    ASSERT_EQ(Sheet.LineCount(), static_cast<int>(typed.size()));
    // The same bytes at the same addresses; the targets inside the image are labels now.
    for (int line = 0; line < Sheet.LineCount(); ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Sheet.Lines[line].OpCode, typed[line].OpCode);
        EXPECT_EQ(Sheet.Lines[line].MCode, typed[line].MCode);
        EXPECT_EQ(Sheet.Lines[line].Address, typed[line].Address);
        if (line != 4 && line != 5) {
            EXPECT_EQ(Sheet.Lines[line].Operand, typed[line].Operand);
        }
    }
    EXPECT_EQ(Sheet.Lines[0].Label, "L_C180");
    EXPECT_EQ(Sheet.Lines[5].Operand, "L_C180");

    const std::vector<TWorksheetLine> imported = Sheet.Lines;
    // One byte more than the address space holds, so no start address could make it fit.
    WriteAll(Folder / "huge.bin", std::string(kAddressSpaceSize + 1, '\0'));
    const std::optional<std::string> error = Trainer.ImportImage(Folder / "huge.bin", 0);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("64 KB"), std::string::npos) << *error;
    EXPECT_EQ(Sheet.Lines, imported);
    EXPECT_TRUE(Trainer.ImportImage(Folder / "missing.bin", 0).has_value());
    EXPECT_EQ(Sheet.Lines, imported);
}

// Open, Import and Save of many lines report their progress and stop, changing nothing, when the
// hook says so part way.
class FileProgressTest : public WorksheetFileTest {
protected:
    // Three whole blocks of kProgressLines and a rest, so that long runs have reports between the
    // first at 0 and the last at the total.
    static constexpr int kLines = 3 * static_cast<int>(kProgressLines) + 100;
    fs::path Big, Image, Saved;

    // A worksheet of kLines lines opened from its file, one line changed since, a breakpoint on a
    // line and one by address.
    FileProgressTest()
    {
        Big = Folder / "big.asm";
        std::string text = ".ORG C000\n";
        for (int i = 0; i < kLines; ++i) text += "\tLIA\t5A\n";
        WriteAll(Big, text);
        Image = Folder / "big.bin";
        // INCA is a single byte, so kLines bytes give kLines worksheet lines.
        WriteAll(Image, std::string(kLines, '\x42'));  // INCA again and again
        Saved = Folder / "saved.asm";
        WriteAll(Saved, "\tRTN\n");
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and
        // GoogleTest does not allow that in a constructor. The stop test asserts the line count
        // before it relies on this.
        EXPECT_EQ(Trainer.OpenSource(Big), std::nullopt);
        // Makes the worksheet differ from big.asm, so that a stopped command that reset the
        // changed state would be noticed.
        Line(5, "INCA");
        Trainer.ToggleBreakpoint(7);
        Trainer.SetAddressBreakpoints({{0xC200, true}});
    }

    // Everything a stopped command must leave as it was.
    struct TState {
        std::vector<TWorksheetLine> Lines;
        std::uint16_t Locate;
        std::optional<fs::path> File;
        bool Changed;
        std::vector<TBreakpointEntry> Breakpoints;
        std::vector<std::uint8_t> Memory;
        std::vector<std::uint32_t> Registers;
        std::uint64_t History;
        // The content of the file that the save command is aimed at. It shows that a stopped save
        // did not touch the old file.
        std::string SavedBytes;
    };
    // Everything is copied by value, so the snapshot stays as it is while the next command works
    // on the worksheet and the machine.
    TState State() const
    {
        // The initializers follow the order of the fields in TState. Registers starts empty and is
        // filled by the loop below, one entry for each item of RegisterFields.
        TState state{Sheet.Lines, Sheet.LocateAddress, Trainer.WorksheetFile(), Trainer.WorksheetChanged(),
                     Trainer.Breakpoints(), {Machine->Mem.begin(), Machine->Mem.end()}, {}, Trainer.HistoryDepth(),
                     ReadAll(Saved)};
        for (const TRegisterField& field : RegisterFields) state.Registers.push_back(field.Read(*Machine));
        return state;
    }

    // One long command in a common form: run takes the progress hook and returns the command's
    // error text, or nullopt when it went through.
    struct TCommand {
        const char* name;
        std::function<std::optional<std::string>(const TProgress&)> run;
        std::string status;  // after a stop
    };
    // The order counts for the test that lets the commands run: open replaces the worksheet,
    // import replaces it again, and save writes what the import left. The lambdas use members of
    // the fixture and no locals, so they stay valid after this function returns.
    std::vector<TCommand> Commands()
    {
        return {
            {"open", [&](const TProgress& p) { return Trainer.OpenSourceAs(Big, TSourceSyntax::Kelvane, nullptr, p); },
             "Open cancelled: nothing changed"},
            {"import", [&](const TProgress& p) { return Trainer.ImportImage(Image, 0xC000, p); },
             "Import cancelled: nothing changed"},
            {"save", [&](const TProgress& p) { return Trainer.SaveSourceTo(Saved, p); }, "Save cancelled: nothing written"},
        };
    }
};

TEST_F(FileProgressTest, AStopPartWayChangesNothing)
{
    // These three check what the constructor set up. Without them an unchanged but empty worksheet
    // could pass.
    ASSERT_EQ(Sheet.LineCount(), kLines);
    ASSERT_TRUE(Trainer.WorksheetChanged());
    ASSERT_EQ(Trainer.Breakpoints().size(), 2u);
    for (const TCommand& command : Commands()) {
        SCOPED_TRACE(command.name);
        const TState before = State();
        int calls = 0;
        // The hook returns true to go on and false to stop. The first report has done 0 and goes
        // on; the second lies between 0 and the total and stops the command.
        const std::optional<std::string> result = command.run([&](std::size_t done, std::size_t total) {
            ++calls;
            return !(done > 0 && done < total);  // the second report, part way
        });
        // A stop comes back through the same return value as an error, told apart by the text
        // kCancelled.
        EXPECT_EQ(result, std::string(kCancelled));
        // Two calls exactly: once the hook has said stop, it is not asked again.
        EXPECT_EQ(calls, 2);
        const TState after = State();
        EXPECT_EQ(after.Lines, before.Lines);
        EXPECT_EQ(after.Locate, before.Locate);
        EXPECT_EQ(after.File, Big);
        EXPECT_EQ(after.Changed, before.Changed);
        EXPECT_EQ(after.Breakpoints, before.Breakpoints);
        EXPECT_TRUE(after.Memory == before.Memory);
        EXPECT_EQ(after.Registers, before.Registers);
        EXPECT_EQ(after.History, before.History);
        EXPECT_EQ(after.SavedBytes, "\tRTN\n");
        EXPECT_EQ(Trainer.StatusText(), command.status);
    }
}

TEST_F(FileProgressTest, ReportsGrowUpToTheTotalWhenLetRun)
{
    // Nothing is reset between the commands, so each works on the worksheet left by the one before
    // it.
    for (const TCommand& command : Commands()) {
        SCOPED_TRACE(command.name);
        std::vector<std::pair<std::size_t, std::size_t>> calls;
        const std::optional<std::string> result = command.run([&](std::size_t done, std::size_t total) {
            calls.emplace_back(done, total);
            return true;
        });
        EXPECT_EQ(result, std::nullopt);
        ASSERT_GE(calls.size(), 4u);  // one every few thousand lines and the last
        const std::size_t total = calls.front().second;
        // The total may be larger than the number of instruction lines. The text of big.asm, for
        // one, has its .ORG line as well.
        EXPECT_GE(total, static_cast<std::size_t>(kLines));
        EXPECT_EQ(calls.front().first, 0u);
        EXPECT_EQ(calls.back().first, total);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            // Strictly greater, so no report is repeated, not even the last one at the total.
            EXPECT_GT(calls[i].first, calls[i - 1].first);
            EXPECT_EQ(calls[i].second, total);
        }
    }
    // The last command, Save, wrote the worksheet the import made.
    EXPECT_EQ(Trainer.WorksheetFile(), Saved);
    EXPECT_EQ(ReadAll(Saved), WriteSource(SaveSource(Sheet)));
    // big.asm begins with LIA and the image holds INCA, so this line tells that the saved
    // worksheet is the imported one.
    EXPECT_EQ(Sheet.Lines.front().OpCode, "INCA");
}

TEST(FileHistory, RememberKeepsEightNewestFirstEachOnce)
{
    TFileHistory h;
    // After ten names the list holds p10 down to p3; p1 and p2 have fallen off its end.
    for (int i = 1; i <= 10; ++i) RememberFile(h, "/w/p" + std::to_string(i) + ".asm", "/w");
    // p5 is in the list already, so it moves to the front and the length stays eight. The folder
    // is replaced by /x even though the file lies in /w.
    RememberFile(h, "/w/p5.asm", "/x");
    EXPECT_EQ(h.Recent, (std::vector<std::string>{"/w/p5.asm", "/w/p10.asm", "/w/p9.asm", "/w/p8.asm", "/w/p7.asm",
                                                  "/w/p6.asm", "/w/p4.asm", "/w/p3.asm"}));
    EXPECT_EQ(h.LastFolder, "/x");
    // Names the settings file would not give back as written stay out; an empty name keeps the folder only.
    RememberFile(h, "/w/two\nlines.asm", "/w");
    // A blank at the start would be trimmed when the settings file is read, so this name would
    // come back as another one.
    RememberFile(h, " /w/lead.asm", "/y");
    RememberFile(h, "", "/z");
    EXPECT_EQ(h.Recent.front(), "/w/p5.asm");
    EXPECT_EQ(h.LastFolder, "/z");
}

TEST(FileHistory, SectionIsReadAndWrittenByTheSettingsRules)
{
    // A document without the section gets none while there is nothing to keep.
    TIniFile plain = TIniFile::Parse("[ROM]\r\nFileName=a.bin\r\n");
    WriteFileHistory(plain, ReadFileHistory(plain));
    EXPECT_EQ(plain.Text(), "[ROM]\r\nFileName=a.bin\r\n\r\n");

    // Keys match in any letter case. The empty Recent1 is skipped, Recent3 repeats recent2 and is
    // dropped, and Recent9 lies beyond the eight places, which leaves /b.asm and /c.asm.
    TIniFile ini = TIniFile::Parse("[files]\r\nrecent2=/b.asm\r\nRecent1=\r\nRecent3=/b.asm\r\nRecent4=/c.asm\r\n"
                                   "Recent9=/ignored.asm\r\nlastfolder=/w\r\n[ROM]\r\nFileName=a.bin\r\n");
    TFileHistory h = ReadFileHistory(ini);
    EXPECT_EQ(h.Recent, (std::vector<std::string>{"/b.asm", "/c.asm"}));
    EXPECT_EQ(h.LastFolder, "/w");
    // The list is now /d.asm, /b.asm, /c.asm. Writing puts them into Recent1 to Recent3 where
    // those keys already stand, and empties Recent4 instead of removing it, so that the old /c.asm
    // is not read a second time.
    RememberFile(h, "/d.asm", "/v");
    WriteFileHistory(ini, h);
    EXPECT_EQ(ini.Text(), "[files]\r\nrecent2=/b.asm\r\nRecent1=/d.asm\r\nRecent3=/c.asm\r\nRecent4=\r\n"
                          "Recent9=/ignored.asm\r\nlastfolder=/v\r\n\r\n[ROM]\r\nFileName=a.bin\r\n\r\n");
    EXPECT_EQ(ReadFileHistory(TIniFile::Parse(ini.Text())), h);
}

TEST_F(WorksheetFileTest, InitializeReadsTheRecentFilesAndRememberWritesThemBack)
{
    // Initialize creates the settings file. With no recent files to keep it writes no [Files]
    // section.
    Trainer.Initialize();
    const std::string fresh = ReadAll(Trainer.SettingsFile);
    EXPECT_EQ(fresh.find("[Files]"), std::string::npos);
    EXPECT_TRUE(Trainer.Files.Recent.empty());

    // The name is kept with "sub/.." resolved, although no folder sub exists. The settings file is
    // rewritten at once, with the new section after the text that was there.
    Trainer.RememberFile(Folder / "sub" / ".." / "prog.asm");
    EXPECT_EQ(ReadAll(Trainer.SettingsFile),
              fresh + "[Files]\r\nRecent1=" + (Folder / "prog.asm").string() + "\r\nLastFolder=" + Folder.string() +
                  "\r\n\r\n");
    // With false as the second argument the name does not enter the recent files.
    Trainer.RememberFile(Folder / "image.bin", false);
    EXPECT_EQ(Trainer.Files.Recent, std::vector<std::string>{(Folder / "prog.asm").string()});

    // Emptied by hand, so that what the checks find after Initialize can only have come from the
    // settings file.
    Trainer.Files = {};
    Trainer.Initialize();
    EXPECT_EQ(Trainer.Files.Recent, std::vector<std::string>{(Folder / "prog.asm").string()});
    EXPECT_EQ(Trainer.Files.LastFolder, Folder.string());
    // Initialize's own write-back keeps the section as it was.
    EXPECT_NE(ReadAll(Trainer.SettingsFile).find("[Files]\r\nRecent1="), std::string::npos);
}

// Open keeps what it can take and says what it dropped; a file it must not take leaves the worksheet.
TEST_F(WorksheetFileTest, OpenWarnsOfWhatItDropsAndRefusesATableNoCountGives)
{
    WriteAll(Folder / "extra.asm", ".ORG C100\n        LIDP    1 2 3\n");
    std::vector<std::string> warnings;
    ASSERT_EQ(Trainer.OpenSourceAs(Folder / "extra.asm", TSourceSyntax::Kelvane, &warnings), std::nullopt);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("extra.asm:2: warning: 3 operand bytes given"), std::string::npos) << warnings[0];
    EXPECT_EQ(Sheet.Lines[0].MCode, "10 01 02");

    std::string table = "        CASE1   00 00 00\n        CASE2  ";
    // Adds 256 entries of three bytes, one more than the 255 that the error names as the limit.
    // The two bytes appended below close the table.
    for (int k = 0; k < 256; ++k) table += " 01 C1 00";
    WriteAll(Folder / "table.asm", table + " 00 00\n");
    const std::optional<std::string> error = Trainer.OpenSource(Folder / "table.asm");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("table.asm:2: a CASE2 table holds at most 255 entries"), std::string::npos) << *error;
    // The lines and the file of extra.asm are still in place, so the refused table replaced
    // nothing.
    EXPECT_EQ(Sheet.Lines[0].MCode, "10 01 02");
    EXPECT_EQ(Trainer.WorksheetFile(), Folder / "extra.asm");
}
