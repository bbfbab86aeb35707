// The decimal (BCD) instructions ADN, SBN, ADW, SBW: the least significant pair is at P (and Q).
#include "StepCase.h"

#include <gtest/gtest.h>

using namespace simtest;
using S = TSC61860&;

namespace {

// Places pairs so that the last one listed sits at `top` (the least significant pair).
void Pairs(S s, std::uint8_t top, std::vector<std::uint8_t> pairs) {
    for (std::size_t k = 0; k < pairs.size(); ++k) s.IRAM[top - pairs.size() + 1 + k] = pairs[k];
}

}  // namespace

TEST(Decimal, AddAccumulator) {
    RunCases({
        {"ADN carries into the next pair", 0xC100, {0x0C},
         [](S s) { s.P = 0x21; s.IRAM[I] = 1; Pairs(s, 0x21, {0x09, 0x99}); s.IRAM[A] = 0x01; s.C = 1; s.Z = 1; },
         [](S s) { Pairs(s, 0x21, {0x10, 0x00}); s.C = 0; s.Z = 0; }},
        {"ADN carry out of the last pair", 0xC100, {0x0C},
         [](S s) { s.P = 0x21; Pairs(s, 0x21, {0x99}); s.IRAM[A] = 0x01; },
         [](S s) { Pairs(s, 0x21, {0x00}); s.C = 1; s.Z = 1; }},
        {"ADN 1234 + 99", 0xC100, {0x0C},
         [](S s) { s.P = 0x21; s.IRAM[I] = 1; Pairs(s, 0x21, {0x12, 0x34}); s.IRAM[A] = 0x99; },
         [](S s) { Pairs(s, 0x21, {0x13, 0x33}); s.C = 0; s.Z = 0; }},
        {"ADN takes non-decimal digits at face value", 0xC100, {0x0C},
         [](S s) { s.P = 0x21; Pairs(s, 0x21, {0xFF}); },
         [](S s) { Pairs(s, 0x21, {0x65}); s.C = 1; s.Z = 0; }},
        {"ADN reduces the sum modulo 256", 0xC100, {0x0C},
         [](S s) { s.P = 0x21; Pairs(s, 0x21, {0xFF}); s.IRAM[A] = 0xFF; },
         [](S s) { Pairs(s, 0x21, {0x74}); s.C = 0; s.Z = 0; }},
    });
}

TEST(Decimal, SubtractAccumulator) {
    RunCases({
        {"SBN borrow runs through zero pairs", 0xC100, {0x0D},
         [](S s) { s.P = 0x22; s.IRAM[I] = 2; Pairs(s, 0x22, {0x01, 0x00, 0x00}); s.IRAM[A] = 0x01; s.Z = 1; },
         [](S s) { Pairs(s, 0x22, {0x00, 0x99, 0x99}); s.C = 0; s.Z = 0; }},
        {"SBN borrow out", 0xC100, {0x0D},
         [](S s) { s.P = 0x22; Pairs(s, 0x22, {0x05}); s.IRAM[A] = 0x10; },
         [](S s) { Pairs(s, 0x22, {0x95}); s.C = 1; s.Z = 0; }},
        {"SBN to zero", 0xC100, {0x0D},
         [](S s) { s.P = 0x22; s.IRAM[I] = 1; Pairs(s, 0x22, {0x00, 0x42}); s.IRAM[A] = 0x42; s.C = 1; },
         [](S s) { Pairs(s, 0x22, {0x00, 0x00}); s.C = 0; s.Z = 1; }},
    });
}

TEST(Decimal, AddAndSubtractNumbers) {
    RunCases({
        {"ADW 5000 + 5000 overflows to zero", 0xC100, {0x0E},
         [](S s) { s.P = 0x21; s.Q = 0x31; s.IRAM[I] = 1; Pairs(s, 0x21, {0x50, 0x00}); Pairs(s, 0x31, {0x50, 0x00}); },
         [](S s) { Pairs(s, 0x21, {0x00, 0x00}); s.C = 1; s.Z = 1; }},
        {"ADW 0199 + 0001", 0xC100, {0x0E},
         [](S s) { s.P = 0x21; s.Q = 0x31; s.IRAM[I] = 1; Pairs(s, 0x21, {0x01, 0x99}); Pairs(s, 0x31, {0x00, 0x01}); s.C = 1; },
         [](S s) { Pairs(s, 0x21, {0x02, 0x00}); s.C = 0; s.Z = 0; }},
        {"ADW with P = Q doubles", 0xC100, {0x0E}, [](S s) { s.P = 0x21; s.Q = 0x21; Pairs(s, 0x21, {0x45}); },
         [](S s) { Pairs(s, 0x21, {0x90}); s.C = 0; s.Z = 0; }},
        {"SBW 0000 - 0001 borrows out", 0xC100, {0x0F},
         [](S s) { s.P = 0x21; s.Q = 0x31; s.IRAM[I] = 1; Pairs(s, 0x31, {0x00, 0x01}); s.Z = 1; },
         [](S s) { Pairs(s, 0x21, {0x99, 0x99}); s.C = 1; s.Z = 0; }},
        {"SBW 1000 - 0001", 0xC100, {0x0F},
         [](S s) { s.P = 0x21; s.Q = 0x31; s.IRAM[I] = 1; Pairs(s, 0x21, {0x10, 0x00}); Pairs(s, 0x31, {0x00, 0x01}); },
         [](S s) { Pairs(s, 0x21, {0x09, 0x99}); s.C = 0; s.Z = 0; }},
        {"SBW encodes a difference above 99 without reducing it", 0xC100, {0x0F},
         [](S s) { s.P = 0x21; s.Q = 0x31; Pairs(s, 0x21, {0xFF}); },
         [](S s) { Pairs(s, 0x21, {0x05}); s.C = 0; s.Z = 0; }},
    });
}
