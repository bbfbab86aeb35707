// The properties both dialect fuzzers check on what a reader gives.
#pragma once

#include "DialectSource.h"
#include "FuzzCheck.h"
#include "uSourceFile.h"
#include "uWorksheetSource.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>

// The input as a main file and up to two files it may include (inc1.asm, sub/inc2.asm beside it).
inline std::map<std::string, std::string> FuzzFiles(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::map<std::string, std::string> files;
    files["dir/inc1.asm"] = in.ConsumeRandomLengthString(512);
    files["dir/sub/inc2.asm"] = in.ConsumeRandomLengthString(512);
    files["dir/main.asm"] = in.ConsumeRemainingBytesAsString();
    return files;
}

inline void CheckDialectProgram(const TDialectProgram& p, std::size_t inputSize)
{
    if (p.Error) {
        FUZZ_CHECK(!p.Error->Text.empty() && !p.Error->File.empty() && p.Error->Line >= 0);
        return;
    }
    // Every listed line's bytes are the program's bytes at its address.
    for (const TDialectListingLine& l : p.Listing) {
        if (!l.Address) {
            FUZZ_CHECK(l.Bytes.empty());
            continue;
        }
        const std::size_t at = static_cast<std::uint16_t>(*l.Address - p.Org);
        FUZZ_CHECK(at + l.Bytes.size() <= p.Bytes.size());
        for (std::size_t k = 0; k < l.Bytes.size(); ++k) FUZZ_CHECK(p.Bytes[at + k] == l.Bytes[k]);
    }
    for (const TDialectMessage& w : p.Warnings) FUZZ_CHECK(!w.Text.empty() && w.Line >= 1);
    // Opened as a worksheet, and saved and opened again: the dialect's bytes at its start location.
    if (inputSize > 4096 || p.Source.Lines.size() > 300) return;
    TWorksheet sheet;
    LoadSource(sheet, p.Source);
    FUZZ_CHECK(!sheet.FirstInvalidLine());
    FUZZ_CHECK(sheet.LocateAddress == p.Org);
    FUZZ_CHECK(sheet.ProgramBytes() == p.Bytes);
    const TSourceResult again = ParseSource(WriteSource(SaveSource(sheet)));
    FUZZ_CHECK(std::holds_alternative<TSourceText>(again));
    TWorksheet second;
    LoadSource(second, std::get<TSourceText>(again));
    FUZZ_CHECK(second.ProgramBytes() == p.Bytes && second.LocateAddress == p.Org);
}

inline TReadTextFile FuzzReader(const std::map<std::string, std::string>& files)
{
    return [&files](const std::string& path) -> std::optional<std::string> {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}
