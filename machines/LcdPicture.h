// What a model's LCD shows for a given memory and port C: its dots and its status symbols. One
// function for the window, the command-line tool and the tests. No Qt.
#pragma once

#include "MachineModel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TLcdPicture {
    int Columns = 0;
    int Rows = 0;
    int CellWidth = 5;  // a gap after every CellWidth columns; 0: none
    std::vector<std::uint8_t> Dots;  // Rows * Columns, row by row, 1 for a lit dot
    struct TSymbolState {
        const TLcdSymbol* Symbol;
        bool Lit;
    };
    std::vector<TSymbolState> Symbols;  // every symbol of the model, in its order

    bool Dot(int column, int row) const { return Dots[static_cast<std::size_t>(row * Columns + column)] != 0; }
    bool operator==(const TLcdPicture& other) const;
};

// memory: the whole 64 KB address space; portC: what OUTC last wrote.
TLcdPicture DrawLcd(const TMachineModel& model, std::span<const std::uint8_t, 65536> memory, std::uint8_t portC);

// The byte and bit behind a dot, for pointing at it; nothing outside the dots.
struct TLcdDotSource {
    std::uint16_t Address;
    std::uint8_t Bit;
};
std::optional<TLcdDotSource> LcdDotSource(const TMachineModel& model, int column, int row);

// One line per dot row, "#" lit and "." dark, without the gaps between characters; then
// "symbols: NAME NAME ..." with the lit symbols, or "symbols: -".
std::string FormatLcdText(const TLcdPicture& picture);
