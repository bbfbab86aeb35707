// Milliseconds to open a 10,000-line pasm source with includes, .EQUs and labels: read and assembled
// as pasm does, and then opened into the worksheet (every line typed and assembled, labels resolved).
#include "PasmReader.h"
#include "uWorksheetSource.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

// A main file of .EQUs and ten includes, each a block of routines that jump back and call forward.
std::map<std::string, std::string> MakePasmProgram(int lines)
{
    std::map<std::string, std::string> files;
    std::string main = "; pasm file\n.ORG 33000\n";
    for (int k = 0; k < 100; ++k) main += ".EQU var" + std::to_string(k) + " " + std::to_string(k % 64) + "\n";
    const int perFile = (lines - 102 - 10) / 10;
    for (int f = 0; f < 10; ++f) {
        const std::string name = "lib" + std::to_string(f) + ".lib";
        main += ".include " + name + "\n";
        std::string lib;
        for (int k = 0; k < perFile; ++k) {
            const std::string id = std::to_string(f) + "_" + std::to_string(k / 10);
            switch (k % 10) {
            case 0: lib += "R" + id + ":  LP var" + std::to_string(k % 100) + "\n"; break;
            case 1: lib += "  LIA 200 ; decimal\n"; break;
            case 2: lib += "  LIDP 0x1234+var3\n"; break;
            case 3: lib += "  JRNZM R" + id + "\n"; break;
            case 4: lib += "  MOV A, [P]\n"; break;
            case 5: lib += "  RJMP R" + id + "\n"; break;
            case 6: lib += "  .DB 1, 2, 'A'\n"; break;
            case 7: lib += "  CALL R" + std::to_string(f) + "_" + std::to_string(k / 10 + 1) + "\n"; break;
            case 8: lib += "  NOP\n"; break;
            default: lib += "  RTN\n"; break;
            }
        }
        // The last block's forward call lands here.
        lib += "R" + std::to_string(f) + "_" + std::to_string(perFile / 10 + (perFile % 10 > 7 ? 1 : 0)) + ": RTN\n";
        files["prog/" + name] = lib;
    }
    files["prog/main.asm"] = main;
    return files;
}

TReadTextFile Reader(const std::map<std::string, std::string>& files)
{
    return [&files](const std::string& path) -> std::optional<std::string> {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

void BM_ReadPasm(benchmark::State& state)
{
    const auto files = MakePasmProgram(static_cast<int>(state.range(0)));
    const TReadTextFile read = Reader(files);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const TDialectProgram p = ReadPasmSource("prog/main.asm", read);
        if (p.Error) state.SkipWithError(p.Error->Text.c_str());
        bytes = p.Bytes.size();
    }
    state.counters["program_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadPasm)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenPasm(benchmark::State& state)
{
    const auto files = MakePasmProgram(static_cast<int>(state.range(0)));
    const TReadTextFile read = Reader(files);
    TWorksheet sheet;
    for (auto _ : state) {
        const TDialectProgram p = ReadPasmSource("prog/main.asm", read);
        if (p.Error) state.SkipWithError(p.Error->Text.c_str());
        LoadSource(sheet, p.Source);
    }
    benchmark::DoNotOptimize(sheet.Lines.back().Address);
}
BENCHMARK(BM_OpenPasm)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
