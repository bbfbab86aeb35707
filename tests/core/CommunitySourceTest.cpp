// Whole community programs opened through the trainer's Open as a user opens them, stored and run:
// a LittleC compiler's pasm output with its library, and a PETools-style YASM routine.
#include "TrainerFixture.h"
#include "uFileIO.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CommunitySource : public TrainerTest {
protected:
    fs::path Dir = fs::temp_directory_path() /
                   ("kelvane-community-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override
    {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
};

TEST_F(CommunitySource, LittleCProgramWithItsLibraryRunsToItsEnd)
{
    WriteFileWhole(Dir / "tmp.asm",
                   "; pasm file - assemble with pasm!\n"
                   "; Compiled with lcc v1.0\n\n"
                   ".ORG\t49408\n\n"
                   "\tCALL\tmain\t; Call procedure main\n"
                   "\tRTN\n\n"
                   "MAIN:\n"
                   "\tLIA\t1\t; Load constant 1\n"
                   "\tLIDP\tVAR_A\t; Store result in a\n"
                   "\tSTD\n"
                   "  LB0:\n"
                   "\tLIDP\tVAR_A\t; Load variable a\n"
                   "\tLDD\n"
                   "\tCALL\tLIB_SL8\t; Shift left\n"
                   "\tLIDP\tVAR_A\t; Store result in a\n"
                   "\tSTD\n"
                   "\tLIB\t64\t; Load constant 64\n"
                   "\tEXAB\n"
                   "\tLP\t3\n"
                   "\tCPMA\t\t; Compare for smaller\n"
                   "\tRA\n"
                   "\tJRNCP\t2\n"
                   "\tDECA\n\n"
                   "\tTSIA\t255\t; Branch if false\n"
                   "\tJRZP\tLB1\n"
                   "\tRJMP\tLB0\n"
                   "  LB1:\n"
                   " EOP:\tRTN\n"
                   "VAR_A:\t.DB 0\n\n"
                   "; LIB Code\n"
                   ".include sl8.lib\n");
    WriteFileWhole(Dir / "sl8.lib", "LIB_SL8:\t; A shifted left by one\n\tRC\n\tSL\n\tRTN\n");

    std::vector<std::string> warnings;
    ASSERT_EQ(Trainer.OpenSourceAs(Dir / "tmp.asm", TSourceSyntax::Pasm, &warnings), std::nullopt);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(Trainer.WorksheetSyntax(), TSourceSyntax::Pasm);
    EXPECT_EQ(Trainer.LocateAddress(), 0xC100);
    EXPECT_FALSE(Trainer.WorksheetChanged());
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Returned);
    // a doubles until it is no longer below 64.
    int var = 0;
    while (var < Sheet.LineCount() && Sheet.Lines[var].Label != "VAR_A") ++var;
    ASSERT_LT(var, Sheet.LineCount());
    EXPECT_EQ(ReadByte(*Machine, *Sheet.LineAddress(var)), 64);
}

TEST_F(CommunitySource, YasmRoutineRuns)
{
    WriteFileWhole(Dir / "tools.asm",
                   "; PE Tools style\n"
                   "        ORG  $C100\n"
                   "REG_B\tEQU  $03\n"
                   "        LIB  $10\n"
                   "        LP   REG_B\n"
                   "        LDM\n"
                   "        LIDP RESULT\n"
                   "        STD\n"
                   "        RTN\n"
                   "RESULT: DB   $00\n");
    ASSERT_EQ(Trainer.OpenSourceAs(Dir / "tools.asm", TSourceSyntax::Yasm), std::nullopt);
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Returned);
    EXPECT_EQ(ReadByte(*Machine, 0xC109), 0x10);
}

}  // namespace
