#include "platform/core/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cl {

namespace {

const char* KindOf(mode_t mode) {
    return S_ISDIR(mode)    ? "directory"
           : S_ISFIFO(mode) ? "FIFO"
           : S_ISSOCK(mode) ? "socket"
           : S_ISCHR(mode)  ? "character device"
           : S_ISBLK(mode)  ? "block device"
                            : "special file";
}

InputFile NotRegular(mode_t mode) {
    InputFile f;
    f.status = InputFile::Status::NotRegular;
    f.kind = KindOf(mode);
    return f;
}

InputFile Failed(InputFile::Status status, int err) {
    InputFile f;
    f.status = status;
    f.err = err;
    return f;
}

}  // namespace

std::string InputFile::problem() const {
    switch (status) {
        case Status::Ok:
            return {};
        case Status::NotRegular:
            return std::string("it is a ") + kind + ", not a regular file";
        case Status::TooLarge:
            return "it is larger than " + std::to_string(limit) + " bytes";
        case Status::Missing:
        case Status::Unreadable:
            break;
    }
    return std::system_category().message(err);
}

InputFile ReadInputFile(const std::filesystem::path& path, size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer (on a regular file it changes
    // nothing). O_NOCTTY: a terminal named here must not become ours.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // A socket cannot be opened at all (ENXIO); it is still a name that is not a file.
        struct stat st {};
        if (err != ENOENT && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            InputFile f = NotRegular(st.st_mode);
            f.limit = maxBytes;
            return f;
        }
        InputFile f =
            Failed(err == ENOENT ? InputFile::Status::Missing : InputFile::Status::Unreadable, err);
        f.limit = maxBytes;
        return f;
    }
    InputFile f;
    f.limit = maxBytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        f = Failed(InputFile::Status::Unreadable, errno);
    } else if (!S_ISREG(st.st_mode)) {
        f = NotRegular(st.st_mode);
    } else if (uint64_t(st.st_size) > maxBytes) {
        f.status = InputFile::Status::TooLarge;
    } else {
        f.bytes.reserve(size_t(st.st_size));
        char buf[65536];
        f.status = InputFile::Status::Ok;
        while (true) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                f.bytes.append(buf, size_t(n));
                if (f.bytes.size() > maxBytes) {  // it grew while being read
                    f.status = InputFile::Status::TooLarge;
                    f.bytes.clear();
                    break;
                }
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                f = Failed(InputFile::Status::Unreadable, errno);
                break;
            }
        }
    }
    f.limit = maxBytes;
    ::close(fd);
    return f;
}

}  // namespace cl
