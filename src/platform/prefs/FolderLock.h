#pragma once
// The lock that keeps two games off one data folder. PrefStore takes it before it reads anything
// and holds it while it lives. A host plugs in its own kind (the browser's Web Locks) with
// SetFolderLockMaker; the native one is flock-based.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace cl {

struct FolderLockResult {
    enum class State {
        Held,         // this game has the folder
        InUse,        // another game holds it; reason may say so in the player's words
        Unavailable,  // no lock can be had here; reason says why
    };
    State state = State::Unavailable;
    std::string reason;
};

class FolderLock {
public:
    virtual ~FolderLock() = default;
    // Tries once, without waiting. Called at most once per lock object.
    virtual FolderLockResult Take(const std::filesystem::path& folder) = 0;
    // Gives the folder up; also done by the destructor. Harmless when nothing is held.
    virtual void Release() = 0;
};

// The native lock: flock on the folder itself and on its prefs.lock, both opened read-only when
// they cannot be opened for writing, so a lock file left by another user, made read-only,
// immutable, or replaced by a directory or a link still excludes a second game. Games built
// before the folder itself was locked take prefs.lock only; they are still kept out.
[[nodiscard]] std::unique_ptr<FolderLock> MakeNativeFolderLock();

// The kind of lock every store made from now on takes; an empty maker puts the native one back.
void SetFolderLockMaker(std::function<std::unique_ptr<FolderLock>()> maker);
[[nodiscard]] std::unique_ptr<FolderLock> MakeFolderLock();

}  // namespace cl
