// The simulated SC61860: its one machine state and the operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// The whole machine. Most registers (I, J, A, B, X, Y, K, L, M, N, IA, IB, FO, OC) are cells of IRAM.
struct TSC61860 {
    std::array<std::uint8_t, 65536> Mem;  // the address space: ROM image, RAM and display RAM alike
    std::uint8_t P;
    std::uint8_t Q;
    std::uint8_t R;          // stack pointer: IRAM address of the most recently pushed byte
    std::uint8_t C;          // carry, 0 or 1
    std::uint8_t Z;          // zero, 0 or 1
    std::uint8_t PortA;
    std::uint8_t PortB;
    std::uint8_t PortC;
    std::uint8_t PortF;
    std::uint8_t CaseCount;  // table entries announced by CASE1 for CASE2
    std::uint16_t RamStart;
    std::uint16_t RamEnd;
    std::uint16_t VramStart;
    std::uint16_t VramEnd;
    std::uint16_t PC;
    std::uint16_t DP;
    std::array<std::uint8_t, 96> IRAM;
};

// Register cells of the internal RAM.
namespace IramCell {
inline constexpr std::uint8_t I = 0x00, J = 0x01, A = 0x02, B = 0x03, XL = 0x04, XH = 0x05, YL = 0x06,
                              YH = 0x07, K = 0x08, L = 0x09, M = 0x0A, N = 0x0B, IA = 0x5C, IB = 0x5D,
                              FO = 0x5E, OC = 0x5F;
}

// The program's one machine state.
extern TSC61860* const Machine;

void Reset(TSC61860& s);
std::uint8_t FetchByte(const TSC61860& s);
std::uint8_t ReadByte(const TSC61860& s, std::uint16_t address);
// Stores only inside the RAM or display-RAM window; elsewhere the write is dropped.
void WriteByte(TSC61860& s, std::uint16_t address, std::uint8_t value);
// Both throw std::filesystem::filesystem_error carrying the system's message when the file cannot be
// opened, read, created or written.
void LoadMemoryImage(TSC61860& s, const std::filesystem::path& FileName, std::uint16_t start, std::uint16_t end);
void SaveMemoryImage(const TSC61860& s, const std::filesystem::path& FileName, std::uint16_t start, std::uint16_t end);
// Two rule sets run the same opcodes. The trainer's rules are the default; the chip's rules do what
// the real SC61860 does where the trainer simplifies.
enum class TRuleSet : std::uint8_t { Trainer, Chip };

// "trainer" or "chip" in any letter case; anything else gives no rule set.
std::optional<TRuleSet> ParseRuleSet(std::string_view text);
std::string_view RuleSetName(TRuleSet rules);

// Executes one instruction; a non-zero start first moves PC there.
void Step(TSC61860& s, std::uint16_t start);                  // the trainer's rules
void StepChip(TSC61860& s, std::uint16_t start);              // the chip's rules
void Step(TSC61860& s, std::uint16_t start, TRuleSet rules);
// For loops that chose their rule set once: the rule set's dispatch without a test per instruction.
template <TRuleSet R>
inline void Step(TSC61860& s, std::uint16_t start)
{
    if constexpr (R == TRuleSet::Chip) StepChip(s, start);
    else Step(s, start);
}
