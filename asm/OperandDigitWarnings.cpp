/*
 * Finds the instruction each source line names, by hexadecimal opcode or by mnemonic, and cuts its
 * operand at blanks into at most as many pieces as the instruction takes bytes. Each piece with a
 * value above FF gives a warning; lines that name no instruction with operand bytes are passed
 * over.
 */
#include "OperandDigitWarnings.h"

#include "HexText.h"
#include "uLabels.h"
#include "uSC61860Const.h"

std::vector<TSourceError> OperandDigitWarnings(const TSourceText& text)
{
    std::vector<TSourceError> warnings;
    for (std::size_t i = 0; i < text.Lines.size(); ++i) {
        const TSourceLine& l = text.Lines[i];
        const std::string op = TrimText(UpperAscii(l.OpCode));
        int index = -1;
        const std::int32_t typed = HexToIntDef(op, -1);
        if (typed >= 0 && typed < kOpcodeCount && OpcodeTable[typed].Mnemonic != kUndefinedMnemonic) index = typed;
        else if (const std::optional<TInstructionName> name = FindInstructionName(op); name && name->Form == TOpForm::Table)
            index = name->Index;
        if (index < 0 || OpcodeTable[index].OperandBytes <= 0) continue;
        const std::string operand = TrimText(UpperAscii(l.Operand));
        // CASE2 has no fixed number of bytes, so the operand's length serves as an upper bound on
        // its pieces.
        const std::size_t count = index == kOpCASE2 ? operand.size() : static_cast<std::size_t>(OpcodeTable[index].OperandBytes);
        // The compact form of exactly two digits per byte is split into pairs and cuts nothing.
        if (operand.size() == 2 * count) continue;
        std::size_t pos = 0;
        for (std::size_t k = 0; k < count && pos <= operand.size(); ++k) {
            std::size_t end = operand.find(' ', pos);
            if (end == std::string::npos) end = operand.size();
            const std::string piece = operand.substr(pos, end - pos);
            pos = end + 1;
            const std::int32_t v = HexToIntDef(piece, -1);
            // The value counts, not the digits: 0012 passes, 200 does not. Line numbers start at 1
            // and move down by one when Org is set.
            if (v != -1 && static_cast<std::uint32_t>(v) > 0xFF)
                warnings.push_back({static_cast<int>(i) + 1 + (text.Org ? 1 : 0),
                                    "operand '" + piece + "' keeps its last two digits"});
        }
    }
    return warnings;
}
