// The edit-commit rule that the three grids of the main window share.
#pragma once

#include <string>
#include <string_view>

// A grid reports its editor's text on every change and once more when the editor closes; the grid's
// handler acts only when the same text arrives twice in a row.
inline constexpr std::string_view kNoEditValue = "-dmy-";

struct TEditCommit {
    std::string LastEditValue{kNoEditValue};

    // True when value repeats the previous report and the handler should act (and then Reset);
    // otherwise remembers value.
    bool Ready(const std::string& value)
    {
        if (value != LastEditValue) {
            LastEditValue = value;
            return false;
        }
        return true;
    }
    void Reset() { LastEditValue = std::string(kNoEditValue); }
};
