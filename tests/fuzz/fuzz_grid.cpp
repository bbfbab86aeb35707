// The grid key behaviours on the three grid layouts of the main window and on random ones: key
// presses with any modifiers through either handler, between random cell moves, texts and row
// objects. The grid must keep a data row, the current cell must stay on a data cell, the header must
// never change, and each row's object must stay with the row's texts.
#include "FuzzCheck.h"
#include "GridData.h"
#include "GridKeys.h"
#include "uCGM.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Once the grid has this many rows, keys that may add one are skipped, which bounds the cost of
// the snapshot and full check made around every key press.
constexpr int kMaxRows = 64;

// Everything a key press could alter in the grid. The defaulted comparison goes member by member,
// so "nothing changed" is a single check of a snapshot taken before against one taken after.
struct TSnapshot {
    std::vector<std::vector<std::string>> Cells;
    std::vector<std::int64_t> Objects;
    int Col, Row;
    bool operator==(const TSnapshot&) const = default;
};

TSnapshot Take(const TGridData& g)
{
    TSnapshot s{{}, {}, g.Col(), g.Row()};
    for (int r = 0; r < g.RowCount(); ++r) {
        s.Cells.emplace_back();
        for (int c = 0; c < g.ColCount(); ++c) s.Cells.back().push_back(g.Cell(c, r));
        s.Objects.push_back(g.RowObjects(r));
    }
    return s;
}

// The closing colon keeps tags from being prefixes of each other: without it, a text of row 12
// ("#12") would also pass as a text of row 1 ("#1").
std::string Tag(std::int64_t id) { return "#" + std::to_string(id) + ":"; }

// Row objects of the data rows in row order, empty rows left out.
std::vector<std::int64_t> Ids(const TGridData& g)
{
    std::vector<std::int64_t> ids;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        if (g.RowObjects(r) != 0) ids.push_back(g.RowObjects(r));
    return ids;
}

// Greedy match in one pass: {1, 3} is found in {1, 2, 3}, {3, 1} is not. As ids are handed out
// once, a key press that reorders, duplicates or invents a row object fails here, while one that
// drops a row passes.
bool IsSubsequence(const std::vector<std::int64_t>& part, const std::vector<std::int64_t>& whole)
{
    std::size_t i = 0;
    for (std::int64_t id : whole)
        if (i < part.size() && part[i] == id) ++i;
    return i == part.size();
}

bool RowEmpty(const TGridData& g, int r)
{
    if (g.RowObjects(r) != 0) return false;
    for (int c = 0; c < g.ColCount(); ++c)
        if (!g.Cell(c, r).empty()) return false;
    return true;
}

// The invariants that hold after every step, whatever it did. The sizes and header are passed in
// from the set-up, so the grid is compared with what it was given and not with itself.
void CheckGrid(const TGridData& g, int cols, int fixedCols, int fixedRows, const std::vector<std::string>& header)
{
    FUZZ_CHECK(g.ColCount() == cols && g.FixedCols() == fixedCols && g.FixedRows() == fixedRows);
    FUZZ_CHECK(g.RowCount() >= fixedRows + 1);
    FUZZ_CHECK(g.Col() >= fixedCols && g.Col() < cols);
    FUZZ_CHECK(g.Row() >= fixedRows && g.Row() < g.RowCount());
    for (int c = 0; c < cols; ++c) FUZZ_CHECK(g.Cell(c, 0) == header[c]);
    for (int r = fixedRows; r < g.RowCount(); ++r) {
        const std::int64_t id = g.RowObjects(r);
        for (int c = 0; c < cols; ++c) {
            const std::string& text = g.Cell(c, r);
            // A row without an object must have no texts, and a text must carry its own row's tag.
            // A handler that shifts texts without their objects, or the other way round, is caught
            // here.
            if (id == 0) FUZZ_CHECK(text.empty());
            else if (!text.empty()) FUZZ_CHECK(text.rfind(Tag(id), 0) == 0);
        }
    }
}

TCellKind Kind(bool input, TInplaceKind kind = ikEdit)
{
    TCellKind k;
    k.IsInput = input;
    k.CellKind = kind;
    return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    int cols = 0, fixedCols = 0;
    std::vector<TCellKind> kinds;
    bool fixHandler = false;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:  // worksheet: "M code" is shown, not typed
        cols = 7, fixedCols = 2;
        kinds = {Kind(false), Kind(false), Kind(false), Kind(true), Kind(true, ikComboBox), Kind(true), Kind(true)};
        break;
    case 1:  // internal RAM: address and "Data"
        cols = 2, fixedCols = 1, fixHandler = true;
        kinds = {Kind(false), Kind(true)};
        break;
    case 2:  // memory page: address, "+0" to "+7", "CS"
        cols = 10, fixedCols = 1, fixHandler = true;
        kinds.assign(10, Kind(true));
        kinds[0] = kinds[9] = Kind(false);
        break;
    default: {  // anything with at least one input column past the fixed ones
        cols = in.ConsumeIntegralInRange<int>(1, 9);
        // At most cols - 1 columns are fixed, so at least one is left for the cursor and the range
        // drawn from below for the forced input column is not empty.
        fixedCols = in.ConsumeIntegralInRange<int>(0, cols - 1);
        for (int c = 0; c < cols; ++c)
            kinds.push_back(Kind(in.ConsumeBool(), static_cast<TInplaceKind>(in.ConsumeIntegralInRange<int>(0, 5))));
        kinds[in.ConsumeIntegralInRange<int>(fixedCols, cols - 1)].IsInput = true;
        fixHandler = in.ConsumeBool();
    }
    }
    const int fixedRows = 1;
    // Between 2 and 18 rows, the header included, so there is a data row from the start.
    TGridData g(cols, fixedRows + 1 + in.ConsumeIntegralInRange<int>(0, 16), fixedCols, fixedRows);
    std::vector<std::string> header;
    for (int c = 0; c < cols; ++c) {
        g.SetCellKind(c, kinds[c]);
        header.push_back("H" + std::to_string(c));
        g.SetCell(c, 0, header.back());
    }

    TAltComboGridMethod cgm;
    bool reject = false;
    int checks = 0;
    // Without this the callback stays unset, and the Enter checks below test for that. The lambda
    // refers to reject and checks by reference, so a later step can change the verdict and the key
    // checks can count the calls.
    if (in.ConsumeBool())
        cgm.OnErrorCheck = [&](TGridData& sender, int col, int row, bool& errFlg) {
            FUZZ_CHECK(&sender == &g && col == g.Col() && row == g.Row() && !errFlg);
            ++checks;
            errFlg = reject;
        };

    // Ids start at 1 because a row object of 0 stands for a row without one.
    std::int64_t nextId = 1;
    for (int step = 0; step < 300 && in.remaining_bytes() > 0; ++step) {
        // Values 4 to 7 all reach the default case, so half of the range is key presses.
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            g.SetCurrent(in.ConsumeIntegralInRange<int>(fixedCols, cols - 1),
                         in.ConsumeIntegralInRange<int>(fixedRows, g.RowCount() - 1));
            break;
        case 1: {  // a row gets a new object; its texts are cleared so that they cannot disagree
            const int r = in.ConsumeIntegralInRange<int>(fixedRows, g.RowCount() - 1);
            for (int c = 0; c < cols; ++c) g.SetCell(c, r, {});
            g.SetRowObjects(r, nextId++);
            break;
        }
        case 2: {  // a cell text, tagged with its row's object
            const int r = in.ConsumeIntegralInRange<int>(fixedRows, g.RowCount() - 1);
            // The row needs an object before its text is set, as CheckGrid rejects text in a row
            // whose object is 0.
            if (g.RowObjects(r) == 0) g.SetRowObjects(r, nextId++);
            g.SetCell(in.ConsumeIntegralInRange<int>(0, cols - 1), r,
                      Tag(g.RowObjects(r)) + in.ConsumeRandomLengthString(8));
            break;
        }
        case 3: reject = in.ConsumeBool(); break;
        default: {
            static constexpr int kKeys[] = {vk::Return, vk::Return, vk::Up,  vk::Down, vk::Insert,
                                            vk::Delete, vk::Y,      vk::Tab, vk::Left, vk::Escape};
            int key = kKeys[in.ConsumeIntegralInRange<int>(0, 9)];
            // One value in sixteen replaces the listed key with any code from 0 to 255, to reach
            // keys the handlers should leave alone.
            if (in.ConsumeIntegralInRange<int>(0, 15) == 0) key = in.ConsumeIntegral<std::uint8_t>();
            const TShiftState shift = in.ConsumeIntegralInRange<int>(0, 7);
            // Only a draw of 0 sends the key to the handler that the layout does not normally use;
            // 1 to 3 pick its own, which is OnKeyDown_EditorFix when fixHandler is set.
            const bool editor = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? fixHandler : !fixHandler;
            const bool grows = editor && (key == vk::Return || key == vk::Down || key == vk::Insert);
            if (grows && g.RowCount() >= kMaxRows) break;

            const TSnapshot before = Take(g);
            const std::vector<std::int64_t> ids = Ids(g);
            const int rows = g.RowCount(), row = g.Row(), checksBefore = checks;
            // The handler sets key to 0 when it has used it, so the code pressed is kept for the
            // classification below.
            const int pressed = key;
            if (editor) cgm.OnKeyDown_Editor(g, key, shift);
            else cgm.OnKeyDown_EditorFix(g, key, shift);
            CheckGrid(g, cols, fixedCols, fixedRows, header);
            FUZZ_CHECK(IsSubsequence(Ids(g), ids));

            const bool shiftHeld = shift & ssShift;
            // Shift+Enter inserts only in OnKeyDown_Editor; in OnKeyDown_EditorFix it is still a
            // plain Enter. That is why enter is defined below as Return that is not an insert.
            const bool insert = editor && shiftHeld && (pressed == vk::Return || pressed == vk::Insert);
            const bool remove = editor && ((shiftHeld && pressed == vk::Delete) || ((shift & ssCtrl) && pressed == vk::Y));
            const bool enter = pressed == vk::Return && !insert;
            const bool up = editor && pressed == vk::Up;
            const bool down = editor && pressed == vk::Down;
            // Whatever is not one of the grid's own keys, such as Insert without Shift or Down in
            // OnKeyDown_EditorFix, must be passed on with its code intact and the grid untouched.
            if (!insert && !remove && !enter && !up && !down) {
                FUZZ_CHECK(key == pressed && Take(g) == before);
            } else if (insert) {
                // The blank row takes the current row's place and pushes the old one down, so the
                // row index stays while the count grows. The error check must not run.
                FUZZ_CHECK(key == 0 && checks == checksBefore && g.RowCount() == rows + 1 && g.Row() == row);
                FUZZ_CHECK(RowEmpty(g, row) && Ids(g) == ids);
            } else if (remove) {
                FUZZ_CHECK(key == 0);
                // The last remaining data row is emptied instead of removed, which keeps the grid
                // at one data row.
                if (rows == fixedRows + 1) {
                    FUZZ_CHECK(g.RowCount() == rows && RowEmpty(g, fixedRows));
                } else {
                    std::vector<std::int64_t> left = ids;
                    // The find succeeds because a non-zero object of a data row is in ids, and ids
                    // are unique, so this erases just the removed row. A row without an object
                    // leaves the list as it was.
                    if (before.Objects[row] != 0) left.erase(std::find(left.begin(), left.end(), before.Objects[row]));
                    FUZZ_CHECK(g.RowCount() == rows - 1 && Ids(g) == left);
                }
            } else if (enter) {
                FUZZ_CHECK(key == 0 && Ids(g) == ids);
                // With a callback set, Enter asks it exactly once; if it rejects, the cell, cursor
                // and row count must all stay.
                if (cgm.OnErrorCheck) FUZZ_CHECK(checks == checksBefore + 1);
                if (cgm.OnErrorCheck && reject) FUZZ_CHECK(Take(g) == before);
                // Only OnKeyDown_Editor may append a row, and only from the last one: with 5 rows
                // and the cursor on row 4, Enter may leave 5 or 6 rows.
                FUZZ_CHECK(g.RowCount() == rows || (editor && row == rows - 1 && g.RowCount() == rows + 1));
                FUZZ_CHECK(g.Row() == row || g.Row() == row + 1);
            } else if (up) {
                // On the first data row Up has nowhere to go, so the key is left unused.
                if (row == fixedRows) {
                    FUZZ_CHECK(key == pressed && Take(g) == before);
                } else {
                    FUZZ_CHECK(key == 0 && g.Row() == row - 1);
                    // Moving up may take one row away; the subsequence check above covers the
                    // objects of those that remain.
                    FUZZ_CHECK(g.RowCount() == rows || g.RowCount() == rows - 1);
                }
            } else {
                // Down from the last row appends one: 5 rows with the cursor on row 4 become 6
                // with the cursor on row 5.
                FUZZ_CHECK(key == 0 && g.Row() == row + 1 && Ids(g) == ids);
                FUZZ_CHECK(g.RowCount() == (row == rows - 1 ? rows + 1 : rows));
            }
            break;
        }
        }
        // Repeated here for the steps that press no key or skip one at the row limit.
        CheckGrid(g, cols, fixedCols, fixedRows, header);
    }
    return 0;
}
