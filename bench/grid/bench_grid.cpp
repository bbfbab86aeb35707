// Costs that must not grow with the worksheet's length: painting a screenful and reporting a
// change, next to the row operations that do walk the rows below the cursor.
#include "AltCmbGrid.h"
#include "uCGM.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

TAltComboGrid* MakeWorksheet(int lines)
{
    auto* grid = new TAltComboGrid(7, lines + 1, 2, 1);
    for (int row = 1; row <= lines; ++row) {
        grid->Data().SetCell(1, row, "C100");
        grid->Data().SetCell(2, row, "78 12 34");
        grid->Data().SetCell(4, row, "CALL");
        grid->Data().SetCell(5, row, "12 34");
    }
    grid->resize(640, 480);
    grid->show();
    grid->Data().SetCurrent(3, lines / 2);
    return grid;
}

void BM_PaintScreenful(benchmark::State& state)
{
    TAltComboGrid* grid = MakeWorksheet(static_cast<int>(state.range(0)));
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid->viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    delete grid;
}
BENCHMARK(BM_PaintScreenful)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One cell far below the screen changes: the report must cost the same for any sheet length.
void BM_ReportOffscreenChange(benchmark::State& state)
{
    TAltComboGrid* grid = MakeWorksheet(static_cast<int>(state.range(0)));
    const int row = grid->Data().RowCount() - 1;
    int n = 0;
    for (auto _ : state) grid->Data().SetCell(6, row, (n++ & 1) ? "a" : "b");
    QApplication::processEvents();
    delete grid;
}
BENCHMARK(BM_ReportOffscreenChange)->Arg(100)->Arg(10000);

// Insert and delete at the top of the sheet move every row below, texts and objects.
void BM_InsertDeleteTopRow(benchmark::State& state)
{
    TAltComboGrid* grid = MakeWorksheet(static_cast<int>(state.range(0)));
    grid->Data().SetCurrent(3, 1);
    for (auto _ : state) {
        TAltComboGridMethod::InsertCurrentRow(grid->Data());
        TAltComboGridMethod::DeleteCurrentRow(grid->Data());
    }
    QApplication::processEvents();
    delete grid;
}
BENCHMARK(BM_InsertDeleteTopRow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
