// Raw memory images: loading and saving ranges, and the failures passed on to the caller.
#include "StepCase.h"
#include "../FilePermissions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace simtest;
namespace fs = std::filesystem;

namespace {

class MemoryImage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelvane-image-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        s = NewMachine();
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path file = folder / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    static std::vector<std::uint8_t> ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Everything in the folder besides the named files: a leftover temporary shows up here.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    std::unique_ptr<TSC61860> s;
};

std::vector<std::uint8_t> Counting(std::size_t n, std::uint8_t first = 1) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<std::uint8_t>(first + k);
    return bytes;
}

}  // namespace

TEST_F(MemoryImage, SavedRangesHaveTheirLengthAndContent) {
    struct Row {
        const char* name;
        std::uint16_t start, end;
        std::size_t length;
    };
    const Row rows[] = {{"RAM window", 0xC000, 0xC7FF, 2048},
                        {"single byte", 0x1234, 0x1234, 1},
                        {"end one below start", 0x1234, 0x1233, 0},
                        {"whole space", 0x0000, 0xFFFF, 65536}};
    for (std::size_t k = 0; k < s->Mem.size(); ++k) s->Mem[k] = static_cast<std::uint8_t>(k * 13 + 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = folder / "image.bin";
        SaveMemoryImage(*s, file, row.start, row.end);
        const auto bytes = ReadFile(file);
        ASSERT_EQ(bytes.size(), row.length);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), s->Mem.begin() + row.start));
        EXPECT_EQ(Entries(), std::vector<std::string>{"image.bin"});
    }
}

TEST_F(MemoryImage, SaveReplacesAnExistingFileWhole) {
    const fs::path file = WriteFile("image.bin", Counting(100));
    s->Mem[0x2000] = 0xEE;
    SaveMemoryImage(*s, file, 0x2000, 0x2000);
    EXPECT_EQ(ReadFile(file), std::vector<std::uint8_t>{0xEE});
}

TEST_F(MemoryImage, LoadCopiesAtMostTheRangeAndIgnoresTheWindows) {
    const fs::path ten = WriteFile("ten.bin", Counting(10));
    LoadMemoryImage(*s, ten, 0xFFFC, 0xFFFF);
    EXPECT_EQ(s->Mem[0xFFFB], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(s->Mem.begin() + 0xFFFC, s->Mem.end()), Counting(4));
    EXPECT_EQ(s->Mem[0x0000], 0) << "the rest of the file must not wrap to 0x0000";

    LoadMemoryImage(*s, ten, 0x0100, 0x0103);
    EXPECT_EQ(std::vector<std::uint8_t>(s->Mem.begin() + 0x0100, s->Mem.begin() + 0x0105),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 0}));
}

TEST_F(MemoryImage, ShortFileLeavesTheRestOfTheRange) {
    s->Mem[0x0005] = 0x99;
    LoadMemoryImage(*s, WriteFile("three.bin", Counting(3, 0x41)), 0x0002, 0xFFFF);
    EXPECT_EQ(s->Mem[0x0001], 0);
    EXPECT_EQ(s->Mem[0x0002], 0x41);
    EXPECT_EQ(s->Mem[0x0004], 0x43);
    EXPECT_EQ(s->Mem[0x0005], 0x99);
}

TEST_F(MemoryImage, EndBelowStartLoadsNothing) {
    auto before = std::make_unique<TSC61860>(*s);
    LoadMemoryImage(*s, WriteFile("ten.bin", Counting(10)), 0x1000, 0x0FFF);
    EXPECT_EQ(DescribeDifferences(*s, *before), "");
}

TEST_F(MemoryImage, SaveThenLoadRoundTrips) {
    for (std::size_t k = 0; k < 0x800; ++k) s->Mem[0xC000 + k] = static_cast<std::uint8_t>(k ^ 0x5A);
    const fs::path file = folder / "ram.bin";
    SaveMemoryImage(*s, file, 0xC000, 0xC7FF);
    auto other = NewMachine();
    LoadMemoryImage(*other, file, 0xC000, 0xFFFF);
    EXPECT_EQ(DescribeDifferences(*other, *s), "");
}

TEST_F(MemoryImage, EndlessInputIsReadOnlyAsFarAsTheRange) {
    if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
    s->Mem.fill(0xFF);
    LoadMemoryImage(*s, "/dev/zero", 0xFFF0, 0xFFFF);
    EXPECT_EQ(s->Mem[0xFFEF], 0xFF);
    for (unsigned a = 0xFFF0; a <= 0xFFFF; ++a) EXPECT_EQ(s->Mem[a], 0) << a;
    LoadMemoryImage(*s, "/dev/zero", 0x0000, 0xFFFF);
    EXPECT_TRUE(std::all_of(s->Mem.begin(), s->Mem.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(MemoryImage, LoadFailuresCarryTheSystemErrorAndLeaveMemory) {
    struct Row {
        const char* name;
        fs::path file;
        std::errc error;
    };
    const Row rows[] = {{"missing file", folder / "missing.bin", std::errc::no_such_file_or_directory},
                        {"directory", folder, std::errc::is_a_directory},
                        {"missing folder", folder / "nowhere" / "x.bin", std::errc::no_such_file_or_directory}};
    s->Mem.fill(0x5A);
    auto before = std::make_unique<TSC61860>(*s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            LoadMemoryImage(*s, row.file, 0x0000, 0xFFFF);
            ADD_FAILURE() << "no error";
        } catch (const fs::filesystem_error& e) {
            EXPECT_TRUE(e.code() == row.error) << e.code().message();
            EXPECT_EQ(e.path1(), row.file);
            EXPECT_NE(std::string(e.what()).find(std::make_error_code(row.error).message()), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(DescribeDifferences(*s, *before), "");
    }
}

TEST_F(MemoryImage, SaveFailuresCarryTheSystemErrorAndLeaveNoTemporary) {
    struct Row {
        const char* name;
        fs::path file;
        std::vector<std::errc> errors;  // any one of them
    };
    const Row rows[] = {
        {"directory", folder, {std::errc::is_a_directory}},
        {"missing folder", folder / "nowhere" / "x.bin", {std::errc::no_such_file_or_directory}},
        // Nobody, not even the superuser, creates files in /proc.
        {"unwritable folder", "/proc/kelvane-image.bin", {std::errc::no_such_file_or_directory}},
        // The file itself refuses: the superuser may open it but not write it (nor take room in it for
        // the new bytes), anyone else not open it.
        {"file that takes no writes", "/proc/version",
         {std::errc::io_error, std::errc::permission_denied, std::errc::invalid_seek}},
    };
    WriteFile("keep.bin", {1, 2, 3});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            SaveMemoryImage(*s, row.file, 0xC000, 0xC7FF);
            ADD_FAILURE() << "no error";
        } catch (const fs::filesystem_error& e) {
            EXPECT_EQ(e.path1(), row.file);
            EXPECT_TRUE(std::any_of(row.errors.begin(), row.errors.end(), [&](std::errc c) { return e.code() == c; }))
                << e.what();
            EXPECT_NE(std::string(e.what()).find(e.code().message()), std::string::npos) << e.what();
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"keep.bin"});
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ReadFile(folder / "keep.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
}

class MemoryImagePermissions : public MemoryImage {
protected:
    void SetUp() override {
        if (!HeldToFilePermissions()) GTEST_SKIP() << "this process passes every file permission";
        MemoryImage::SetUp();
    }
};

TEST_F(MemoryImagePermissions, SaveIntoAFolderWithoutWritePermission) {
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(SaveMemoryImage(*s, locked / "x.bin", 0, 15), fs::filesystem_error);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(MemoryImage, FailedWriteKeepsThePreviousFileAndRemovesTheTemporary) {
    const fs::path file = WriteFile("image.bin", {1, 2, 3});
    // A file size limit makes the write fail part-way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 1000;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::error_code error;
    try {
        SaveMemoryImage(*s, file, 0xC000, 0xC7FF);
    } catch (const fs::filesystem_error& e) {
        error = e.code();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(error == std::errc::file_too_large) << error.message();
    EXPECT_EQ(ReadFile(file), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"image.bin"});
}
