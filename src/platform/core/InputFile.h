#pragma once
// Reading a file that someone other than the game put in place (a save, content, an input script):
// only a regular file, and only up to a size the caller names. A FIFO or a device is refused
// without reading it, since a read from one may wait for ever (a FIFO without a writer) or never
// end (/dev/zero); a socket, a directory and the like are refused the same way.

#include <cstddef>
#include <filesystem>
#include <string>

namespace cl {

struct InputFile {
    enum class Status {
        Ok,          // bytes holds the whole file
        Missing,     // nothing by that name
        NotRegular,  // a directory, FIFO, socket or device: kind names it
        TooLarge,    // longer than the limit
        Unreadable,  // it exists but cannot be opened or read: err says why
    };
    Status status = Status::Missing;
    std::string bytes;
    int err = 0;            // errno, for Missing and Unreadable
    const char* kind = "";  // for NotRegular: "directory", "FIFO", "socket", ...
    size_t limit = 0;       // the limit it was read with

    [[nodiscard]] bool ok() const { return status == Status::Ok; }
    // Why it was not read, for "cannot read X: <problem>": "it is a FIFO, not a regular file",
    // "it is larger than 16777216 bytes", "No such file or directory"; empty when ok.
    [[nodiscard]] std::string problem() const;
};

// Reads the whole of `path` when it is a regular file of at most maxBytes bytes; never blocks on
// opening it (O_NONBLOCK) and never reads more than maxBytes + 1 bytes.
[[nodiscard]] InputFile ReadInputFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace cl
