// The trainer's commands without a window: what each does to the machine, the worksheet and the
// memory page.
#include "TrainerFixture.h"
#include "uRegisters.h"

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
