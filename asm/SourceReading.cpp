/*
 * Turns one source file into worksheet lines with their warnings, or into a single error message,
 * along one of two routes. Kelvane text is loaded by ReadSourceFile and then checked by
 * OperandDigitWarnings; the dialects go through their own readers, which also supply the listing.
 * SyntaxForOpening gives the syntax that ReadSourceIn expects as its argument.
 */
#include "SourceReading.h"

#include "OperandDigitWarnings.h"
#include "PasmReader.h"
#include "YasmReader.h"
#include "uFileIO.h"

std::variant<TReadSource, std::string> ReadSourceIn(const std::filesystem::path& file, TSourceSyntax syntax)
{
    const std::u8string name8 = file.u8string();
    const std::string name(name8.begin(), name8.end());
    TReadSource read;
    if (syntax == TSourceSyntax::Kelvane) {
        std::variant<TSourceText, std::string> text = ReadSourceFile(file);
        if (auto* error = std::get_if<std::string>(&text)) return std::move(*error);
        read.Text = std::move(std::get<TSourceText>(text));
        for (const TSourceError& w : OperandDigitWarnings(read.Text))
            read.Warnings.push_back(FormatDialectMessage({name, w.Line, w.Message}, true));
        return read;
    }
    TDialectProgram program = syntax == TSourceSyntax::Pasm ? ReadPasmSource(name, DiskTextReader())
                                                            : ReadYasmSource(name, DiskTextReader());
    // An error replaces the whole result, so warnings gathered before it are dropped with the
    // program.
    if (program.Error) return FormatDialectMessage(*program.Error, false);
    read.Text = std::move(program.Source);
    read.Listing = std::move(program.Listing);
    for (const TDialectMessage& w : program.Warnings) read.Warnings.push_back(FormatDialectMessage(w, true));
    return read;
}

TSourceSyntax SyntaxForOpening(const std::filesystem::path& file, TSourceSyntax chosen)
{
    // A dialect the user chose wins at once, without a look into the file.
    if (chosen != TSourceSyntax::Kelvane) return chosen;
    try {
        if (HasPasmHeader(ReadFileBounded(file, 256))) return TSourceSyntax::Pasm;
    } catch (const std::exception&) {
        // The file is read again to open it, which names the problem.
    }
    return chosen;
}
