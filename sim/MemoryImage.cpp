// Raw memory images: the file's bytes are memory bytes in ascending address order, no header.
#include <algorithm>
#include <string>

#include "uFileIO.h"
#include "uSC61860.h"

namespace fs = std::filesystem;

namespace {
std::size_t RangeLength(std::uint16_t start, std::uint16_t end)
{
    return end < start ? 0 : static_cast<std::size_t>(end - start) + 1;
}
}  // namespace

void LoadMemoryImage(TSC61860& s, const fs::path& FileName, std::uint16_t start, std::uint16_t end)
{
    // Memory changes only once the whole read has succeeded.
    const std::string bytes = ReadFileBounded(FileName, RangeLength(start, end));
    std::copy(bytes.begin(), bytes.end(), s.Mem.begin() + start);
}

void SaveMemoryImage(const TSC61860& s, const fs::path& FileName, std::uint16_t start, std::uint16_t end)
{
    const auto* first = reinterpret_cast<const char*>(s.Mem.data() + start);
    WriteFileWhole(FileName, std::string_view(first, RangeLength(start, end)), "cannot save memory image");
}
