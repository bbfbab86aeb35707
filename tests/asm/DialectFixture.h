// Community sources read from texts in memory and checked through the real worksheet: the bytes the
// dialect's assembler writes must be the bytes the worksheet's Store writes from the lines read.
#pragma once

#include "DialectSource.h"
#include "HexText.h"
#include "uWorksheet.h"
#include "uWorksheetSource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Files by path; any other path cannot be read.
inline TReadTextFile MemoryFiles(std::map<std::string, std::string> files)
{
    return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

inline std::string HexOf(const std::vector<std::uint8_t>& bytes)
{
    std::string s;
    for (const std::uint8_t b : bytes) s += (s.empty() ? "" : " ") + IntToHex(b, 2);
    return s;
}

// The worksheet's bytes and start location after opening the lines, and whether every line assembled.
struct TSheetResult {
    std::string Bytes;
    std::uint16_t Locate = 0;
    bool Valid = true;
};
inline TSheetResult AssembleInSheet(const TSourceText& source)
{
    TWorksheet sheet;
    LoadSource(sheet, source);
    return {HexOf(sheet.ProgramBytes()), sheet.LocateAddress, !sheet.FirstInvalidLine().has_value()};
}

inline std::string WarningsText(const TDialectProgram& p)
{
    std::string s;
    for (const TDialectMessage& w : p.Warnings) s += FormatDialectMessage(w, true) + "\n";
    return s;
}

// The dialect's bytes, checked to be what the worksheet stores from the lines read (and, saved in the
// worksheet's own format and opened again, still).
inline void ExpectSameInSheet(const TDialectProgram& p)
{
    ASSERT_FALSE(p.Error) << FormatDialectMessage(*p.Error, false);
    const TSheetResult sheet = AssembleInSheet(p.Source);
    EXPECT_TRUE(sheet.Valid) << WriteSource(p.Source);
    EXPECT_EQ(sheet.Bytes, HexOf(p.Bytes)) << WriteSource(p.Source);
    EXPECT_EQ(sheet.Locate, p.Org);
    const TSourceResult again = ParseSource(WriteSource(p.Source));
    ASSERT_TRUE(std::holds_alternative<TSourceText>(again));
    EXPECT_EQ(AssembleInSheet(std::get<TSourceText>(again)).Bytes, sheet.Bytes);
}

// One source line (or a few) and the bytes its dialect gives; warning: a text the warnings must hold,
// empty when there must be none.
struct TDialectCase {
    const char* Name;
    std::string Source;
    std::string Bytes;
    std::string Warning;
};
