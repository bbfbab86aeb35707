// A line's address and bytes come from one pass over the lines: the Address cells, Store, the
// breakpoints and the marker all follow it after any edit, and a CASE2 table has the length its
// CASE1 count gives everywhere.
#include "TrainerFixture.h"

#include <random>

namespace {

class LinePassTest : public TrainerTest {
protected:
    std::uint8_t A() const { return Machine->IRAM[IramCell::A]; }
    std::uint8_t Mem(std::uint16_t at) const { return Machine->Mem[at]; }
};

TEST_F(LinePassTest, BreakpointStopsAtItsLineAfterARowIsDeleted)
{
    Line(0, "LIA", "05");
    Line(1, "NOPW");
    Line(2, "INCA");
    Type(colLabel, 3, "second:");
    Line(3, "INCA");
    Line(4, "RTN");
    Line(5, "JP", "second");
    Trainer.ToggleBreakpoint(3);
    Sheet.DeleteLine(1);
    EXPECT_EQ(Address(2), "C103");
    EXPECT_EQ(MCode(4), "79 C1 03");
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Breakpoint);
    EXPECT_EQ(Machine->PC, 0xC103);
    EXPECT_EQ(A(), 0x06);
    EXPECT_EQ(Sheet.Lines[2].Marker, kPCMarker);
}

TEST_F(LinePassTest, AnInsertedLineMovesTheAddressesBelowIt)
{
    Line(0, "LIA", "05");
    Line(1, "INCA");
    Sheet.InsertLine(1);
    Line(1, "LIDP", "C2 00");
    EXPECT_EQ(Address(2), "C105");
    EXPECT_EQ(Sheet.LineAddress(2), 0xC105);
    Sheet.InsertLine(0);
    EXPECT_EQ(Address(3), "C105");
    Sheet.DeleteLine(2);
    EXPECT_EQ(Address(2), "C102");
}

TEST_F(LinePassTest, OneCaseCountRuleForTheOperandTheLengthAndTheLabels)
{
    // The emptied CASE1 line keeps its RowOpcode and, its operand gone, announces 2 cases.
    Line(0, "CALL", "done");
    Line(1, "RTN");
    Line(2, "CASE1", "04 00 00");
    Line(3, "CASE1", "03 00 00");
    Type(colOpCode, 3, "");
    Line(4, "CASE2");
    Type(colLabel, 5, "done:");
    Line(5, "INCB");
    Line(6, "RTN");
    EXPECT_EQ(Sheet.PrecedingCaseCount(4), 2);
    EXPECT_EQ(Sheet.LineLength(4), 9u);
    EXPECT_EQ(Address(5), "C111");
    EXPECT_EQ(MCode(0), "78 C1 11");
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Mem(0xC111), 0xC2);  // INCB where CALL lands
    EXPECT_EQ(Mem(0xC112), 0x37);
}

TEST_F(LinePassTest, ATableLeftFromAnEarlierCaseCountDoesNotStore)
{
    Line(0, "CASE1", "00 00 00");
    Line(1, "CASE2", "8B 63");
    Line(2, "RTN");
    EXPECT_EQ(MCode(1), "69 8B 63");
    EXPECT_EQ(Address(2), "C107");
    // Without the CASE1 line the same bytes would be a table of 2 cases: refused, with the reason.
    Sheet.DeleteLine(0);
    ASSERT_EQ(MCode(0), "69 8B 63");
    EXPECT_EQ(Sheet.FirstInvalidLine(), 0);
    EXPECT_NE(Sheet.Lines[0].Problem.find("CASE1"), std::string::npos) << Sheet.Lines[0].Problem;
    EXPECT_FALSE(Trainer.Store().Stored());
    EXPECT_EQ(Mem(0xC100), 0x00);
    // Typed again, the table takes the count it stands under.
    Type(colOperand, 0, "8B 63");
    EXPECT_EQ(MCode(0), "69 8B 63 ?? ?? ?? ?? ?? ??");
    Type(colOperand, 0, "01 C1 20 02 C1 30 C1 40");
    EXPECT_EQ(Sheet.FirstInvalidLine(), std::nullopt);
    EXPECT_EQ(Address(1), "C109");
}

// Random worksheets and random row edits: Store writes each line's bytes at its address, the
// addresses are the running sum of the lengths, and a breakpoint on a line stops at its address.
TEST_F(LinePassTest, StoreAndBreakpointsFollowTheLinesThroughRandomEdits)
{
    const char* const opcodes[] = {"LIA", "INCA", "LIDP", "CALL", "RTN", "CASE1", "CASE2", ".DB2", "NOPW",
                                   "LP", "JRP", "", "FOO", "CAL"};
    const char* const operands[] = {"", "12", "1 2", "C1 20", "03 00 00", "ZZ", "top", "&C120", "01 C1 00 C1 10"};
    std::mt19937 random(20261216);
    const auto pick = [&random](auto& list) { return std::string(list[random() % std::size(list)]); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Trainer.New();
        Sheet.LocateAddress = 0xC100;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int line = 0; line < count; ++line) {
            if (random() % 5 == 0) Type(colLabel, line, "top");
            Line(line, pick(opcodes), pick(operands));
        }
        for (int edit = 0; edit < 4; ++edit) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(Sheet.LineCount()));
            switch (random() % 3) {
            case 0: Sheet.DeleteLine(at); break;
            case 1: Sheet.InsertLine(at); Line(at, pick(opcodes), pick(operands)); break;
            default: Type(colOperand, at, pick(operands)); break;
            }
        }
        std::uint32_t address = 0xC100;
        for (int line = 0; line < Sheet.LineCount(); ++line) {
            const std::uint32_t length = Sheet.LineLength(line);
            if (length == 0) continue;
            EXPECT_EQ(Sheet.LineAddress(line), address) << "line " << line;
            EXPECT_EQ(Address(line), IntToHex(address, 4)) << "line " << line;
            address += length;
        }
        Machine->Mem.fill(0xEE);
        const TStoreResult stored = Trainer.Store();
        if (!stored.Stored()) continue;
        EXPECT_EQ(stored.Size, address - 0xC100);
        for (int line = 0; line < Sheet.LineCount(); ++line) {
            const std::string mcode = MCode(line);
            for (std::uint32_t k = 0; k < Sheet.LineLength(line); ++k)
                EXPECT_EQ(IntToHex(Mem(static_cast<std::uint16_t>(*Sheet.LineAddress(line) + k)), 2), mcode.substr(3 * k, 2))
                    << "line " << line << " byte " << k;
        }
        EXPECT_EQ(Mem(static_cast<std::uint16_t>(address)), 0xEE) << "nothing after the last line";
        // A breakpoint on a line that takes room: a run that stops at a breakpoint stops at its address.
        std::vector<int> coded;
        for (int line = 0; line < Sheet.LineCount(); ++line)
            if (Sheet.LineLength(line) > 0) coded.push_back(line);
        if (coded.empty()) continue;
        const int line = coded[random() % coded.size()];
        Trainer.ToggleBreakpoint(line);
        Trainer.Debug.InstructionBudget = 2000;
        Trainer.Store();
        if (Trainer.RunToEnd(TRunKind::Run) == TStopReason::Breakpoint) {
            EXPECT_EQ(Machine->PC, *Sheet.LineAddress(line));
        }
    }
}

}  // namespace
