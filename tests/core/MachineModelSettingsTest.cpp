// The machine model in the settings file and in the session: which windows, clock and note follow.
#include "TrainerFixture.h"

#include "MachineSettings.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class MachineModelTest : public TrainerTest {
protected:
    fs::path Dir = fs::temp_directory_path() / ("kelvane_models_" + std::to_string(::getpid()));
    MachineModelTest()
    {
        fs::create_directories(Dir);
        Trainer.SettingsFile = Dir / "k.env";
    }
    ~MachineModelTest() override { fs::remove_all(Dir); }

    void WriteSettings(const std::string& text) { std::ofstream(Trainer.SettingsFile, std::ios::binary) << text; }
    std::string SettingsText() const
    {
        std::ifstream in(Trainer.SettingsFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TMemoryRange RamWindow() const { return {Machine->RamStart, Machine->RamEnd}; }
    TMemoryRange DisplayWindow() const { return {Machine->VramStart, Machine->VramEnd}; }
};

}  // namespace

TEST_F(MachineModelTest, WithoutAModelThePC1245AndAFreshFileAsBefore)
{
    Trainer.Initialize();
    EXPECT_EQ(Trainer.Model().Name, "PC-1245");
    EXPECT_EQ(RamWindow(), (TMemoryRange{0xC000, 0xC7FF}));
    EXPECT_EQ(DisplayWindow(), (TMemoryRange{0xF800, 0xF8BF}));
    EXPECT_EQ(Trainer.MachineNote, "");
    EXPECT_EQ(SettingsText(), "[ROM]\r\nFileName=pc1245mem.bin\r\n\r\n"
                              "[RAM]\r\nRamStart=0xC000\r\nRamEnd=0xC7FF\r\nVramStart=0xF800\r\nVramEnd=0xF8BF\r\n\r\n"
                              "[Export]\r\nident=38\r\npc=1245\r\npcid=1245\r\nbasefreq=4000\r\nrealfreq=4009\r\n"
                              "type=bin\r\ntypew=img\r\n\r\n");
}

// Choosing writes the model and its windows; Initialize then takes them, Store goes to the model's
// RAM and the cycle time follows the model's clock.
TEST_F(MachineModelTest, ChosenModelSetsWindowsStoreAndClock)
{
    Trainer.Initialize();
    Trainer.ChooseModel(*FindMachineModel("pc1403"));
    Trainer.Initialize();
    EXPECT_EQ(Trainer.Model().Name, "PC-1403");
    EXPECT_EQ(RamWindow(), (TMemoryRange{0xE000, 0xFFFF}));
    EXPECT_EQ(DisplayWindow(), (TMemoryRange{0x3000, 0x30BF}));
    EXPECT_EQ(Trainer.MachineNote, "");
    const std::string text = SettingsText();
    EXPECT_NE(text.find("[Machine]\r\nModel=PC-1403\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RamStart=0xE000\r\nRamEnd=0xFFFF\r\nVramStart=0x3000\r\nVramEnd=0x30BF\r\n"), std::string::npos) << text;

    Sheet.LocateAddress = 0xE100;
    Line(0, "LIA", "5A");
    Line(1, "RTN");
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Machine->Mem[0xE100], 0x02);
    Trainer.Execute();
    // LIA takes 4 cycles at 256,000 cycles a second.
    EXPECT_DOUBLE_EQ(Trainer.CycleSeconds(), static_cast<double>(Trainer.Cycles()) / 256000);
    EXPECT_GT(Trainer.Cycles(), 0u);
}

TEST_F(MachineModelTest, TheFilesOwnWindowsWinAndTheNoteSaysSo)
{
    WriteSettings("[Machine]\r\nModel=pc-1350\r\n[RAM]\r\nRamStart=0x2000\r\n");
    Trainer.Initialize();
    EXPECT_EQ(Trainer.Model().Name, "PC-1350");
    // RamStart from the file; the other three keys default to the model's.
    EXPECT_EQ(RamWindow(), (TMemoryRange{0x2000, 0x6FFF}));
    EXPECT_EQ(DisplayWindow(), (TMemoryRange{0x7000, 0x7EFF}));
    EXPECT_TRUE(Trainer.WindowsDifferFromModel());
    EXPECT_EQ(Trainer.MachineNote, "The settings file's windows (RAM 2000-6FFF, display RAM 7000-7EFF) differ from the "
                                   "PC-1350's (RAM 6000-6FFF, display RAM 7000-7EFF); the settings file's windows are in effect");
    // Initialize writes the windows in effect and leaves the model's key as the user wrote it.
    const std::string text = SettingsText();
    EXPECT_NE(text.find("Model=pc-1350\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RamStart=0x2000\r\nRamEnd=0x6FFF\r\n"), std::string::npos) << text;
}

TEST_F(MachineModelTest, AnUnknownModelGivesThePC1245AndANote)
{
    for (const char* value : {"PC-1500", "14O3"}) {
        SCOPED_TRACE(value);
        WriteSettings(std::string("[machine]\r\nmodel=") + value + "\r\n");
        Trainer.Initialize();
        EXPECT_EQ(Trainer.Model().Name, "PC-1245");
        EXPECT_EQ(RamWindow(), (TMemoryRange{0xC000, 0xC7FF}));
        EXPECT_EQ(Trainer.MachineNote,
                  std::string("[Machine] Model=") + value + " is no model Kelvane knows; the PC-1245 is used");
    }
    // An empty value is no choice at all.
    WriteSettings("[Machine]\r\nModel=\r\n");
    Trainer.Initialize();
    EXPECT_EQ(Trainer.Model().Name, "PC-1245");
    EXPECT_EQ(Trainer.MachineNote, "");
}

// The command-line tool's --model: the model's windows at once, the file untouched.
TEST_F(MachineModelTest, UsingAModelTouchesNoFile)
{
    WriteSettings("[RAM]\r\nRamStart=0xC100\r\n");
    Trainer.Initialize(TTrainer::SettingsWrite::Skip);
    EXPECT_TRUE(Trainer.WindowsDifferFromModel());
    Trainer.UseModel(*FindMachineModel("PC-1401"));
    EXPECT_EQ(RamWindow(), (TMemoryRange{0x3800, 0x47FF}));
    EXPECT_EQ(DisplayWindow(), (TMemoryRange{0x6000, 0x67FF}));
    EXPECT_FALSE(Trainer.WindowsDifferFromModel());
    EXPECT_EQ(SettingsText(), "[RAM]\r\nRamStart=0xC100\r\n");
}

