#include "LcdPicture.h"

bool TLcdPicture::operator==(const TLcdPicture& other) const
{
    if (Columns != other.Columns || Rows != other.Rows || Dots != other.Dots || Symbols.size() != other.Symbols.size())
        return false;
    for (std::size_t i = 0; i < Symbols.size(); ++i)
        if (Symbols[i].Symbol != other.Symbols[i].Symbol || Symbols[i].Lit != other.Symbols[i].Lit) return false;
    return true;
}

TLcdPicture DrawLcd(const TMachineModel& model, std::span<const std::uint8_t, 65536> memory, std::uint8_t portC)
{
    const TLcdLayout& lcd = model.Lcd;
    const std::uint16_t base = model.DisplayRam.Start;
    const auto byteAt = [&](std::uint16_t offset) { return memory[static_cast<std::uint16_t>(base + offset)]; };
    const bool on = lcd.Gate == TLcdGate::None || (portC & 0x01) != 0;

    TLcdPicture picture;
    picture.Columns = lcd.Columns;
    picture.Rows = lcd.Rows();
    picture.CellWidth = lcd.CellWidth;
    picture.Dots.assign(static_cast<std::size_t>(picture.Columns * picture.Rows), 0);
    if (on) {
        for (int band = 0; band < lcd.Bands; ++band)
            for (int column = 0; column < lcd.Columns; ++column) {
                const std::uint8_t byte = byteAt(lcd.ColumnOffsets[static_cast<std::size_t>(band * lcd.Columns + column)]);
                // A 7-row display has no row for bit 7.
                for (int bit = 0; bit < lcd.BandRows; ++bit)
                    picture.Dots[static_cast<std::size_t>((band * lcd.BandRows + bit) * lcd.Columns + column)] =
                        static_cast<std::uint8_t>((byte >> bit) & 1);
            }
    }
    for (const TLcdSymbol& symbol : lcd.Symbols) {
        bool lit = ((byteAt(symbol.Offset) >> symbol.Bit) & 1) != 0;
        if (lcd.Gate == TLcdGate::DotsAndSymbols) {
            if (symbol.Name == "BUSY")
                // Bit 3 set: the computer is off and BUSY is dark; the display switched off shows it lit.
                lit = (portC & 0x08) == 0 && (on ? lit : true);
            else
                lit = lit && on;
        }
        picture.Symbols.push_back({&symbol, lit});
    }
    return picture;
}

std::optional<TLcdDotSource> LcdDotSource(const TMachineModel& model, int column, int row)
{
    const TLcdLayout& lcd = model.Lcd;
    if (column < 0 || row < 0 || column >= lcd.Columns || row >= lcd.Rows()) return std::nullopt;
    return TLcdDotSource{static_cast<std::uint16_t>(model.DisplayRam.Start + lcd.OffsetAt(column, row)),
                         static_cast<std::uint8_t>(row % lcd.BandRows)};
}

std::string FormatLcdText(const TLcdPicture& picture)
{
    std::string text;
    text.reserve(static_cast<std::size_t>((picture.Columns + 1) * picture.Rows + 64));
    for (int row = 0; row < picture.Rows; ++row) {
        for (int column = 0; column < picture.Columns; ++column) text.push_back(picture.Dot(column, row) ? '#' : '.');
        text.push_back('\n');
    }
    text += "symbols:";
    bool any = false;
    for (const auto& state : picture.Symbols)
        if (state.Lit) {
            text += ' ' + state.Symbol->Name;
            any = true;
        }
    text += any ? "\n" : " -\n";
    return text;
}
