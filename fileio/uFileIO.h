// Whole-file reading and writing for every file the program touches: memory images, the settings
// file and the export files. Failures throw std::filesystem::filesystem_error with the system's
// message and the path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Reads at most limit bytes: the file may be huge or endless (a device, a pipe). A pipe, FIFO or
// socket is read to its end of file, waiting for its writer. truncated, when given, tells whether
// the file held more. A directory is an error. StandardInputPath() reads the process's standard input.
std::string ReadFileBounded(const std::filesystem::path& path, std::size_t limit, bool* truncated = nullptr);

// The name under which ReadFileBounded reads standard input ("-" on a command line).
const std::filesystem::path& StandardInputPath();

// Writes the whole file or nothing: a temporary file in the same folder is written, synced and renamed
// into place, so a failure (a full disk, a missing folder) leaves any earlier file as it was and no
// temporary behind. A symbolic link is followed and stays a link; the replaced file keeps its
// permissions, and its owner and group where the process may set them. A file the user may not
// write is refused (Permission denied). Where the folder takes no temporary file, an existing file
// is rewritten in place with its room taken first and its old bytes put back on failure; a device
// or pipe is written to. what starts the error message.
void WriteFileWhole(const std::filesystem::path& path, std::string_view bytes, const char* what = "cannot write file");

// Throws what WriteFileWhole would for a file it could not write at all: a directory in its place,
// a missing folder, a write-protected file. For writing several files as one: all or none.
void CheckReplaceable(const std::filesystem::path& path, const char* what = "cannot write file");
