// The trainer's commands without a window: what each does to the machine, the worksheet and the
// memory page.
#include "TrainerFixture.h"
#include "uRegisters.h"
#include "../FilePermissions.h"

#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

TEST_F(TrainerTest, DoubleClickMovesThePCToTheLine)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    Lines(3);
    struct Case { const char* name; int line; bool moves; std::uint16_t pc; };
    const Case cases[] = {
        {"above the first line", -1, false, 0},
        {"line without address", 2, false, 0},
        {"beyond the last line", 8, false, 0},
        {"line 2", 1, true, 0xC102},
        {"line 1", 0, true, 0xC100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine->PC = 0x5555;
        Sheet.ShowPCMarker(0x5555);
        EXPECT_EQ(Trainer.MovePCToLine(c.line), c.moves);
        EXPECT_EQ(Machine->PC, c.moves ? c.pc : 0x5555);
        for (int line = 0; line < 3; ++line)
            EXPECT_EQ(Cell(colMarker, line), c.moves && Address(line) == IntToHex(c.pc, 4) ? kPCMarker : "") << line;
    }
}

TEST_F(TrainerTest, ExecuteStartsAtTheLocationWhenPCIsZeroAndMovesTheMarker)
{
    Machine->RamStart = 0xC000;
    Machine->RamEnd = 0xC7FF;
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    ASSERT_TRUE(Trainer.Store().Stored());
    Machine->PC = 0;
    Trainer.Execute();
    EXPECT_EQ(Machine->IRAM[IramCell::A], 0x5A);
    EXPECT_EQ(Machine->PC, 0xC102);
    EXPECT_EQ(Cell(colMarker, 0), "");
    EXPECT_EQ(Cell(colMarker, 1), kPCMarker);
}

TEST_F(TrainerTest, NewAndRelocateKeepTheMachine)
{
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    Machine->PC = 0x1234;
    Sheet.LocateAddress = 0xC200;
    Trainer.Relocate();
    EXPECT_EQ(Address(1), "C202");
    Trainer.New();
    EXPECT_EQ(Sheet.LineCount(), 1);
    EXPECT_EQ(Machine->PC, 0x1234);
    EXPECT_EQ(Trainer.LocateAddress(), 0xC200);
}

TEST_F(TrainerTest, RegisterCommitsWriteTheMachineAndPCMovesTheMarker)
{
    Line(0, "LIA", "5A");
    Trainer.CommitRegister(kRegisterPC, 0xC100);
    EXPECT_EQ(Machine->PC, 0xC100);
    EXPECT_EQ(Cell(colMarker, 0), kPCMarker);
    Trainer.CommitRegister(11, 0x1234);  // X, a word in two internal RAM cells
    EXPECT_EQ(Machine->IRAM[IramCell::XL], 0x34);
    EXPECT_EQ(Machine->IRAM[IramCell::XH], 0x12);
    Trainer.CommitRegister(RegisterFields.size(), 0x99);  // no register: nothing happens
    EXPECT_EQ(Machine->PC, 0xC100);
}

TEST_F(TrainerTest, InternalRamAndMemoryCellsActOnTheRepeatedReport)
{
    EXPECT_EQ(Trainer.SetInternalRAMText(2, "1FF"), std::nullopt);
    EXPECT_EQ(Machine->IRAM[2], 0);
    EXPECT_EQ(Trainer.SetInternalRAMText(2, "1FF"), "FF");
    EXPECT_EQ(Machine->IRAM[2], 0xFF);
    Trainer.SetInternalRAMText(0x60, "12");
    EXPECT_EQ(Trainer.SetInternalRAMText(0x60, "12"), std::nullopt);  // past the last cell
    EXPECT_EQ(Trainer.InternalRAMCommit.LastEditValue, kNoEditValue);

    Machine->RamStart = 0xC000;
    Machine->RamEnd = 0xC7FF;
    Trainer.SetTypedMemoryAddress(0xC013);
    EXPECT_EQ(Trainer.MemoryAddress(), 0xC010);
    Trainer.SetMemoryText(1, 2, "5a");
    EXPECT_EQ(Trainer.SetMemoryText(1, 2, "5a"), "5A");
    EXPECT_EQ(Machine->Mem[0xC01A], 0x5A);
    Trainer.SetMemoryAddress(0x0000);  // outside the windows: memory keeps its byte
    Trainer.SetMemoryText(0, 0, "77");
    EXPECT_EQ(Trainer.SetMemoryText(0, 0, "77"), "00");
    Trainer.SetMemoryText(0, 8, "77");
    EXPECT_EQ(Trainer.SetMemoryText(0, 8, "77"), std::nullopt);
    Trainer.MovePage(TPageMove::Minus128);
    EXPECT_EQ(Trainer.MemoryAddress(), 0x0000);
}

TEST_F(TrainerTest, InitializeReadsAndWritesTheSettingsAndPlacesTheMarker)
{
    const fs::path dir = fs::temp_directory_path() / ("kelvane_trainer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Trainer.SettingsFile = dir / "k.env";
    std::ofstream(Trainer.SettingsFile) << "[RAM]\r\nRamStart=0xC100\r\n[Export]\r\npc=1260\r\n";
    Sheet.LocateAddress = 0x0000;
    Line(0, "LIA", "5A");
    Trainer.SetMemoryAddress(0x1230);
    Trainer.Initialize();
    EXPECT_EQ(Machine->RamStart, 0xC100);
    EXPECT_EQ(Machine->PC, 0);
    EXPECT_EQ(Sheet.ExportRec.pc, "1260");
    EXPECT_EQ(Trainer.Settings.RamStart, 0xC100);
    EXPECT_EQ(Trainer.MemoryAddress(), 0);
    EXPECT_EQ(Cell(colMarker, 0), kPCMarker);
    EXPECT_NE(std::ifstream(Trainer.SettingsFile).peek(), EOF);

    Trainer.SettingsFile = dir / "missing" / "k.env";
    EXPECT_THROW(Trainer.Initialize(), fs::filesystem_error);
    fs::remove_all(dir);
}

namespace {
class TrainerFolder : public TrainerTest {
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path() /
              ("kelvane_trainer_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Trainer.SettingsFile = Dir / "k.env";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(Dir, fs::perms::owner_all, ignored);
        fs::remove_all(Dir, ignored);
    }
    static std::string Bytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path Dir;
};

// Whatever Initialize could not take, every step is done: the machine, the values and the marker
// agree with each other, and what failed is said.
TEST_F(TrainerFolder, InitializeFinishesEveryStepAndSaysWhatItWentOnWithout)
{
    {
        SCOPED_TRACE("values that do not read");
        std::ofstream(Trainer.SettingsFile) << "[RAM]\nRamStart=0xD000 ; moved\nRamEnd=0xD7FF\n[Debug]\nRules=fast\n";
        Trainer.Initialize();
        EXPECT_EQ(Machine->RamStart, 0xC000);
        EXPECT_EQ(Machine->RamEnd, 0xD7FF);
        ASSERT_EQ(Trainer.Notices.size(), 2u);
        EXPECT_TRUE(Trainer.Notices[0].starts_with(Trainer.SettingsFile.string() + ":2: [RAM] RamStart")) << Trainer.Notices[0];
        EXPECT_TRUE(Trainer.Notices[1].starts_with(Trainer.SettingsFile.string() + ":5: [Debug] Rules")) << Trainer.Notices[1];
        Trainer.Initialize();
        EXPECT_EQ(Trainer.Notices.size(), 1u);  // the RAM value was written back as the one in use
    }
    {
        SCOPED_TRACE("a settings file too large to read is neither read in part nor written over");
        const std::string huge = "[RAM]\r\nRamStart=0xD000\r\n" + std::string(kMaxSettingsFileSize, ';');
        std::ofstream(Trainer.SettingsFile, std::ios::binary | std::ios::trunc) << huge;
        Trainer.SetMemoryAddress(0x1230);
        Machine->RamStart = 0x1111;
        EXPECT_THROW(Trainer.Initialize(), fs::filesystem_error);
        EXPECT_EQ(Machine->RamStart, 0xC000);
        EXPECT_EQ(Trainer.Settings.RamStart, 0xC000);
        EXPECT_EQ(Trainer.MemoryAddress(), 0);
        EXPECT_EQ(fs::file_size(Trainer.SettingsFile), huge.size());
    }
}

class TrainerPermissions : public TrainerFolder {
protected:
    void SetUp() override
    {
        if (!HeldToFilePermissions()) GTEST_SKIP() << "this process passes every file permission";
        TrainerFolder::SetUp();
    }
};

// A working folder that cannot be searched: the ROM image cannot even be looked for. It is optional,
// so the start goes on without it and says so once.
TEST_F(TrainerPermissions, UnsearchableWorkingFolderGoesOnWithoutTheRomImage)
{
    const fs::path work = Dir / "work";
    fs::create_directory(work);
    const fs::path before = fs::current_path();
    fs::current_path(work);
    fs::permissions(work, fs::perms::owner_write);
    std::ofstream(Trainer.SettingsFile) << "[RAM]\nRamStart=0xD000\n";
    EXPECT_NO_THROW(Trainer.Initialize());
    fs::current_path(before);
    fs::permissions(work, fs::perms::owner_all);
    EXPECT_EQ(Machine->RamStart, 0xD000);
    ASSERT_EQ(Trainer.Notices.size(), 1u);
    EXPECT_NE(Trainer.Notices[0].find("ROM image pc1245mem.bin cannot be checked"), std::string::npos)
        << Trainer.Notices[0];
}
}  // namespace
