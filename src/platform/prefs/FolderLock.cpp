#include "platform/prefs/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cl {

namespace {

std::string ErrnoText(int err) {
    return std::system_category().message(err);
}

class NativeFolderLock : public FolderLock {
public:
    ~NativeFolderLock() override { Release(); }

    FolderLockResult Take(const std::filesystem::path& folder) override {
        const std::filesystem::path lockPath = folder / "prefs.lock";
        // The folder: the same object for every game whatever state prefs.lock is in.
        std::string folderProblem;
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int dirResult = Lock(dirFd, folderProblem, folder);
        if (dirResult == EWOULDBLOCK) {
            Release();
            return {FolderLockResult::State::InUse, {}};
        }
        dirFd_ = dirResult == 0 ? dirFd : -1;

        // prefs.lock: what older games lock. Read-write when possible (it is created then),
        // otherwise read-only: flock needs no write access. O_NOFOLLOW: a link is not followed
        // to a file elsewhere; O_NONBLOCK: a FIFO there must not hold up the start.
        int fileFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fileFd < 0) {
            fileFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        }
        std::string fileProblem;
        const int fileResult = Lock(fileFd, fileProblem, lockPath);
        if (fileResult == EWOULDBLOCK) {
            Release();
            return {FolderLockResult::State::InUse, {}};
        }
        fileFd_ = fileResult == 0 ? fileFd : -1;

        if (dirFd_ < 0 && fileFd_ < 0) {
            return {FolderLockResult::State::Unavailable, folderProblem + "; " + fileProblem};
        }
        return {FolderLockResult::State::Held, {}};
    }

    void Release() override {
        for (int* fd : {&fileFd_, &dirFd_}) {
            if (*fd >= 0) {
                ::close(*fd);  // closing the last descriptor releases the flock
                *fd = -1;
            }
        }
    }

private:
    // 0 when locked; EWOULDBLOCK when another holds it; another errno (fd closed, problem set)
    // when it cannot be locked at all.
    static int Lock(int fd, std::string& problem, const std::filesystem::path& path) {
        if (fd < 0) {
            const int err = errno;
            problem = "cannot open " + path.string() + " (" + ErrnoText(err) + ")";
            return err == EWOULDBLOCK ? EIO : err;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        const int err = errno;
        ::close(fd);
        problem = "cannot lock " + path.string() + " (" + ErrnoText(err) + ")";
        return err;
    }

    int dirFd_ = -1;
    int fileFd_ = -1;
};

std::function<std::unique_ptr<FolderLock>()>& Maker() {
    static std::function<std::unique_ptr<FolderLock>()> maker;
    return maker;
}

}  // namespace

std::unique_ptr<FolderLock> MakeNativeFolderLock() {
    return std::make_unique<NativeFolderLock>();
}

void SetFolderLockMaker(std::function<std::unique_ptr<FolderLock>()> maker) {
    Maker() = std::move(maker);
}

std::unique_ptr<FolderLock> MakeFolderLock() {
    return Maker() ? Maker()() : MakeNativeFolderLock();
}

}  // namespace cl
