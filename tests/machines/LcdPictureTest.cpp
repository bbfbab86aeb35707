// The LCD of every model: which byte and bit light which dot and symbol, and what port C switches.
#include "LcdPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace {

using TDots = std::set<std::pair<int, int>>;  // (column, row)

// One picture check: Bytes go over a cleared display RAM, the picture is drawn with PortC, and the
// lit dots and the symbols line must both match exactly. Entries are applied in order, so a later
// one for the same offset replaces an earlier one.
struct TLcdCase {
    const char* Name;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> Bytes;  // display-RAM offset, value
    std::uint8_t PortC;
    TDots Lit;              // the dots expected lit; all of them with AllDots
    std::string Symbols;    // the symbols line
    // The default lets the tables leave this field out. Only CasesFor sets it, and then Lit is not
    // looked at.
    bool AllDots = false;
};

TDots Diagonal(std::initializer_list<std::pair<int, int>> dots) { return TDots(dots); }

// Seven rows of the word "HI" from column first on, "#" lit: H = 7F 08 08 08 7F, I = 00 41 7F 41 00.
TDots WordHI(int first, int secondFirst)
{
    static const char* const rows[7] = {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
    static const char* const rowsI[7] = {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};
    TDots dots;
    for (int row = 0; row < 7; ++row)
        for (int k = 0; k < 5; ++k) {
            if (rows[row][k] == '#') dots.insert({first + k, row});
            if (rowsI[row][k] == '#') dots.insert({secondFirst + k, row});
        }
    return dots;
}

// Pairs offsets with values by position. The values must be at least as many as the offsets,
// because the iterator advances without an end check; surplus values are ignored.
std::vector<std::pair<std::uint16_t, std::uint8_t>> Bytes(std::initializer_list<std::uint16_t> offsets, std::initializer_list<std::uint8_t> values)
{
    std::vector<std::pair<std::uint16_t, std::uint8_t>> bytes;
    auto v = values.begin();
    for (const std::uint16_t offset : offsets) bytes.emplace_back(offset, *v++);
    return bytes;
}

// Cases for the one-line 5x7 displays whose two halves meet at the given offsets.
std::vector<TLcdCase> Pc1250Cases()
{
    // The first half runs forward and the second backward: offsets 00 to 3B are columns 0 to 59,
    // then 7B down to 40 are columns 60 to 119. In the second half column = 60 + (0x7B - offset),
    // so 0x7A gives 61 and 0x40 gives 119.
    return {
        {"first byte, bit 0", {{0x00, 0x01}}, 0, {{0, 0}}, "symbols: -"},
        {"bit 6 is the bottom row", {{0x00, 0x40}}, 0, {{0, 6}}, "symbols: -"},
        {"bit 7 never shows", {{0x00, 0x80}}, 0, {}, "symbols: -"},
        {"last byte of the first half", {{0x3B, 0x01}}, 0, {{59, 0}}, "symbols: -"},
        {"first byte of the second half", {{0x7B, 0x40}}, 0, {{60, 6}}, "symbols: -"},
        {"last byte of the second half", {{0x40, 0x01}}, 0, {{119, 0}}, "symbols: -"},
        {"diagonal across the halves", Bytes({0x3A, 0x3B, 0x7B, 0x7A}, {0x01, 0x02, 0x04, 0x08}), 0,
         Diagonal({{58, 0}, {59, 1}, {60, 2}, {61, 3}}), "symbols: -"},
        {"a word five bytes a character", Bytes({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},
                                               {0x7F, 0x08, 0x08, 0x08, 0x7F, 0x00, 0x41, 0x7F, 0x41, 0x00}),
         0, WordHI(0, 5), "symbols: -"},
        {"symbols", {{0x3C, 0x0D}, {0x3D, 0x06}, {0x3E, 0x07}}, 0, {}, "symbols: DEF G DE SHIFT RAD PRO RUN RSV"},
        {"port C does not matter", {{0x00, 0x01}, {0x3E, 0x02}}, 0x00, {{0, 0}}, "symbols: RUN"},
    };
}

// The same fold with 40 columns a half: offsets 00 to 27 are columns 0 to 39, and 67 down to 40
// are columns 40 to 79. Dots need bit 0 of port C: the last case passes 0xFE, every bit but that
// one, and expects dark dots while BUSY still shows.
std::vector<TLcdCase> Pc1401Cases()
{
    return {
        {"first byte, bit 0", {{0x00, 0x01}}, 1, {{0, 0}}, "symbols: -"},
        {"bit 6, bit 7 never shows", {{0x00, 0xC0}}, 1, {{0, 6}}, "symbols: -"},
        {"last byte of the first half", {{0x27, 0x40}}, 1, {{39, 6}}, "symbols: -"},
        {"first byte of the second half", {{0x67, 0x01}}, 1, {{40, 0}}, "symbols: -"},
        {"last byte of the second half", {{0x40, 0x40}}, 1, {{79, 6}}, "symbols: -"},
        {"diagonal across the halves", Bytes({0x26, 0x27, 0x67, 0x66}, {0x01, 0x02, 0x04, 0x08}), 1,
         Diagonal({{38, 0}, {39, 1}, {40, 2}, {41, 3}}), "symbols: -"},
        {"a word across the halves", Bytes({0x23, 0x24, 0x25, 0x26, 0x27, 0x67, 0x66, 0x65, 0x64, 0x63},
                                          {0x7F, 0x08, 0x08, 0x08, 0x7F, 0x00, 0x41, 0x7F, 0x41, 0x00}),
         1, WordHI(35, 40), "symbols: -"},
        {"symbols", {{0x3C, 0x08}, {0x3D, 0x7F}, {0x7C, 0x7F}}, 1, {},
         "symbols: STAT BUSY DEF SHIFT HYP PRO RUN CAL E M () RAD G DE PRINT"},
        {"display off: dots dark, symbols shown", {{0x00, 0x7F}, {0x3D, 0x01}}, 0xFE, {}, "symbols: BUSY"},
    };
}

// The columns come in six groups: 0-29 at 00 to 1D, 30-44 at 2D to 3B, 45-59 at 1E to 2C, then
// backward 60-74 at 6C to 5E, 75-89 at 7B to 6D and 90-119 at 5D to 40. The second and third
// groups are swapped in memory, so column 29 at 1D is followed by column 30 at 2D.
std::vector<TLcdCase> Pc1403Cases()
{
    // Port C gates symbols here as well as dots. With 0x00 BUSY shows although its bit, bit 0 of
    // 3D, is clear in 0x7E; with 0x08 it stays dark although the bit is set; with 0x01 it follows
    // the bit, so 0x02 shows DEF alone.
    return {
        {"first byte, bit 0", {{0x00, 0x01}}, 1, {{0, 0}}, "symbols: -"},
        {"bit 6, bit 7 never shows", {{0x00, 0xC0}}, 1, {{0, 6}}, "symbols: -"},
        {"ends and starts of the six groups",
         Bytes({0x1D, 0x2D, 0x3B, 0x1E, 0x2C, 0x6C, 0x5E, 0x7B, 0x6D, 0x5D, 0x40},
               {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}),
         1, {{29, 0}, {30, 0}, {44, 0}, {45, 0}, {59, 0}, {60, 0}, {74, 0}, {75, 0}, {89, 0}, {90, 0}, {119, 0}},
         "symbols: -"},
        {"diagonal across the middle join", Bytes({0x2B, 0x2C, 0x6C, 0x6B}, {0x01, 0x02, 0x04, 0x08}), 1,
         Diagonal({{58, 0}, {59, 1}, {60, 2}, {61, 3}}), "symbols: -"},
        {"a word across groups", Bytes({0x1B, 0x1C, 0x1D, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33},
                                      {0x7F, 0x08, 0x08, 0x08, 0x7F, 0x00, 0x41, 0x7F, 0x41, 0x00}),
         1, WordHI(27, 32), "symbols: -"},
        {"symbols, unnamed ones as offset.bit", {{0x3C, 0x7F}, {0x3D, 0x7F}, {0x7C, 0x7F}}, 1, {},
         "symbols: KANA SHOO SML STAT MATRIX 3C.5 3C.6 BUSY DEF SHIFT HYP PRO RUN CAL E M () RAD G DE PRINT"},
        {"display off: all dark but BUSY", {{0x00, 0x7F}, {0x3C, 0x7F}, {0x3D, 0x7E}}, 0x00, {}, "symbols: BUSY"},
        {"computer off: BUSY dark too", {{0x3D, 0x01}}, 0x08, {}, "symbols: -"},
        {"display on: BUSY as its bit says", {{0x3D, 0x02}}, 0x01, {}, "symbols: DEF"},
    };
}

// Four bands of eight rows, built from blocks of 30 columns that lie 0x200 apart. Within a block
// the bands start at 000, 040, 01E and 05E, so the second band is not the next one in memory.
// Offset 0x87B is 0x800 + 0x5E + 0x1D: block 4, last band, last column, which is column 149, and
// bit 7 puts it in row 31.
std::vector<TLcdCase> Pc1350Cases()
{
    // All eight bits of 0x83C are set in the symbols case but only six names are expected, so two
    // of its bits must show nothing.
    return {
        {"first byte, bit 0", {{0x000, 0x01}}, 0, {{0, 0}}, "symbols: -"},
        {"bit 7 shows: eight rows a band", {{0x000, 0xC0}}, 0, {{0, 6}, {0, 7}}, "symbols: -"},
        {"last byte of the first block", {{0x01D, 0x01}}, 0, {{29, 0}}, "symbols: -"},
        {"first and last byte of the last block", {{0x800, 0x01}, {0x81D, 0x80}}, 0, {{120, 0}, {149, 7}}, "symbols: -"},
        {"first bytes of the other bands", {{0x040, 0x01}, {0x01E, 0x01}, {0x05E, 0x01}}, 0, {{0, 8}, {0, 16}, {0, 24}},
         "symbols: -"},
        {"last byte of the last band", {{0x87B, 0x80}}, 0, {{149, 31}}, "symbols: -"},
        {"diagonal across block and band joins", Bytes({0x01C, 0x01D, 0x240, 0x241}, {0x40, 0x80, 0x01, 0x02}), 0,
         Diagonal({{28, 6}, {29, 7}, {30, 8}, {31, 9}}), "symbols: -"},
        {"a word five bytes a character", Bytes({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},
                                               {0x7F, 0x08, 0x08, 0x08, 0x7F, 0x00, 0x41, 0x7F, 0x41, 0x00}),
         0, WordHI(0, 5), "symbols: -"},
        {"symbols", {{0x83C, 0xFF}}, 0, {}, "symbols: SHIFT DEF RUN PRO JAPAN SML"},
    };
}

// Picks the table by name prefix and adds a case built from the model's own layout. PC-1403 has to
// be tested before PC-140, which it also starts with; the last branch takes every name that
// matches no prefix.
std::vector<TLcdCase> CasesFor(const TMachineModel& model)
{
    std::vector<TLcdCase> cases;
    // Models without a gate get port C 0x00 in the added case, which shows that their dots need no
    // port bit. Gated ones get bit 0.
    const bool gated = model.Lcd.Gate != TLcdGate::None;
    if (model.Name.starts_with("PC-135")) cases = Pc1350Cases();
    else if (model.Name.starts_with("PC-1403")) cases = Pc1403Cases();
    else if (model.Name.starts_with("PC-140")) cases = Pc1401Cases();
    else cases = Pc1250Cases();
    // All dots on: every byte of the display FF, and every symbol lit.
    TLcdCase all{"all dots on", {}, static_cast<std::uint8_t>(gated ? 0x01 : 0x00), {}, "symbols:", true};
    // 0xFF also sets bit 7, which seven-row displays do not show; the check counts dots of the
    // picture, so that bit does no harm.
    for (const std::uint16_t offset : model.Lcd.ColumnOffsets) all.Bytes.emplace_back(offset, 0xFF);
    for (const TLcdSymbol& symbol : model.Lcd.Symbols) {
        // Symbols sharing a byte add the same offset again with the same value, so the repeats
        // change nothing.
        all.Bytes.emplace_back(symbol.Offset, 0xFF);
        // Names are joined in table order, so the formatted line must list the symbols in that
        // order too.
        all.Symbols += ' ' + symbol.Name;
    }
    cases.push_back(all);
    return cases;
}

TDots LitDots(const TLcdPicture& picture)
{
    TDots dots;
    for (int row = 0; row < picture.Rows; ++row)
        for (int column = 0; column < picture.Columns; ++column)
            if (picture.Dot(column, row)) dots.insert({column, row});
    return dots;
}

// FormatLcdText ends in a newline. Once that is removed, the last remaining newline is the one
// before the symbols line, so "...\nsymbols: -\n" yields "symbols: -".
std::string SymbolsLine(const TLcdPicture& picture)
{
    std::string text = FormatLcdText(picture);
    text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

}  // namespace

TEST(LcdPicture, EveryModelsTableOfCases)
{
    // One 64 KiB image on the heap serves all cases, so each case must reset it completely.
    auto memory = std::make_unique<std::array<std::uint8_t, 65536>>();
    for (const TMachineModel& model : MachineModels()) {
        for (const TLcdCase& c : CasesFor(model)) {
            SCOPED_TRACE(model.Name + ": " + c.Name);
            // Bytes just outside the display RAM stay 0xFF: the picture must not read them.
            memory->fill(0xFF);
            // The counter is wider than 16 bits because End is inclusive: a 16-bit one would wrap
            // and never finish if End were 0xFFFF.
            for (std::uint32_t a = model.DisplayRam.Start; a <= model.DisplayRam.End; ++a) (*memory)[a] = 0;
            for (const auto& [offset, value] : c.Bytes) (*memory)[model.DisplayRam.Start + offset] = value;
            const TLcdPicture picture = DrawLcd(model, *memory, c.PortC);
            // The all-dots check below compares with Dots.size(), which means something only if
            // the picture holds one entry per grid position.
            ASSERT_EQ(picture.Columns * picture.Rows, static_cast<int>(picture.Dots.size()));
            // LitDots returns distinct positions inside the grid, so an equal count already proves
            // that none is dark.
            if (c.AllDots)
                EXPECT_EQ(LitDots(picture).size(), picture.Dots.size());
            else
                EXPECT_EQ(LitDots(picture), c.Lit);
            EXPECT_EQ(SymbolsLine(picture), c.Symbols);
        }
    }
}

TEST(LcdPicture, GeometryOfEachModel)
{
    struct TGeometry {
        const char* Model;
        int Columns, Rows, CellWidth;
        std::uint16_t DisplayStart;
    };
    const TGeometry table[] = {
        {"PC-1245", 120, 7, 5, 0xF800}, {"PC-1250", 120, 7, 5, 0xF800}, {"PC-1251", 120, 7, 5, 0xF800},
        {"PC-1255", 120, 7, 5, 0xF800}, {"PC-1260", 120, 7, 5, 0x2000}, {"PC-1261", 120, 7, 5, 0x2000},
        {"PC-1262", 120, 7, 5, 0x2000}, {"PC-1350", 150, 32, 0, 0x7000}, {"PC-1401", 80, 7, 5, 0x6000},
        {"PC-1402", 80, 7, 5, 0x6000},  {"PC-1403", 120, 7, 5, 0x3000}, {"PC-1403H", 120, 7, 5, 0x3000},
    };
    // Together with the lookups by name, this makes a newly added model fail until it gets a row
    // here.
    ASSERT_EQ(MachineModels().size(), std::size(table));
    // make_unique zero-fills the array, so no fill is needed before drawing.
    auto memory = std::make_unique<std::array<std::uint8_t, 65536>>();
    for (const TGeometry& g : table) {
        SCOPED_TRACE(g.Model);
        const TMachineModel* model = FindMachineModel(g.Model);
        ASSERT_NE(model, nullptr);
        const TLcdPicture picture = DrawLcd(*model, *memory, 1);
        EXPECT_EQ(picture.Columns, g.Columns);
        EXPECT_EQ(picture.Rows, g.Rows);
        EXPECT_EQ(picture.CellWidth, g.CellWidth);
        EXPECT_EQ(model->DisplayRam.Start, g.DisplayStart);
    }
}

// Every dot names the byte and bit that light it alone, and that byte lies in the writable window.
TEST(LcdPicture, EachDotsSourceLightsExactlyThatDot)
{
    auto memory = std::make_unique<std::array<std::uint8_t, 65536>>();
    for (const TMachineModel& model : MachineModels()) {
        SCOPED_TRACE(model.Name);
        // Fresh for each model, since different models may use the same addresses.
        std::set<std::pair<std::uint16_t, int>> seen;
        for (int row = 0; row < model.Lcd.Rows(); ++row)
            for (int column = 0; column < model.Lcd.Columns; ++column) {
                const auto source = LcdDotSource(model, column, row);
                // Must stop the test on failure, because the lines below dereference the result.
                ASSERT_TRUE(source);
                ASSERT_GE(source->Address, model.DisplayRam.Start);
                ASSERT_LE(source->Address, model.DisplayRam.End);
                // insert reports false for a pair already present, which would mean two dots share
                // one bit.
                ASSERT_TRUE(seen.insert({source->Address, source->Bit}).second) << column << "," << row;
                memory->fill(0);
                (*memory)[source->Address] = static_cast<std::uint8_t>(1u << source->Bit);
                // Port C bit 0 is set so that gated models show their dots.
                const TLcdPicture picture = DrawLcd(model, *memory, 1);
                ASSERT_EQ(LitDots(picture), (TDots{{column, row}})) << column << "," << row;
            }
        // The first positions past the left, right and bottom edges must give no source.
        EXPECT_FALSE(LcdDotSource(model, -1, 0));
        EXPECT_FALSE(LcdDotSource(model, model.Lcd.Columns, 0));
        EXPECT_FALSE(LcdDotSource(model, 0, model.Lcd.Rows()));
    }
}

TEST(LcdPicture, TextHasOneLinePerRowAndNoGaps)
{
    const TMachineModel& model = *FindMachineModel("PC-1401");
    auto memory = std::make_unique<std::array<std::uint8_t, 65536>>();
    (*memory)[0x6000] = 0x41;  // rows 0 and 6 of column 0
    (*memory)[0x6040] = 0x01;  // row 0 of the last column
    const std::string text = FormatLcdText(DrawLcd(model, *memory, 1));
    // 78 is the 80 columns less the two end ones, which are written separately.
    const std::string dark(78, '.');
    std::string expected = "#" + dark + "#\n";
    for (int row = 1; row < 6; ++row) expected += std::string(80, '.') + "\n";
    // Byte 0x41 also lights row 6 of column 0, while the last column has only row 0 lit.
    expected += "#" + dark + ".\nsymbols: -\n";
    EXPECT_EQ(text, expected);
}

TEST(MachineModels, NamesInAnyCaseWithOrWithoutHyphen)
{
    // The seventh name has the letter O in place of the zero. A bare prefix, a trailing space and
    // an unlisted number must find nothing either.
    const std::pair<const char*, const char*> table[] = {
        {"PC-1403", "PC-1403"}, {"pc1403", "PC-1403"}, {"Pc-1403h", "PC-1403H"}, {"PC1403H", "PC-1403H"},
        {"pc-1245", "PC-1245"}, {"PC-1262", "PC-1262"}, {"PC-14O3", nullptr},    {"", nullptr},
        {"PC-", nullptr},       {"PC-1403 ", nullptr},  {"PC-1500", nullptr},
    };
    for (const auto& [typed, expected] : table) {
        SCOPED_TRACE(typed);
        const TMachineModel* model = FindMachineModel(typed);
        // A missing model and a null expectation both become "none", so one string comparison
        // covers hits and misses.
        EXPECT_EQ(model ? model->Name : std::string("none"), expected ? expected : "none");
    }
    EXPECT_EQ(DefaultMachineModel().Name, "PC-1245");
}

// The PC-1245 keeps the trainer's windows; every model's symbols lie inside its display RAM.
TEST(MachineModels, WindowsHoldTheirDisplay)
{
    const TMachineModel& pc1245 = DefaultMachineModel();
    EXPECT_EQ(pc1245.Ram, (TMemoryRange{0xC000, 0xC7FF}));
    EXPECT_EQ(pc1245.DisplayRam, (TMemoryRange{0xF800, 0xF8BF}));
    for (const TMachineModel& model : MachineModels()) {
        SCOPED_TRACE(model.Name);
        EXPECT_LE(model.Ram.Start, model.Ram.End);
        // End is inclusive, hence the + 1: F800 to F8BF is 192 bytes, and the highest valid symbol
        // offset is 191.
        const int size = model.DisplayRam.End - model.DisplayRam.Start + 1;
        for (const TLcdSymbol& symbol : model.Lcd.Symbols) EXPECT_LT(symbol.Offset, size);
        // One offset per column and band, so 150 columns in 4 bands need 600 entries.
        EXPECT_EQ(model.Lcd.ColumnOffsets.size(), static_cast<std::size_t>(model.Lcd.Columns * model.Lcd.Bands));
    }
}
