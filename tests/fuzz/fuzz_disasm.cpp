// The disassembler on any bytes at any address: every line names a table row, its operand is as long
// as that row says, and the lines' bytes put together are the input; opened as a worksheet at the
// same address, the lines assemble to the input.
#include "FuzzCheck.h"
#include "uDisassembler.h"
#include "HexText.h"
#include "uSC61860Const.h"
#include "uWorksheetSource.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// Two upper-case hexadecimal digits per byte, single blanks between.
std::vector<std::uint8_t> OperandBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    if (text.empty()) return bytes;
    FUZZ_CHECK((text.size() + 1) % 3 == 0);
    for (std::size_t i = 0; i < text.size(); i += 3) {
        FUZZ_CHECK(i + 2 == text.size() || text[i + 2] == ' ');
        const std::string digits = text.substr(i, 2);
        FUZZ_CHECK(UpperAscii(digits) == digits);
        const std::int32_t v = HexToIntDef(digits, -1);
        FUZZ_CHECK(v >= 0 && v <= 0xFF);
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const auto address = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    const std::vector<TSourceLine> lines = Disassemble(bytes, address);
    std::vector<std::uint8_t> joined;
    int caseCount = 2;
    for (const TSourceLine& line : lines) {
        FUZZ_CHECK(line.Label.empty());
        const int row = FindOpcode(line.OpCode);
        FUZZ_CHECK(row >= 0);
        const std::vector<std::uint8_t> operand = OperandBytes(line.Operand);
        const int expected = row == kOpCASE2 ? 3 * caseCount + 2 : OpcodeTable[row].OperandBytes;
        FUZZ_CHECK(static_cast<int>(operand.size()) == expected);
        if (row == kOpCASE1) caseCount = operand[0];
        if (row < kOpDB) joined.push_back(static_cast<std::uint8_t>(row));
        joined.insert(joined.end(), operand.begin(), operand.end());
    }
    FUZZ_CHECK(joined.size() == bytes.size());
    FUZZ_CHECK(std::equal(joined.begin(), joined.end(), bytes.begin()));

    TWorksheet sheet;
    LoadSource(sheet, {address, lines});
    FUZZ_CHECK(sheet.ProgramBytes() == joined);
    FUZZ_CHECK(!sheet.FirstInvalidLine());
    return 0;
}
