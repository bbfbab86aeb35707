// The Sharp pocket computers built around the SC61860: each model's memory map, clock and LCD. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TMemoryRange {
    std::uint16_t Start = 0;
    std::uint16_t End = 0;  // inclusive
    bool operator==(const TMemoryRange&) const = default;
};

// A status symbol: one bit of display RAM drawn as a label beside the dots.
struct TLcdSymbol {
    std::uint16_t Offset = 0;  // from the start of display RAM
    std::uint8_t Bit = 0;
    std::string Name;          // the label, or "3C.5" (offset and bit) for a segment without one
};

// How port C switches the display: what OUTC last wrote, bit 0 = display on.
enum class TLcdGate : std::uint8_t {
    None,             // the picture ignores port C
    Dots,             // the dots show only while bit 0 is set; the symbols always
    DotsAndSymbols,   // the symbols go dark too, except BUSY, which a display switched off shows lit
};

struct TLcdLayout {
    int Columns = 0;
    int BandRows = 7;   // dot rows one display-RAM byte gives (bit 0 at the top)
    int Bands = 1;      // bands of BandRows rows, one under the other
    int CellWidth = 5;  // columns of a character cell, drawn with a gap after it; 0: no gaps
    // For band b and column c, the display-RAM offset of its byte: ColumnOffsets[b * Columns + c].
    std::vector<std::uint16_t> ColumnOffsets;
    std::vector<TLcdSymbol> Symbols;  // in the order a listing names them
    TLcdGate Gate = TLcdGate::None;

    int Rows() const { return BandRows * Bands; }
    std::uint16_t OffsetAt(int column, int row) const
    {
        return ColumnOffsets[static_cast<std::size_t>(row / BandRows * Columns + column)];
    }
};

struct TMachineModel {
    std::string Name;             // "PC-1245"
    TMemoryRange Ram;             // the writable RAM window
    TMemoryRange DisplayRam;      // the writable display-RAM window; the LCD reads from its start
    std::vector<TMemoryRange> Rom;
    std::uint32_t CyclesPerSecond = 192000;  // machine cycles: the crystal divided by three
    TLcdLayout Lcd;
};

// Every model in the order the Machine menu lists them; the first is the default.
const std::vector<TMachineModel>& MachineModels();
const TMachineModel& DefaultMachineModel();
// "PC-1403", "pc1403", "1403" ...: letter case and the hyphen do not matter; nullptr when unknown.
const TMachineModel* FindMachineModel(std::string_view name);
