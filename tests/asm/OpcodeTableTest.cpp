/*
 * Checks the opcode table row by row and against its two lookups: FindOpcode must lead from a
 * mnemonic back to its index, and ListedMnemonics must give the listed rows in index order.
 * Indexes up to FF are opcode bytes, and those from 100 on are the .DB directives.
 */
#include "uSC61860Const.h"

#include <gtest/gtest.h>

#include <set>

TEST(OpcodeTable, UndefinedOpcodesAreMarkedUnlistedAndTakeNoOperands)
{
    const std::set<int> undefined{0x16, 0x17, 0x2E, 0x33, 0x36, 0x3C, 0x3D, 0x3E, 0x3F, 0x5C, 0x5E, 0x68, 0x6A,
                                  0x6C, 0x6D, 0x6E, 0x72, 0x73, 0x76, 0x77, 0x7B, 0xCD, 0xCF, 0xD9, 0xDC, 0xDE};
    // A value entered twice in the set above would vanish silently; the count exposes it.
    ASSERT_EQ(undefined.size(), 26u);
    std::set<std::string_view> seen;
    for (int i = 0; i < kOpcodeCount; ++i) {
        SCOPED_TRACE(i);
        const TOpcodeInfo& info = OpcodeTable[i];
        if (undefined.count(i)) {
            EXPECT_EQ(info.Mnemonic, "@@@@");
            EXPECT_EQ(info.OperandBytes, 0);
            EXPECT_EQ(info.Listed, 0);
            continue;
        }
        EXPECT_EQ(info.Listed, 1);
        // With a mnemonic used twice, a lookup by name could reach only one of its rows.
        EXPECT_TRUE(seen.insert(info.Mnemonic).second) << "duplicate " << info.Mnemonic;
        for (char c : info.Mnemonic) EXPECT_FALSE(c >= 'a' && c <= 'z') << info.Mnemonic;
    }
}

TEST(OpcodeTable, RowsByIndex)
{
    struct Case { int index; std::string_view mnemonic; int bytes; };
    // LP and CAL have one row for each parameter, so LP+3F is 80 + 3F = BF. CASE2 is listed with
    // the 8 bytes of a two-case table.
    const Case cases[] = {
        {0x00, "LII", 1},    {0x10, "LIDP", 2},  {0x2F, "LOOP", 1},  {0x37, "RTN", 0},   {0x4E, "WAIT", 1},
        {0x69, "CASE2", 8},  {0x78, "CALL", 2},  {0x7A, "CASE1", 3}, {0x7F, "JPC", 2},   {0x80, "LP+00", 0},
        {0xBF, "LP+3F", 0},  {0xC0, "INCJ", 0},  {0xD7, "CPID", 1},  {0xDF, "OUTC", 0},  {0xE0, "CAL+00", 1},
        {0xFF, "CAL+1F", 1}, {0x100, ".DB", 1},  {0x101, ".DB2", 2}, {0x102, ".DB4", 4}, {0x103, ".DB8", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        EXPECT_EQ(OpcodeTable[c.index].Mnemonic, c.mnemonic);
        EXPECT_EQ(OpcodeTable[c.index].OperandBytes, c.bytes);
        EXPECT_EQ(FindOpcode(c.mnemonic), c.index);
    }
}

TEST(OpcodeTable, LookupIsExactAndCaseSensitive)
{
    // Callers have to trim and upper-case the text first. The marker @@@@ fills the undefined rows
    // but finds none of them.
    for (std::string_view text : {"LP+40", "CAL+20", "rtn", " RTN", "RTN ", "", "@@@@", "DB", ".db"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FindOpcode(text), -1);
    }
}

TEST(OpcodeTable, DropDownListHoldsTheListedMnemonicsInIndexOrder)
{
    const std::vector<std::string> list = ListedMnemonics();
    // 256 opcodes and 4 directives, less the 26 undefined rows.
    ASSERT_EQ(list.size(), 234u);
    EXPECT_EQ(list.front(), "LII");
    EXPECT_EQ(list.back(), ".DB8");
    int previous = -1;
    for (const std::string& m : list) {
        const int index = FindOpcode(m);
        EXPECT_GT(index, previous) << m;
        previous = index;
    }
}
