#include "MachineModel.h"

#include <cctype>
#include <cstdio>

namespace {

// A run of character columns in display RAM: count bytes from first, upwards or downwards.
struct TColumnRun {
    std::uint16_t First;
    int Count;
    int Direction;  // +1 or -1
};

std::vector<std::uint16_t> Columns(std::initializer_list<TColumnRun> runs)
{
    std::vector<std::uint16_t> offsets;
    for (const TColumnRun& run : runs)
        for (int k = 0; k < run.Count; ++k) offsets.push_back(static_cast<std::uint16_t>(run.First + run.Direction * k));
    return offsets;
}

TLcdSymbol Symbol(std::uint16_t offset, std::uint8_t bit, std::string name = {})
{
    if (name.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "%02X.%u", static_cast<unsigned>(offset), static_cast<unsigned>(bit));
        name = text;
    }
    return {offset, bit, std::move(name)};
}

// One line of 24 characters: twelve from offset 00 upwards, twelve from 7B downwards.
TLcdLayout Pc1250Lcd()
{
    TLcdLayout lcd;
    lcd.Columns = 120;
    lcd.ColumnOffsets = Columns({{0x00, 60, +1}, {0x7B, 60, -1}});
    lcd.Symbols = {Symbol(0x3C, 0, "DEF"),   Symbol(0x3C, 2, "G"),   Symbol(0x3C, 3, "DE"),
                   Symbol(0x3D, 1, "SHIFT"), Symbol(0x3D, 2, "RAD"), Symbol(0x3E, 0, "PRO"),
                   Symbol(0x3E, 1, "RUN"),   Symbol(0x3E, 2, "RSV")};
    return lcd;
}

// Sixteen characters: eight from offset 00 upwards, eight from 67 downwards.
TLcdLayout Pc1401Lcd()
{
    TLcdLayout lcd;
    lcd.Columns = 80;
    lcd.ColumnOffsets = Columns({{0x00, 40, +1}, {0x67, 40, -1}});
    lcd.Symbols = {Symbol(0x3C, 3, "STAT"), Symbol(0x3D, 0, "BUSY"), Symbol(0x3D, 1, "DEF"),
                   Symbol(0x3D, 2, "SHIFT"), Symbol(0x3D, 3, "HYP"), Symbol(0x3D, 4, "PRO"),
                   Symbol(0x3D, 5, "RUN"),  Symbol(0x3D, 6, "CAL"),  Symbol(0x7C, 0, "E"),
                   Symbol(0x7C, 1, "M"),    Symbol(0x7C, 2, "()"),   Symbol(0x7C, 3, "RAD"),
                   Symbol(0x7C, 4, "G"),    Symbol(0x7C, 5, "DE"),   Symbol(0x7C, 6, "PRINT")};
    lcd.Gate = TLcdGate::Dots;
    return lcd;
}

// Twenty-four characters whose bytes lie in six groups: 00-1D, 2D-3B, 1E-2C upwards, then 6C-5E,
// 7B-6D, 5D-40 downwards.
TLcdLayout Pc1403Lcd()
{
    TLcdLayout lcd;
    lcd.Columns = 120;
    lcd.ColumnOffsets = Columns({{0x00, 30, +1}, {0x2D, 15, +1}, {0x1E, 15, +1},
                                 {0x6C, 15, -1}, {0x7B, 15, -1}, {0x5D, 30, -1}});
    lcd.Symbols = {Symbol(0x3C, 0, "KANA"), Symbol(0x3C, 1, "SHOO"), Symbol(0x3C, 2, "SML"),
                   Symbol(0x3C, 3, "STAT"), Symbol(0x3C, 4, "MATRIX"), Symbol(0x3C, 5),
                   Symbol(0x3C, 6),         Symbol(0x3D, 0, "BUSY"), Symbol(0x3D, 1, "DEF"),
                   Symbol(0x3D, 2, "SHIFT"), Symbol(0x3D, 3, "HYP"), Symbol(0x3D, 4, "PRO"),
                   Symbol(0x3D, 5, "RUN"),  Symbol(0x3D, 6, "CAL"),  Symbol(0x7C, 0, "E"),
                   Symbol(0x7C, 1, "M"),    Symbol(0x7C, 2, "()"),   Symbol(0x7C, 3, "RAD"),
                   Symbol(0x7C, 4, "G"),    Symbol(0x7C, 5, "DE"),   Symbol(0x7C, 6, "PRINT")};
    lcd.Gate = TLcdGate::DotsAndSymbols;
    return lcd;
}

// 150 by 32 dots without gaps: four bands of eight rows, each band five blocks of 30 columns that lie
// 200 apart; the bands start at offsets 000, 040, 01E and 05E.
TLcdLayout Pc1350Lcd()
{
    TLcdLayout lcd;
    lcd.Columns = 150;
    lcd.BandRows = 8;
    lcd.Bands = 4;
    lcd.CellWidth = 0;
    for (const std::uint16_t band : {0x000, 0x040, 0x01E, 0x05E})
        for (int block = 0; block < 5; ++block)
            for (int k = 0; k < 30; ++k) lcd.ColumnOffsets.push_back(static_cast<std::uint16_t>(band + 0x200 * block + k));
    lcd.Symbols = {Symbol(0x83C, 0, "SHIFT"), Symbol(0x83C, 1, "DEF"),   Symbol(0x83C, 4, "RUN"),
                   Symbol(0x83C, 5, "PRO"),   Symbol(0x83C, 6, "JAPAN"), Symbol(0x83C, 7, "SML")};
    return lcd;
}

std::vector<TMachineModel> MakeModels()
{
    const std::vector<TMemoryRange> rom1250{{0x0000, 0x1FFF}, {0x4000, 0x7FFF}};
    const std::vector<TMemoryRange> rom8000{{0x0000, 0x1FFF}, {0x8000, 0xFFFF}};
    const std::vector<TMemoryRange> rom1403{{0x0000, 0x1FFF}, {0x4000, 0x7FFF}};
    std::vector<TMachineModel> models;
    const auto add = [&](const char* name, TMemoryRange ram, TMemoryRange display, const std::vector<TMemoryRange>& rom,
                         std::uint32_t cycles, TLcdLayout lcd) {
        models.push_back({name, ram, display, rom, cycles, std::move(lcd)});
    };
    // The PC-1245 keeps the trainer's own windows: 192 display-RAM bytes hold all that the LCD shows.
    add("PC-1245", {0xC000, 0xC7FF}, {0xF800, 0xF8BF}, rom1250, 192000, Pc1250Lcd());
    add("PC-1250", {0xC000, 0xC7FF}, {0xF800, 0xF8FF}, rom1250, 192000, Pc1250Lcd());
    add("PC-1251", {0xB800, 0xC7FF}, {0xF800, 0xF8FF}, rom1250, 192000, Pc1250Lcd());
    add("PC-1255", {0xA000, 0xC7FF}, {0xF800, 0xF8FF}, rom1250, 192000, Pc1250Lcd());
    add("PC-1260", {0x5800, 0x67FF}, {0x2000, 0x20FF}, rom8000, 192000, Pc1250Lcd());
    add("PC-1261", {0x4000, 0x67FF}, {0x2000, 0x20FF}, rom8000, 192000, Pc1250Lcd());
    add("PC-1262", {0x4000, 0x67FF}, {0x2000, 0x20FF}, rom8000, 192000, Pc1250Lcd());
    add("PC-1350", {0x6000, 0x6FFF}, {0x7000, 0x7EFF}, rom8000, 192000, Pc1350Lcd());
    add("PC-1401", {0x3800, 0x47FF}, {0x6000, 0x67FF}, rom8000, 192000, Pc1401Lcd());
    add("PC-1402", {0x2000, 0x47FF}, {0x6000, 0x67FF}, rom8000, 192000, Pc1401Lcd());
    add("PC-1403", {0xE000, 0xFFFF}, {0x3000, 0x30BF}, rom1403, 256000, Pc1403Lcd());
    add("PC-1403H", {0x8000, 0xFFFF}, {0x3000, 0x30BF}, rom1403, 256000, Pc1403Lcd());
    return models;
}

std::string NameKey(std::string_view name)
{
    std::string key;
    for (const char c : name)
        if (c != '-') key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return key;
}

}  // namespace

const std::vector<TMachineModel>& MachineModels()
{
    static const std::vector<TMachineModel> models = MakeModels();
    return models;
}

const TMachineModel& DefaultMachineModel() { return MachineModels().front(); }

const TMachineModel* FindMachineModel(std::string_view name)
{
    const std::string key = NameKey(name);
    for (const TMachineModel& model : MachineModels())
        if (NameKey(model.Name) == key) return &model;
    return nullptr;
}
