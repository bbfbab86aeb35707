#include "CellText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// Lengths around the seven bytes a cell holds in place, a text with NUL bytes and UTF-8.
const std::vector<std::string> kTexts = {
    "", "A", "C100", "1234567", "12345678", "12 34 56 78 9A", std::string(300, 'x'),
    "a\0b"s, std::string(7, '\0'), "\u23F5", "label \u00E4\u00F6\u00FC and more", std::string(1 << 16, 'z'),
};

TEST(CellText, HoldsEveryTextAsGiven)
{
    static_assert(sizeof(TCellText) == sizeof(void*));
    for (const std::string& text : kTexts) {
        const TCellText cell(text);
        EXPECT_EQ(cell.view(), text);
        EXPECT_EQ(cell.size(), text.size());
        EXPECT_EQ(cell.empty(), text.empty());
        EXPECT_EQ(cell.str(), text);
    }
    EXPECT_TRUE(TCellText().empty());
    EXPECT_EQ(TCellText().view(), "");
}

TEST(CellText, CopiesMovesAndReassignsBetweenEveryPairOfTexts)
{
    for (const std::string& a : kTexts) {
        for (const std::string& b : kTexts) {
            TCellText cell(a);
            cell = b;
            EXPECT_EQ(cell.view(), b);

            TCellText copy(cell);
            TCellText other(a);
            other = copy;
            EXPECT_EQ(other.view(), b);
            EXPECT_EQ(copy.view(), b);

            TCellText moved(std::move(copy));
            EXPECT_EQ(moved.view(), b);
            EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from cell is empty
            TCellText target(a);
            target = std::move(moved);
            EXPECT_EQ(target.view(), b);
        }
    }
}

TEST(CellText, TakesAPartOfItsOwnText)
{
    for (const std::string& text : kTexts) {
        if (text.size() < 2) continue;
        TCellText cell(text);
        cell = cell.view().substr(1);
        EXPECT_EQ(cell.view(), text.substr(1));
        cell = cell;  // NOLINT: self-assignment keeps the text
        EXPECT_EQ(cell.view(), text.substr(1));
        cell.clear();
        EXPECT_TRUE(cell.empty());
    }
}

TEST(CellText, ComparesAndJoinsAsItsText)
{
    const TCellText lii("LII"), ldp("LDP"), table("CASE1 02 00 00");
    EXPECT_TRUE(lii == "LII");
    EXPECT_TRUE(lii == std::string("LII"));
    EXPECT_FALSE(lii == ldp);
    EXPECT_LT(ldp, lii);
    EXPECT_EQ("[" + table + "]", "[CASE1 02 00 00]");
    EXPECT_EQ(table.find("02"), 6u);
    EXPECT_TRUE(table.starts_with("CASE1"));
    std::string text = "x";
    text += lii;
    EXPECT_EQ(text, "xLII");
}

}  // namespace
