// The trainer's debugger commands without a window: runs and where they stop, breakpoints that move
// with their lines, cycles, the debugger's settings, what a command changed, and Step back checked
// against whole machine states after random programs.
#include "StepCase.h"
#include "TrainerFixture.h"
#include "uCycles.h"
#include "uFileIO.h"
#include "uRegisters.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

class DebuggerTest : public TrainerTest {
protected:
    void SetUp() override
    {
        Machine->RamStart = 0xC000;
        Machine->RamEnd = 0xC7FF;
    }

    void StoreCallingRoutine()
    {
        TypeCallingRoutine();
        ASSERT_TRUE(Trainer.Store().Stored());
    }

    std::uint8_t A() const { return Machine->IRAM[IramCell::A]; }
};

TEST_F(DebuggerTest, RunsStopWhereTheCommandSays)
{
    struct Case {
        const char* name;
        TRunKind kind;
        int executes;  // Execute clicks from C100 first
        std::uint16_t pc;
        TStopReason reason;
        std::uint64_t steps;
        std::uint8_t a;
    };
    const Case cases[] = {
        {"run ends at the top-level RTN, not in the caller", TRunKind::Run, 0, 0, TStopReason::Returned, 7, 7},
        {"step over runs the call through", TRunKind::StepOver, 1, 0xC105, TStopReason::Reached, 4, 7},
        {"step over of a plain instruction", TRunKind::StepOver, 0, 0xC102, TStopReason::Reached, 1, 5},
        {"step out leaves the subroutine", TRunKind::StepOut, 3, 0xC105, TStopReason::Returned, 2, 7},
        {"step into is one instruction", TRunKind::StepInto, 1, 0xC108, TStopReason::Reached, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreCallingRoutine();
        for (int i = 0; i < c.executes; ++i) Trainer.Execute();
        const std::uint64_t depth = Trainer.HistoryDepth();
        EXPECT_EQ(Trainer.RunToEnd(c.kind), c.reason);
        EXPECT_EQ(Trainer.LastRun().Reason, c.reason);
        EXPECT_EQ(Trainer.LastRun().Steps, c.steps);
        if (c.pc) {
            EXPECT_EQ(Machine->PC, c.pc);
        }
        EXPECT_EQ(A(), c.a);
        EXPECT_EQ(Trainer.HistoryDepth() - depth, c.steps);
        EXPECT_FALSE(Trainer.Running());
    }
}

TEST_F(DebuggerTest, RunToTheCursorLineAndFromPCZero)
{
    StoreCallingRoutine();
    Machine->PC = 0;  // starts at the start location, as Execute does
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::RunTo, *Sheet.LineAddress(5)), TStopReason::Reached);
    EXPECT_EQ(Machine->PC, 0xC109);
    EXPECT_EQ(A(), 6);
    EXPECT_EQ(Cell(colMarker, 5), kPCMarker);
}

TEST_F(DebuggerTest, BreakpointsStopBeforeTheirInstructionAndMoveWithTheirLine)
{
    StoreCallingRoutine();
    Trainer.ToggleBreakpoint(5);
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Breakpoint);
    EXPECT_EQ(Machine->PC, 0xC109);
    EXPECT_EQ(A(), 6);

    // A line inserted above moves the breakpoint with its line; relocated, it stops at the new address.
    Sheet.InsertLine(0);
    Line(0, "NOPW");
    Trainer.Relocate();
    Type(colOperand, 2, "C1 09");
    EXPECT_TRUE(Trainer.HasBreakpoint(6));
    EXPECT_FALSE(Trainer.HasBreakpoint(5));
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Breakpoint);
    EXPECT_EQ(Machine->PC, 0xC10A);

    // A line deleted takes its breakpoint along; a run started on a breakpoint leaves it.
    Sheet.DeleteLine(6);
    EXPECT_FALSE(Trainer.BreakpointAddresses().Has(0xC10A));
    Trainer.SetAddressBreakpoints({{0xC106, false}, {0xC10B, true}});
    Machine->PC = 0xC100;
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Breakpoint);
    EXPECT_EQ(Machine->PC, 0xC10B);
    Trainer.ToggleBreakpoint(0);
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Returned);
}

TEST_F(DebuggerTest, ARunInSlicesRefusesEditsUntilStopped)
{
    Line(0, "JP", "C1 00");
    ASSERT_TRUE(Trainer.Store().Stored());
    ASSERT_TRUE(Trainer.BeginRun(TRunKind::Run));
    EXPECT_FALSE(Trainer.BeginRun(TRunKind::StepInto));
    EXPECT_EQ(Trainer.ContinueRun(100), TStopReason::None);
    EXPECT_EQ(Trainer.ContinueRunFor(std::chrono::milliseconds(2)), TStopReason::None);
    EXPECT_TRUE(Trainer.Running());
    const std::uint64_t steps = Trainer.RunSteps();
    EXPECT_GT(steps, 100u);

    Trainer.Execute();
    Trainer.CommitRegister(kRegisterPC, 0x1234);
    Trainer.SetInternalRAMText(2, "77");
    EXPECT_EQ(Trainer.SetInternalRAMText(2, "77"), std::nullopt);
    EXPECT_FALSE(Trainer.MovePCToLine(0));
    EXPECT_FALSE(Trainer.StepBack());
    // Nor does anything replace the machine or the worksheet under it.
    Trainer.SetLocateAddress(0xC200);
    Trainer.Store();
    Trainer.Initialize();
    Trainer.Poke(0xC100, {0x37});
    Trainer.New();
    Trainer.SetRules(TRuleSet::Chip);
    EXPECT_EQ(Trainer.Rules(), TRuleSet::Trainer);
    EXPECT_EQ(Sheet.Lines[0].OpCode, "JP");
    EXPECT_EQ(Machine->Mem[0xC100], 0x79);
    EXPECT_EQ(Machine->PC, 0xC100);
    EXPECT_EQ(A(), 0);
    EXPECT_EQ(Trainer.RunSteps(), steps);
    Trainer.SetLocateAddress(0xC100);

    Trainer.StopRun();
    EXPECT_FALSE(Trainer.Running());
    EXPECT_EQ(Trainer.LastRun().Reason, TStopReason::Stopped);
    EXPECT_EQ(Trainer.LastRun().Steps, steps);
    EXPECT_EQ(Trainer.HistoryDepth(), steps);
}

TEST_F(DebuggerTest, BudgetAndRulesFromTheSettingsFileAndCyclesUntilStore)
{
    const fs::path dir = fs::temp_directory_path() / ("kelvane_debugger_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Trainer.SettingsFile = dir / "k.env";
    std::ofstream(Trainer.SettingsFile) << "[Debug]\r\nRules=Chip\r\nInstructionBudget=1000\r\n";
    Trainer.Initialize();
    EXPECT_EQ(Trainer.Rules(), TRuleSet::Chip);
    Machine->RamStart = 0xC000;
    Machine->RamEnd = 0xC7FF;
    Line(0, "JP", "C1 00");
    ASSERT_TRUE(Trainer.Store().Stored());
    const std::uint32_t jump = StepCycles(*Machine, TRuleSet::Chip);
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Budget);
    EXPECT_EQ(Trainer.LastRun().Steps, 1000u);
    EXPECT_EQ(Trainer.Cycles(), 1000u * jump);
    EXPECT_DOUBLE_EQ(Trainer.CycleSeconds(), 1000.0 * jump * 3 / 576000);
    Trainer.Execute();
    EXPECT_EQ(Trainer.Cycles(), 1001u * jump);
    ASSERT_TRUE(Trainer.StepBack());
    EXPECT_EQ(Trainer.Cycles(), 1000u * jump);
    Trainer.Store();
    EXPECT_EQ(Trainer.Cycles(), 0u);
    EXPECT_EQ(Trainer.HistoryDepth(), 0u);
    fs::remove_all(dir);
}

TEST_F(DebuggerTest, DebugSettingsAreReadLeniently)
{
    struct Case { const char* text; TRuleSet rules; std::uint64_t budget; };
    const Case cases[] = {
        {"", TRuleSet::Trainer, kDefaultInstructionBudget},
        {"[Debug]\r\nRules=chip\r\nInstructionBudget=5000000000\r\n", TRuleSet::Chip, 5'000'000'000},
        {"[debug]\r\nrules = TRAINER\r\ninstructionbudget= 12 \r\n", TRuleSet::Trainer, 12},
        {"[Debug]\r\nRules=fast\r\nInstructionBudget=0\r\n", TRuleSet::Trainer, kDefaultInstructionBudget},
        {"[Debug]\r\nRules\r\nInstructionBudget=-5\r\n", TRuleSet::Trainer, kDefaultInstructionBudget},
        {"[Debug]\r\nInstructionBudget=99999999999999999999999\r\n", TRuleSet::Trainer, kDefaultInstructionBudget},
        {"[Debug]\r\nInstructionBudget=1e6\r\n", TRuleSet::Trainer, kDefaultInstructionBudget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TDebugSettings d = ReadDebugSettings(TIniFile::Parse(c.text));
        EXPECT_EQ(d.Rules, c.rules);
        EXPECT_EQ(d.InstructionBudget, c.budget);
    }
}

TEST_F(DebuggerTest, OnlyAUserChangeWritesTheDebugSection)
{
    const fs::path dir = fs::temp_directory_path() / ("kelvane_debugini_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Trainer.SettingsFile = dir / "k.env";
    Trainer.Initialize();
    const auto read = [&] {
        std::ostringstream out;
        out << std::ifstream(Trainer.SettingsFile, std::ios::binary).rdbuf();
        return out.str();
    };
    const std::string fresh = read();
    EXPECT_EQ(fresh.find("[Debug]"), std::string::npos);
    Trainer.SetRules(TRuleSet::Chip);
    EXPECT_EQ(read(), fresh + "[Debug]\r\nRules=chip\r\n\r\n");
    Trainer.SetInstructionBudget(2000);
    Trainer.SetRules(TRuleSet::Trainer);
    EXPECT_EQ(read(), fresh + "[Debug]\r\nRules=trainer\r\nInstructionBudget=2000\r\n\r\n");
    Trainer.Initialize();
    EXPECT_EQ(Trainer.Debug.InstructionBudget, 2000u);
    fs::remove_all(dir);
}

TEST_F(DebuggerTest, StepBackAfterABlockFillRestoresEveryByteAndNamesTheChanges)
{
    // FILD writes A into I+1 bytes from DP.
    Line(0, "LII", "FF");
    Line(1, "LIA", "A5");
    Line(2, "LIDP", "C3 00");
    Line(3, "FILD");
    ASSERT_TRUE(Trainer.Store().Stored());
    for (int i = 0; i < 3; ++i) Trainer.Execute();
    const TSC61860 before = *Machine;
    Trainer.Execute();
    ASSERT_EQ(Machine->Mem[0xC3FF], 0xA5);
    const TMachineChanges& changed = Trainer.Changes();
    EXPECT_TRUE(changed.Memory[0xC300] && changed.Memory[0xC3FF]);
    EXPECT_FALSE(changed.Memory[0xC2FF] || changed.Memory[0xC400]);
    EXPECT_EQ(changed.Memory.count(), 256u);
    EXPECT_TRUE(changed.Registers[kRegisterPC]);
    EXPECT_FALSE(changed.Registers[kRegisterPC + 2]);  // P

    ASSERT_TRUE(Trainer.StepBack());
    EXPECT_EQ(simtest::DescribeDifferences(*Machine, before), "");
    EXPECT_EQ(Trainer.Changes().Memory.count(), 256u);
    EXPECT_EQ(Cell(colMarker, 3), kPCMarker);
}

// Random commands on random machines: every state a command left is reached again by stepping back,
// the cycle count with it, whatever mix of steps, runs, edits and rule switches came in between.
TEST_F(DebuggerTest, StepBackReachesEveryEarlierStateExactly)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        for (auto& b : Machine->Mem) b = static_cast<std::uint8_t>(rng());
        for (auto& b : Machine->IRAM) b = static_cast<std::uint8_t>(rng());
        Sheet.LocateAddress = static_cast<std::uint16_t>(0xC000 + rng() % 0x800);
        Trainer.Debug.InstructionBudget = 300;  // a step over whose call never returns
        Trainer.Store();
        struct Mark { std::unique_ptr<TSC61860> State; std::uint64_t Cycles, Depth; };
        std::vector<Mark> marks;
        const auto mark = [&] {
            marks.push_back({std::make_unique<TSC61860>(*Machine), Trainer.Cycles(), Trainer.HistoryDepth()});
        };
        mark();
        for (int command = 0; command < 120; ++command) {
            switch (rng() % 6) {
            case 0: Trainer.Execute(); break;
            case 1: Trainer.RunToEnd(TRunKind::StepOver); break;
            case 2:
                Trainer.BeginRun(TRunKind::Run);
                Trainer.ContinueRun(1 + rng() % 60);
                Trainer.StopRun();
                break;
            case 3: Trainer.CommitRegister(rng() % RegisterFields.size(), rng()); break;
            case 4: {
                const std::string text = IntToHex(rng() & 0xFF, 2);
                Trainer.SetMemoryAddress(static_cast<std::uint16_t>(0xC000 + rng() % 0x780));
                Trainer.SetMemoryText(0, 0, text);
                Trainer.SetMemoryText(0, 0, text);
                break;
            }
            default:
                Trainer.Debug.Rules = Trainer.Rules() == TRuleSet::Chip ? TRuleSet::Trainer : TRuleSet::Chip;
                Trainer.SetRules(Trainer.Debug.Rules);
                break;
            }
            mark();
        }
        for (std::size_t i = marks.size() - 1; i > 0; --i) {
            while (Trainer.HistoryDepth() > marks[i - 1].Depth) ASSERT_TRUE(Trainer.StepBack());
            ASSERT_EQ(simtest::DescribeDifferences(*Machine, *marks[i - 1].State), "") << "command " << i;
            ASSERT_EQ(Trainer.Cycles(), marks[i - 1].Cycles) << "command " << i;
        }
        EXPECT_FALSE(Trainer.StepBack());
    }
}

TEST_F(DebuggerTest, RunsFromTheStartEndAtTheProgramsReturnWithRAsBefore)
{
    StoreCallingRoutine();
    const std::uint8_t r = Machine->R;
    // Every run starts where the last one left PC (0000: the start location) and gives the first one's result.
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        Machine->IRAM[IramCell::A] = 0;
        EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Returned);
        EXPECT_EQ(A(), 7);
        EXPECT_EQ(Machine->R, r);
        EXPECT_EQ(Machine->PC, 0);
        EXPECT_EQ(Trainer.LastRun().Steps, 7u);
    }
    // The program's RTN counts and can be stepped back to.
    ASSERT_TRUE(Trainer.StepBack());
    EXPECT_EQ(Machine->PC, 0xC107);
    EXPECT_EQ(Machine->R, r);

    // Continued from a breakpoint inside the subroutine, the run goes on to the program's own return.
    Trainer.Store();
    Trainer.ToggleBreakpoint(5);
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Breakpoint);
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Returned);
    EXPECT_EQ(Machine->PC, 0);
    EXPECT_EQ(Machine->R, r);
    EXPECT_EQ(Machine->IRAM[IramCell::B], 7);

    // A run begun elsewhere than the start keeps the plain rule: its level's RTN runs and pops.
    Trainer.ToggleBreakpoint(5);
    Trainer.Store();
    Trainer.CommitRegister(kRegisterPC, 0xC108);
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Returned);
    EXPECT_EQ(Machine->R, static_cast<std::uint8_t>(r + 2));
}

TEST_F(DebuggerTest, AReturnThatLeavesTheProgramIsNamedWithWhereItWent)
{
    // The subroutine pushes two bytes over its return address: its RTN goes to 0303.
    Line(0, "LIA", "03");
    Line(1, "CALL", "C1 06");
    Line(2, "RTN");
    Line(3, "PUSH");
    Line(4, "PUSH");
    Line(5, "RTN");
    ASSERT_TRUE(Trainer.Store().Stored());
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::Run), TStopReason::Left);
    EXPECT_EQ(Machine->PC, 0x0303);
    EXPECT_EQ(Trainer.LastRun().LeftFrom, 0xC108);
    EXPECT_EQ(Trainer.LastRun().LeftTo, 0x0303);
    EXPECT_TRUE(Trainer.StatusText().starts_with("Left the program: the RTN at C108 went to 0303: 5 instructions in "))
        << Trainer.StatusText();
}

TEST_F(DebuggerTest, StatusTextsNameTheReasonAndFitTheDuration)
{
    StoreCallingRoutine();
    EXPECT_EQ(Trainer.RunToEnd(TRunKind::RunTo, 0xC109), TStopReason::Reached);
    EXPECT_TRUE(Trainer.StatusText().starts_with("Reached the cursor: 3 instructions in ")) << Trainer.StatusText();
    Trainer.Execute();
    EXPECT_EQ(Trainer.StatusText(), "Stepped");
    EXPECT_EQ(Trainer.RunToLineTarget(Sheet.LineCount() + 5), std::nullopt);
    EXPECT_EQ(Trainer.StatusText(), "The current line has no address to run to");

    struct Case { double seconds; const char* text; };
    for (const Case& c : {Case{0, "0 \xC2\xB5s"}, Case{12.4e-6, "12 \xC2\xB5s"}, Case{3.44e-3, "3.4 ms"},
                          Case{0.9996, "999.6 ms"}, Case{1.254, "1.25 s"}, Case{125.0, "125.00 s"}})
        EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
    TRunReport budget;
    budget.Reason = TStopReason::Budget;
    budget.Steps = 1;
    budget.Budget = 1;
    budget.Seconds = 2e-6;
    EXPECT_EQ(FormatRunReport(budget),
              "Instruction budget used up: 1 instruction in 2 \xC2\xB5s (the budget is 1; see InstructionBudget in the settings file)");
}

TEST_F(DebuggerTest, EveryEditGoesThroughTheSessionIsRefusedInARunAndStepsBack)
{
    StoreCallingRoutine();
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"register", [this] { Trainer.CommitRegister(kRegisterPC, 0xC105); }},
        {"internal RAM", [this] { Trainer.SetInternalRAMText(3, "77"), Trainer.SetInternalRAMText(3, "77"); }},
        {"memory", [this] { Trainer.SetMemoryText(0, 1, "AB"), Trainer.SetMemoryText(0, 1, "AB"); }},
        {"PC to a line", [this] { Trainer.MovePCToLine(4); }},
        {"poke", [this] { Trainer.Poke(0xC200, {1, 2, 3}); }},
    };
    Trainer.SetMemoryAddress(0xC000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = std::make_unique<TSC61860>(*Machine);
        const std::uint64_t depth = Trainer.HistoryDepth();
        c.edit();
        EXPECT_EQ(Trainer.HistoryDepth(), depth + 1);
        ASSERT_TRUE(Trainer.StepBack());
        EXPECT_EQ(std::memcmp(before->Mem.data(), Machine->Mem.data(), Machine->Mem.size()), 0);
        EXPECT_EQ(before->IRAM, Machine->IRAM);
        EXPECT_EQ(before->PC, Machine->PC);
        // While a run goes on, the edit is refused.
        Line(Sheet.LineCount(), "JR-", "00");
        ASSERT_TRUE(Trainer.BeginRun(TRunKind::RunTo, 0xFFFF));
        const std::uint64_t running = Trainer.HistoryDepth();
        c.edit();
        EXPECT_EQ(Trainer.HistoryDepth(), running);
        Trainer.StopRun();
        Sheet.DeleteLine(Sheet.LineCount() - 1);
        Trainer.Store();
    }
}

TEST_F(DebuggerTest, StepBackAfterAFailedSettingsWriteKeepsTheROMImageAndWindows)
{
    const fs::path dir = fs::temp_directory_path() / ("kelvane_failed_write_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteFileWhole(dir / "rom.bin", std::string("\x5A\xA5", 2));
    Trainer.SettingsFile = dir / "k.env";
    WriteFileWhole(Trainer.SettingsFile, "[ROM]\r\nFileName=" + (dir / "rom.bin").string() + "\r\n[RAM]\r\nRamStart=0xB000\r\n");
    // Any write past a few bytes fails (as on a full disk); reading goes on.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(Trainer.Initialize(), fs::filesystem_error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(Machine->Mem[0], 0x5A);
    EXPECT_EQ(Machine->RamStart, 0xB000);
    Trainer.Execute();
    // As far back as Step back goes, the image and the windows stay.
    ASSERT_TRUE(Trainer.StepBack());
    while (Trainer.StepBack()) {
    }
    EXPECT_EQ(Machine->Mem[0], 0x5A);
    EXPECT_EQ(Machine->Mem[1], 0xA5);
    EXPECT_EQ(Machine->RamStart, 0xB000);
    fs::remove_all(dir);
}

TEST_F(DebuggerTest, OneBreakpointListForLinesAndAddresses)
{
    StoreCallingRoutine();
    Trainer.ToggleBreakpoint(4);
    // An enabled address of a line becomes the line's; others stay by address, said to have no line.
    Trainer.SetBreakpoints({Trainer.Breakpoints()[0], Trainer.BreakpointEntryFor(0xC109), {0xC105, false, 2, false},
                            Trainer.BreakpointEntryFor(0xD000)});
    const std::vector<TBreakpointEntry> expected{
        {0xC108, true, 4, true}, {0xC109, true, 5, true}, {0xC105, false, 2, false}, {0xD000, true, std::nullopt, false}};
    EXPECT_EQ(Trainer.Breakpoints(), expected);
    EXPECT_EQ(Trainer.BreakpointText(expected[0]), "C108  line 5: INCA");
    EXPECT_EQ(Trainer.BreakpointText(expected[3]), "D000  no line at this address");
    EXPECT_FALSE(Trainer.HasBreakpoint(2));

    // An address breakpoint shows on the line at its address, and F9 there takes it away.
    Trainer.SetAddressBreakpoints({{0xC105, true}});
    EXPECT_TRUE(Trainer.HasBreakpoint(2));
    Trainer.ToggleBreakpoint(2);
    EXPECT_FALSE(Trainer.HasBreakpoint(2));
    EXPECT_TRUE(Trainer.AddressBreakpoints().empty());

    // Breakpoints belong to the worksheet: a new one starts without any.
    Trainer.SetAddressBreakpoints({{0xD000, true}});
    Trainer.New();
    EXPECT_TRUE(Trainer.Breakpoints().empty());
    EXPECT_FALSE(Trainer.BreakpointAddresses().Has(0xD000));
}
