// The command-line examples of the README and docs/cli.md run as written: each "$ kelvane-cli ..."
// (or "$ ./dev cli ...") line of a shell block runs in-process in a folder holding the example files
// the documents show ("$ cat NAME" blocks, or a block after "where `NAME` is", and the project's
// docs/ folder), and prints the lines that follow it: exactly, but that a line "..." stands for any
// lines and, where the command's comment says the lines are cut, each shown line is the start of its line.
#include "uCliCommands.h"

#include "uFileIO.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TExample {
    std::vector<std::string> Args;
    std::string Expected;
    int Line;
    bool Cut = false;  // each line shown is the start of the line printed
};

std::vector<std::string> Lines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Whether the printed lines from a on match the shown lines from e on.
bool Matches(const std::vector<std::string>& printed, std::size_t a, const std::vector<std::string>& shown, std::size_t e,
             bool cut)
{
    if (e == shown.size()) return a == printed.size();
    if (shown[e] == "...") {
        for (std::size_t k = a; k <= printed.size(); ++k)
            if (Matches(printed, k, shown, e + 1, cut)) return true;
        return false;
    }
    if (a == printed.size()) return false;
    const bool same = cut ? printed[a].rfind(shown[e], 0) == 0 : printed[a] == shown[e];
    return same && Matches(printed, a + 1, shown, e + 1, cut);
}

struct TDocument {
    std::map<std::string, std::string> Files;
    std::vector<TExample> Examples;
};

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Reads the fenced blocks of a Markdown text.
TDocument ReadDocument(const std::string& text)
{
    TDocument doc;
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::string lastProse;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("```", 0) != 0) {
            if (!lines[i].empty()) lastProse = lines[i];
            continue;
        }
        std::vector<std::string> block;
        const std::size_t first = i + 1;
        for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) block.push_back(lines[i]);
        // "where `double.asm` is" names the file the next block holds.
        const std::size_t where = lastProse.find("where `");
        if (where != std::string::npos && lastProse.find("` is", where) != std::string::npos) {
            const std::size_t start = where + 7;
            std::string content;
            for (const std::string& l : block) content += l + "\n";
            doc.Files[lastProse.substr(start, lastProse.find('`', start) - start)] = content;
            lastProse.clear();
            continue;
        }
        for (std::size_t k = 0; k < block.size(); ++k) {
            if (block[k].rfind("$ ", 0) != 0) continue;
            std::string command = block[k].substr(2);
            bool cut = false;
            if (const std::size_t hash = command.find(" #"); hash != std::string::npos) {
                cut = command.find("cut", hash) != std::string::npos;
                command.resize(hash);
            }
            std::string output;
            std::size_t next = k + 1;
            for (; next < block.size() && block[next].rfind("$ ", 0) != 0; ++next) output += block[next] + "\n";
            std::vector<std::string> words = Words(command);
            if (words.size() == 2 && words[0] == "cat") doc.Files[words[1]] = output;
            else if (!words.empty() && words[0] == "kelvane-cli")
                doc.Examples.push_back({{words.begin() + 1, words.end()}, output, static_cast<int>(first + k + 1), cut});
            else if (words.size() > 1 && words[0] == "./dev" && words[1] == "cli")
                doc.Examples.push_back({{words.begin() + 2, words.end()}, output, static_cast<int>(first + k + 1), cut});
            k = next - 1;
        }
    }
    return doc;
}

class CliDocs : public ::testing::TestWithParam<const char*> {};

TEST_P(CliDocs, ExamplesPrintWhatTheDocumentShows)
{
    const fs::path document = fs::path(KELVANE_SOURCE_DIR) / GetParam();
    const TDocument doc = ReadDocument(ReadFileBounded(document, 1 << 20));
    ASSERT_FALSE(doc.Examples.empty()) << document;
    const fs::path dir = fs::temp_directory_path() / ("kelvane-docs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The examples name the project's own files by their paths in it.
    fs::create_directory_symlink(fs::path(KELVANE_SOURCE_DIR) / "docs", dir / "docs");
    // Only plain names: the docs/ link leads into the project, which the test never writes.
    for (const auto& [name, content] : doc.Files)
        if (name.find('/') == std::string::npos) WriteFileWhole(dir / name, content);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    for (const TExample& example : doc.Examples) {
        SCOPED_TRACE(std::string(GetParam()) + ":" + std::to_string(example.Line));
        std::ostringstream out, err;
        const TParsedArgs parsed = ParseCommandLine(example.Args, out, err);
        if (parsed.Command) RunCommand(*parsed.Command, out, err);
        const std::string printed = out.str() + err.str();
        EXPECT_TRUE(Matches(Lines(printed), 0, Lines(example.Expected), 0, example.Cut))
            << "printed:\n" << printed << "shown:\n" << example.Expected;
    }
    fs::current_path(before);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Documents, CliDocs, ::testing::Values("README.md", "docs/cli.md"));

}  // namespace
