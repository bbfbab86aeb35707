#include "StepCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace simtest {

std::unique_ptr<TSC61860> NewMachine() {
    auto s = std::make_unique<TSC61860>();
    Reset(*s);
    return s;
}

namespace {

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

void Field(std::ostringstream& out, const char* name, unsigned actual, unsigned expected, int digits) {
    if (actual != expected)
        out << name << ": actual " << Hex(actual, digits) << ", expected " << Hex(expected, digits) << '\n';
}

}  // namespace

std::string DescribeDifferences(const TSC61860& a, const TSC61860& e) {
    std::ostringstream out;
    Field(out, "PC", a.PC, e.PC, 4);
    Field(out, "DP", a.DP, e.DP, 4);
    Field(out, "P", a.P, e.P, 2);
    Field(out, "Q", a.Q, e.Q, 2);
    Field(out, "R", a.R, e.R, 2);
    Field(out, "C", a.C, e.C, 1);
    Field(out, "Z", a.Z, e.Z, 1);
    Field(out, "PortA", a.PortA, e.PortA, 2);
    Field(out, "PortB", a.PortB, e.PortB, 2);
    Field(out, "PortC", a.PortC, e.PortC, 2);
    Field(out, "PortF", a.PortF, e.PortF, 2);
    Field(out, "CaseCount", a.CaseCount, e.CaseCount, 2);
    Field(out, "RamStart", a.RamStart, e.RamStart, 4);
    Field(out, "RamEnd", a.RamEnd, e.RamEnd, 4);
    Field(out, "VramStart", a.VramStart, e.VramStart, 4);
    Field(out, "VramEnd", a.VramEnd, e.VramEnd, 4);
    for (unsigned cell = 0; cell < a.IRAM.size(); ++cell) {
        const std::string name = "IRAM[" + Hex(cell, 2) + "]";
        Field(out, name.c_str(), a.IRAM[cell], e.IRAM[cell], 2);
    }
    int shown = 0;
    int differing = 0;
    for (unsigned address = 0; address < a.Mem.size(); ++address) {
        if (a.Mem[address] == e.Mem[address]) continue;
        if (++differing > 8) continue;
        ++shown;
        const std::string name = "Mem[" + Hex(address, 4) + "]";
        Field(out, name.c_str(), a.Mem[address], e.Mem[address], 2);
    }
    if (differing > shown) out << "... and " << differing - shown << " more memory bytes\n";
    return out.str();
}

void RunCases(const std::vector<StepCase>& cases) {
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto actual = NewMachine();
        if (c.before) c.before(*actual);
        for (std::size_t k = 0; k < c.code.size(); ++k)
            actual->Mem[static_cast<std::uint16_t>(c.at + k)] = c.code[k];
        actual->PC = c.at;

        auto expected = std::make_unique<TSC61860>(*actual);
        expected->PC = static_cast<std::uint16_t>(c.at + c.code.size());
        if (c.after) c.after(*expected);

        Step(*actual, 0);
        const std::string differences = DescribeDifferences(*actual, *expected);
        EXPECT_TRUE(differences.empty()) << c.name << "\n" << differences;
    }
}

void SetWordCells(TSC61860& s, std::uint8_t lowCell, std::uint16_t value) {
    s.IRAM[lowCell] = static_cast<std::uint8_t>(value);
    s.IRAM[lowCell + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace simtest
