// Raw memory images: the file's bytes are memory bytes in ascending address order, no header.
#include "uSC61860.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* what, const fs::path& file, int error) {
    throw fs::filesystem_error(what, file, std::error_code(error, std::system_category()));
}

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closing reports late write errors (full disk on network file systems, for instance).
    int release() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

std::size_t RangeLength(std::uint16_t start, std::uint16_t end) {
    return end < start ? 0 : static_cast<std::size_t>(end - start) + 1;
}

// A name in the same folder as the image, so that the final rename stays within one file system.
fs::path TemporaryName(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    fs::path name = file;
    name += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return name;
}

}  // namespace

void LoadMemoryImage(TSC61860& s, const fs::path& FileName, std::uint16_t start, std::uint16_t end) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open memory image", FileName, errno);
    FileHandle file(fd);

    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail("cannot read memory image", FileName, errno);
    if (S_ISDIR(info.st_mode)) Fail("cannot read memory image", FileName, EISDIR);

    // Never more than the range can take: the file may be huge or endless (a device, a pipe).
    std::vector<std::uint8_t> buffer(RangeLength(start, end));
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read memory image", FileName, errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    std::copy_n(buffer.begin(), filled, s.Mem.begin() + start);
}

void SaveMemoryImage(const TSC61860& s, const fs::path& FileName, std::uint16_t start, std::uint16_t end) {
    // Renaming over a directory fails anyway, but only after a stray temporary has been written there.
    struct stat info {};
    if (::stat(FileName.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        Fail("cannot save memory image", FileName, EISDIR);

    const fs::path temporary = TemporaryName(FileName);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) Fail("cannot create memory image", FileName, errno);
    FileHandle file(fd);

    auto abandon = [&](const char* what, int error) {
        if (file.get() >= 0) file.release();
        ::unlink(temporary.c_str());
        Fail(what, FileName, error);
    };

    const std::uint8_t* data = s.Mem.data() + start;
    std::size_t left = RangeLength(start, end);
    while (left > 0) {
        const ssize_t put = ::write(fd, data, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            abandon("cannot write memory image", errno);
        }
        data += put;
        left -= static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) abandon("cannot write memory image", errno);
    if (file.release() != 0) abandon("cannot write memory image", errno);
    if (::rename(temporary.c_str(), FileName.c_str()) != 0) abandon("cannot write memory image", errno);
}
