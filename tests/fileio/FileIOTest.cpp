// Faults around the files the program reads and writes whole: pipes, files that change size,
// full disks and folders that are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uFileIO.h"
#include "../FilePermissions.h"

namespace fs = std::filesystem;

namespace {

class FileIO : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kelvane_fileio_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::size_t FilesIn() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir;
};

// A writer that gives its lines in pieces with pauses, then closes its end.
void SlowWriter(int fd, int pieces)
{
    for (int i = 0; i < pieces; ++i) {
        const std::string piece = "line " + std::to_string(i) + "\n";
        if (::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
}

std::string Lines(int pieces)
{
    std::string all;
    for (int i = 0; i < pieces; ++i) all += "line " + std::to_string(i) + "\n";
    return all;
}

// A FIFO, an anonymous pipe and standard input are read to their end, not to what they hold now;
// an endless writer still stops at the limit.
TEST_F(FileIO, PipesAreReadToTheirEnd)
{
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    {
        SCOPED_TRACE("FIFO whose writer comes late and writes slowly");
        const fs::path fifo = dir / "source.asm";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            SlowWriter(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC), 20);
        });
        bool truncated = true;
        EXPECT_EQ(ReadFileBounded(fifo, 65536, &truncated), Lines(20));
        EXPECT_FALSE(truncated);
        writer.join();
    }
    {
        SCOPED_TRACE("standard input from a pipe");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const int savedInput = ::dup(0);
        ASSERT_EQ(::dup2(ends[0], 0), 0);
        ::close(ends[0]);
        std::thread writer(SlowWriter, ends[1], 20);
        EXPECT_EQ(ReadFileBounded(StandardInputPath(), 65536), Lines(20));
        writer.join();
        ::dup2(savedInput, 0);
        ::close(savedInput);
    }
    {
        SCOPED_TRACE("endless writer");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::thread writer([&] {
            const std::string block(4096, 'x');
            while (::write(ends[1], block.data(), block.size()) > 0) {}
            ::close(ends[1]);
        });
        bool truncated = false;
        EXPECT_EQ(ReadFileBounded("/dev/fd/" + std::to_string(ends[0]), 100000, &truncated).size(), 100000u);
        EXPECT_TRUE(truncated);
        ::close(ends[0]);
        writer.join();
    }
    std::signal(SIGPIPE, oldPipeHandler);
}

TEST_F(FileIO, FileThatGrewIsReadOnlyUpToTheLimit)
{
    const fs::path file = dir / "grown.bin";
    std::ofstream(file, std::ios::binary) << std::string(100000, 'x');
    bool truncated = false;
    EXPECT_EQ(ReadFileBounded(file, 65536, &truncated).size(), 65536u);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(ReadFileBounded(file, 100000, &truncated).size(), 100000u);
    EXPECT_FALSE(truncated);
    // The largest limit means no limit; it must not wrap the one-byte look-ahead to a zero-byte read.
    EXPECT_EQ(ReadFileBounded(file, SIZE_MAX, &truncated).size(), 100000u);
    EXPECT_FALSE(truncated);
}

TEST_F(FileIO, WriteFailuresLeaveTheOldFileAndNoTemporary)
{
    const fs::path file = dir / "settings.env";
    std::ofstream(file, std::ios::binary) << "old";

    struct Case {
        const char* name;
        fs::path target;
        std::errc error;
    } cases[] = {
        {"missing folder", dir / "missing" / "x.img", std::errc::no_such_file_or_directory},
        {"folder in place of the file", dir, std::errc::is_a_directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WriteFileWhole(c.target, "new");
            ADD_FAILURE() << "no error";
        } catch (const fs::filesystem_error& e) {
            EXPECT_EQ(e.code(), c.error);
            EXPECT_EQ(e.path1(), c.target);
        }
    }

    // A full disk: the process may write no more than 4 bytes into any file.
    struct rlimit old {}, small{4, 4};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    small.rlim_max = old.rlim_max;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(WriteFileWhole(file, "a settings file longer than four bytes"), fs::filesystem_error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(FilesIn(), 1u);
}

// The link stays a link and the file it leads to is replaced, also in another folder, with no
// temporary left in either.
TEST_F(FileIO, SymbolicLinkIsFollowedAndStaysALink)
{
    const fs::path other = dir / "other";
    fs::create_directory(other);
    struct Case {
        const char* name;
        fs::path link, file;
        std::vector<fs::path> chain;  // link targets as written, from the link on
    } cases[] = {
        {"relative link", dir / "a.env", dir / "real.env", {"real.env"}},
        {"absolute link into another folder", dir / "b.env", other / "real.env", {other / "real.env"}},
        {"link to a link", dir / "c.env", other / "last.env", {"c2.env", "other/last.env"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(c.file, std::ios::binary) << "old";
        fs::path at = c.link;
        for (const fs::path& to : c.chain) {
            fs::create_symlink(to, at);
            at = dir / to;
        }
        WriteFileWhole(c.link, "new");
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link), c.chain.front());
        EXPECT_EQ(Read(c.file), "new");
    }
    for (const fs::path& folder : {dir, other})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(FileIO, ReplacedFileKeepsItsPermissions)
{
    const fs::path file = dir / "image.bin";
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::ofstream(file, std::ios::binary) << "old";
        fs::permissions(file, mode);
        WriteFileWhole(file, "new");
        EXPECT_EQ(Read(file), "new");
        EXPECT_EQ(fs::status(file).permissions(), mode);
        fs::remove(file);
    }
}

// The superuser saving another user's file leaves it that user's, readable to them as before.
TEST_F(FileIO, ReplacedFileKeepsItsOwnerWhereTheProcessMay)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
    const fs::path file = dir / "theirs.asm";
    std::ofstream(file, std::ios::binary) << "old";
    ASSERT_EQ(::chown(file.c_str(), 12345, 23456), 0);
    fs::permissions(file, fs::perms(0600));
    WriteFileWhole(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 23456u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(Read(file), "new");
}

// A rename would put a plain file in the place of a pipe or device: they are written to instead.
TEST_F(FileIO, PipeIsWrittenToAndNotReplaced)
{
    const fs::path pipe = dir / "out.fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        WriteFileWhole(pipe, "nobody reads");
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_device_or_address);
    }
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    WriteFileWhole(pipe, "new");
    char got[64];
    const ssize_t length = ::read(reader, got, sizeof got);
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(std::max<ssize_t>(length, 0))), "new");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(FilesIn(), 1u);
}

class FileIOPermissions : public FileIO {
protected:
    void SetUp() override
    {
        if (!HeldToFilePermissions()) GTEST_SKIP() << "this process passes every file permission";
        FileIO::SetUp();
    }
    void TearDown() override
    {
        if (!dir.empty()) fs::permissions(dir, fs::perms::owner_all);
        FileIO::TearDown();
    }
};

// A folder that takes no temporary file: a file already there that may be written is written in place.
TEST_F(FileIOPermissions, ReadOnlyFolderWritesAnExistingFileInPlace)
{
    const fs::path file = dir / "settings.env";
    struct Case {
        const char* name;
        std::optional<fs::perms> mode;  // none: no file yet
        std::optional<std::errc> error;
        const char* after;              // nullptr: still no file
    } cases[] = {
        {"writable file", fs::perms(0640), std::nullopt, "new"},
        {"read-only file", fs::perms(0444), std::errc::permission_denied, "old"},
        {"no file yet", std::nullopt, std::errc::permission_denied, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove(file);
        if (c.mode) {
            std::ofstream(file, std::ios::binary) << "old";
            fs::permissions(file, *c.mode);
        }
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        std::optional<std::errc> error;
        try {
            WriteFileWhole(file, "new");
        } catch (const fs::filesystem_error& e) {
            error = static_cast<std::errc>(e.code().value());
            EXPECT_EQ(e.path1(), file);
        }
        EXPECT_EQ(error, c.error);
        if (c.after) {
            EXPECT_EQ(Read(file), c.after);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        if (c.mode) {
            EXPECT_EQ(fs::status(file).permissions(), *c.mode);
        }
    }
}

// A full disk in a folder that takes no temporary file: the old file stays whole, whether the new
// bytes are more than the disk takes or fewer than the old ones.
TEST_F(FileIOPermissions, FullDiskInReadOnlyFolderKeepsTheOldFile)
{
    const fs::path file = dir / "image.bin";
    struct Case {
        const char* name;
        std::string old, replacement;
        std::optional<std::errc> error;
    } cases[] = {
        {"new bytes beyond the limit", "0123456789", std::string(4096, 'n'), std::errc::file_too_large},
        {"old file beyond the limit, new one shorter", std::string(8192, 'o'), "short", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir, fs::perms::owner_all);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.old;
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        struct rlimit old {}, small{1024, 1024};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        small.rlim_max = old.rlim_max;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        std::optional<std::errc> error;
        try {
            WriteFileWhole(file, c.replacement);
        } catch (const fs::filesystem_error& e) {
            error = static_cast<std::errc>(e.code().value());
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Read(file), c.error ? c.old : c.replacement);
    }
}

// A write-protected file is not replaced, though its folder would take the new one.
TEST_F(FileIOPermissions, WriteProtectedFileIsRefused)
{
    const fs::path file = dir / "image.bin";
    std::ofstream(file, std::ios::binary) << "old";
    fs::permissions(file, fs::perms(0444));
    try {
        WriteFileWhole(file, "new");
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::permission_denied);
        EXPECT_EQ(e.path1(), file);
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444));
    EXPECT_EQ(FilesIn(), 1u);
}

}  // namespace
