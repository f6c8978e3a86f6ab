// Reading files someone else put in place: only regular files, only up to the limit, and never a
// wait on a FIFO or an endless read from a device.

#include "platform/core/InputFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "support/EngineFixture.h"
#include "support/NativeOnly.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

TEST(InputFile, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse) {
    COMMUTER_NATIVE_ONLY("node's file system has no FIFOs or sockets");
    testing::TempDir dir;
    std::ofstream(dir.path() / "small") << "12345";
    std::ofstream(dir.path() / "large") << std::string(1001, 'x');
    std::ofstream(dir.path() / "exact") << std::string(1000, 'x');
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink("small", dir.path() / "link");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (dir.path() / "sock").string();
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    struct Case {
        fs::path path;
        InputFile::Status status;
        const char* problem;
        size_t bytes;
    };
    const Case cases[] = {
        {dir.path() / "small", InputFile::Status::Ok, "", 5},
        {dir.path() / "exact", InputFile::Status::Ok, "", 1000},
        {dir.path() / "link", InputFile::Status::Ok, "", 5},  // a link to a file is that file
        {dir.path() / "large", InputFile::Status::TooLarge, "it is larger than 1000 bytes", 0},
        {dir.path() / "fifo", InputFile::Status::NotRegular, "it is a FIFO, not a regular file", 0},
        {dir.path() / "folder", InputFile::Status::NotRegular,
         "it is a directory, not a regular file", 0},
        {dir.path() / "sock", InputFile::Status::NotRegular, "it is a socket, not a regular file",
         0},
        {"/dev/zero", InputFile::Status::NotRegular, "it is a character device, not a regular file",
         0},
        {dir.path() / "missing", InputFile::Status::Missing, "No such file or directory", 0},
        {dir.path() / "small" / "below", InputFile::Status::Unreadable, "Not a directory", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const InputFile f = ReadInputFile(c.path, 1000);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.problem(), c.problem);
        EXPECT_EQ(f.bytes.size(), c.bytes);
    }
    ::close(sock);
}

}  // namespace
}  // namespace cl
