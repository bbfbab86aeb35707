// How far a long command (opening, importing, saving) has come, and whether the user lets it go on.
#pragma once

#include <cstddef>
#include <functional>

// Told done of total steps now and then; returns false to stop the command. An empty hook hears
// nothing and never stops it.
using TProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Lines between two reports: a call every few thousand lines costs nothing measurable, and the
// reports still come many times a second.
inline constexpr std::size_t kProgressLines = 4096;

// Reports done of total; false when the hook asks to stop.
inline bool ReportProgress(const TProgress& progress, std::size_t done, std::size_t total)
{
    return !progress || progress(done, total);
}

// Reports at every kProgressLines-th step only; false when the hook asks to stop.
inline bool ReportProgressEvery(const TProgress& progress, std::size_t done, std::size_t total)
{
    return done % kProgressLines != 0 || ReportProgress(progress, done, total);
}
