// Worksheet source files: any bytes either read or give an error on one of their lines; what reads is
// written and read back to the same value and the same text, and opened as a worksheet, saved and
// opened again shows the same cells. Texts built from the input go through the writer unchanged.
#include "FuzzCheck.h"
#include "uSourceFile.h"
#include "uWorksheetSource.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckRoundTrip(const TSourceText& source)
{
    const std::string written = WriteSource(source);
    FUZZ_CHECK(written.find('\r') == std::string::npos);
    FUZZ_CHECK(std::count(written.begin(), written.end(), '\n') ==
               static_cast<std::ptrdiff_t>(source.Lines.size() + (source.Org ? 1 : 0)));
    const TSourceResult again = ParseSource(written);
    const auto* read = std::get_if<TSourceText>(&again);
    FUZZ_CHECK(read != nullptr);
    TSourceText expected = source;
    for (TSourceLine& l : expected.Lines) l.Label = FileLabel(l.Label);
    FUZZ_CHECK(*read == expected);
    FUZZ_CHECK(WriteSource(*read) == written);
}

void CheckOpenSaveOpen(const TSourceText& source)
{
    TWorksheet first;
    LoadSource(first, source);
    FUZZ_CHECK(first.LineCount() == std::max<int>(1, static_cast<int>(source.Lines.size())));
    const std::string saved = WriteSource(SaveSource(first));
    const TSourceResult reread = ParseSource(saved);
    FUZZ_CHECK(std::holds_alternative<TSourceText>(reread));
    TWorksheet second;
    LoadSource(second, std::get<TSourceText>(reread));
    FUZZ_CHECK(second.LineCount() == first.LineCount());
    for (int i = 0; i < first.LineCount(); ++i) {
        const TWorksheetLine& a = first.Lines[i];
        const TWorksheetLine& b = second.Lines[i];
        FUZZ_CHECK(FileLabel(a.Label) == b.Label && a.OpCode == b.OpCode && a.Operand == b.Operand && a.Description == b.Description);
        // Blanks typed as OP code leave "??" beside an empty OP code, which the file cannot tell apart.
        if (!a.OpCode.empty() || !a.Operand.empty()) FUZZ_CHECK(a.MCode == b.MCode && a.Address == b.Address);
    }
    FUZZ_CHECK(WriteSource(SaveSource(second)) == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TSourceResult result = ParseSource(text);
    if (const auto* source = std::get_if<TSourceText>(&result)) {
        FUZZ_CHECK(source->Lines.size() <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
        CheckRoundTrip(*source);
        if (source->Lines.size() <= 64) CheckOpenSaveOpen(*source);
    } else {
        const auto& error = std::get<TSourceError>(result);
        FUZZ_CHECK(error.Line >= 1 && error.Line <= std::count(text.begin(), text.end(), '\n') + 1);
        FUZZ_CHECK(!error.Message.empty());
    }

    FuzzedDataProvider in(data, size);
    TSourceText built;
    if (in.ConsumeBool()) built.Org = in.ConsumeIntegral<std::uint16_t>();
    while (in.remaining_bytes() > 0 && built.Lines.size() < 64)
        built.Lines.push_back({in.ConsumeRandomLengthString(12), in.ConsumeRandomLengthString(12),
                               in.ConsumeRandomLengthString(12), in.ConsumeRandomLengthString(12)});
    CheckRoundTrip(built);
    return 0;
}
