/*
 * Checks the text a grid hands to the clipboard and the arithmetic that places cell text and
 * shares out column widths. GridClipboardText walks the whole grid, fixed rows and columns
 * included, and is compared with exact strings or with counts of separators. PlaceTextBox and
 * StretchedWidths take plain numbers and need no grid, so their cases are tables of input and
 * result.
 */
#include "CellLayout.h"
#include "uClipboardText.h"

#include <gtest/gtest.h>

TEST(ClipboardText, QuotesEveryCellAndEndsEveryLine)
{
    struct Case {
        const char* Name;
        int Cols, Rows;
        std::vector<std::string> Cells;  // row by row
        std::string Want;
    };
    // A quote inside a cell is doubled and the cell is then wrapped in quotes, so A"B becomes
    // "A""B". The last line ends with CR LF as well.
    const Case cases[] = {
        {"one empty cell", 1, 1, {""}, "\"\"\r\n"},
        {"a lone quote doubles", 1, 1, {"\""}, "\"\"\"\"\r\n"},
        {"header and a quoted value", 2, 2, {"No", "Data", "00", "A\"B"},
         "\"No\"\t\"Data\"\r\n\"00\"\t\"A\"\"B\"\r\n"},
        {"tabs and line breaks stay inside their quotes", 2, 1, {"a\tb", "c\r\nd"}, "\"a\tb\"\t\"c\r\nd\"\r\n"},
        {"UTF-8 text passes through", 1, 1, {"\xC2\xB5s"}, "\"\xC2\xB5s\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridData grid(c.Cols, c.Rows, 0, 0);
        // Turns the running index into column and row: with two columns, index 3 is column 1 of
        // row 1.
        for (int i = 0; i < c.Cols * c.Rows; ++i) grid.SetCell(i % c.Cols, i / c.Cols, c.Cells[i]);
        EXPECT_EQ(GridClipboardText(grid), c.Want);
    }
}

TEST(ClipboardText, WorksheetCopiesMarkerAddressAndEveryColumn)
{
    TGridData grid(7, 3, 2, 1);
    const char* header[] = {"", "Address", "M code", "Label", "OP code", "Operand", "Description"};
    for (int col = 0; col < 7; ++col) grid.SetCell(col, 0, header[col]);
    const char* line1[] = {">", "C100", "02 5A", "start", "LIA", "5A", "say \"hi\""};
    for (int col = 0; col < 7; ++col) grid.SetCell(col, 1, line1[col]);
    // The untouched third row still gives seven quoted empty texts with six tabs between them.
    EXPECT_EQ(GridClipboardText(grid),
              "\"\"\t\"Address\"\t\"M code\"\t\"Label\"\t\"OP code\"\t\"Operand\"\t\"Description\"\r\n"
              "\">\"\t\"C100\"\t\"02 5A\"\t\"start\"\t\"LIA\"\t\"5A\"\t\"say \"\"hi\"\"\"\r\n"
              "\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\r\n");
}

TEST(ClipboardText, MemoryAndInternalRamGridsGiveOneLinePerRow)
{
    TGridData memory(10, 17, 1, 1);
    memory.SetCell(0, 0, "ADDR");
    memory.SetCell(9, 1, ":24");
    const std::string text = GridClipboardText(memory);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
    // Ten columns have nine tabs between them and none after the last. Counting works because no
    // cell here contains a tab or a line break.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 17 * 9);
    EXPECT_EQ(text.substr(0, 7), "\"ADDR\"\t");
    EXPECT_NE(text.find("\t\":24\"\r\n"), std::string::npos);

    TGridData ram(2, 97, 1, 1);
    ram.SetCell(0, 96, "5F");
    ram.SetCell(1, 96, "00");
    const std::string ramText = GridClipboardText(ram);
    EXPECT_EQ(std::count(ramText.begin(), ramText.end(), '\n'), 97);
    EXPECT_TRUE(ramText.ends_with("\"\"\t\"\"\r\n\"5F\"\t\"00\"\r\n"));
}

// Cell 100 x 24 at (10, 20); a text box 30 x 14 as laid out from the corner.
TEST(CellLayout, PlacesTheTextBoxByAlignmentAndMargin)
{
    struct Case {
        const char* Name;
        TTextBox LaidOut;
        TCellAlignments Alignment;
        TTextBox Want;
    };
    const TTextBox cell{10, 20, 100, 24};
    // With margin 2, left gives 10 + 2 = 12, right gives 80 - 2 = 78 and bottom gives 20 + 24 - 14
    // - 2 = 28. Vertical centring gives 20 + (24 - 14) / 2 = 25. For the 31 x 15 box the halves
    // 34.5 and 4.5 are cut to 34 and 4, hence 44 and 24. A box too wide for the cell keeps its x
    // but is still centred vertically if its height fits.
    const Case cases[] = {
        {"left, vertically centred (17)", {10, 20, 30, 14}, 17, {12, 25, 30, 14}},
        {"centred (18)", {45, 20, 30, 14}, 18, {45, 25, 30, 14}},
        {"centring rounds toward zero", {0, 0, 31, 15}, 18, {44, 24, 31, 15}},
        {"right, top", {80, 20, 30, 14}, (1 << caRightJustify) | (1 << caTop), {78, 22, 30, 14}},
        {"left, bottom", {10, 20, 30, 14}, (1 << caLeftJustify) | (1 << caBottom), {12, 28, 30, 14}},
        {"wider than the cell keeps the font's placement", {-5, 20, 130, 14}, 18, {-5, 25, 130, 14}},
        {"right-aligned and too wide is not moved", {-20, 20, 130, 30}, (1 << caRightJustify) | (1 << caVCenter),
         {-20, 20, 130, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PlaceTextBox(cell, c.LaidOut, c.Alignment, 2), c.Want);
    }
}

TEST(CellLayout, StretchedWidthsShareTheRoomLeftByWeight)
{
    struct Case { const char* name; std::vector<int> minimum, weights; int room; std::vector<int> want; };
    // In "by weight" the minimum widths add up to 70, so 60 of the 130 are left; weights 20 and 40
    // turn them into 20 and 40 more. With 32 for three columns of 10, the 2 left over go to the
    // first two. A column without a weight counts as weight 0, so the 10 spare go to column 1
    // alone.
    const Case cases[] = {
        {"no room left keeps the minimum", {14, 64, 140}, {0, 1, 1}, 200, {14, 64, 140}},
        {"less room than the minimum never shrinks", {14, 64, 140}, {0, 1, 1}, 100, {14, 64, 140}},
        {"by weight, fixed column kept", {10, 20, 40}, {0, 20, 40}, 130, {10, 40, 80}},
        {"remainder goes one each from the left", {10, 10, 10}, {1, 1, 1}, 32, {11, 11, 10}},
        {"no weights", {10, 10}, {0, 0}, 500, {10, 10}},
        {"fewer weights than columns", {10, 10, 10}, {0, 1}, 40, {10, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StretchedWidths(c.minimum, c.weights, c.room), c.want);
    }
}
