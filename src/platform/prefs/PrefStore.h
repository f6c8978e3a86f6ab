#pragma once
// The durable preference store: 32-bit ints and floats under case-sensitive text keys.
//
// Reached as engine.System<PrefStore>(); the first use loads the file. Changes live in memory at
// once and reach the disk at the end of the frame in which they were made (only frames that
// changed something write). The file, its backup and how damage is handled are described in
// PrefStore.cpp.
//
// Sections: free helpers, the store (queries, changes, save state, tools).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/prefs/FolderLock.h"

namespace cl {

// a + b, clamped to [INT32_MIN, INT32_MAX] instead of wrapping: stored counters ("PlayerCash")
// stay at the limit rather than turning negative.
[[nodiscard]] constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t(a) + int64_t(b);
    if (sum > INT32_MAX) {
        return INT32_MAX;
    }
    if (sum < INT32_MIN) {
        return INT32_MIN;
    }
    return int32_t(sum);
}

// One stored value: an int or a float.
using PrefValue = std::variant<int32_t, float>;

class PrefStore : public EngineSystem {
public:
    // Loads prefs.json from the data directory: engine.config().dataDir when set, otherwise
    // $XDG_DATA_HOME/commuter-line/ or ~/.local/share/commuter-line/ (created when missing).
    // A damaged file is logged, set aside and replaced by the backup or an empty store; without
    // any usable directory the store works in memory only and says so once. A folder that
    // another game holds, that cannot be locked, or whose save cannot be opened, is left
    // untouched (see folder()).
    explicit PrefStore(Engine& engine);
    // Writes changes not yet on disk (made after the last frame ended).
    ~PrefStore() override;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // --- Queries --------------------------------------------------------------------------------
    [[nodiscard]] bool HasKey(std::string_view key) const;
    // The stored int; 0 when the key is absent or holds a float.
    [[nodiscard]] int32_t GetInt(std::string_view key) const;
    // The stored float; 0.0 when the key is absent or holds an int.
    [[nodiscard]] float GetFloat(std::string_view key) const;
    // The stored value of either type, or nothing when absent (for tools).
    [[nodiscard]] std::optional<PrefValue> Get(std::string_view key) const;
    // Every key, sorted (for tools).
    [[nodiscard]] std::vector<std::string> Keys() const;

    // --- Changes --------------------------------------------------------------------------------
    // Stores the value, replacing a value of either type. Setting the value a key already holds
    // changes nothing and writes nothing.
    void SetInt(std::string_view key, int32_t value);
    // Precondition: value is finite. NaN and infinities are refused with an error (JSON cannot
    // hold them, and one would make the whole file unreadable); the old value stays.
    void SetFloat(std::string_view key, float value);
    // Read-modify-write of a counter: GetInt(key) + delta, saturating at the 32-bit limits.
    // Returns the stored result.
    int32_t AddIntSaturating(std::string_view key, int32_t delta);

    // Called with the key after each change of a stored value.
    Event<const std::string&> OnChanged;

    // --- Save state -----------------------------------------------------------------------------
    // Whether this run may write to the data folder.
    enum class Folder {
        Usable,      // ours: saves go to disk
        MemoryOnly,  // no data folder could be named
        InUse,       // another game holds the folder's lock; nothing is read or written
        NoLock,      // no lock can be had on the folder; nothing is read or written
        Unreadable,  // a save in it cannot be opened; it is left as it is and never written over
    };
    [[nodiscard]] Folder folder() const { return folder_; }
    // Why the last write failed or writing is refused; empty once a write has succeeded (and
    // before the first). A failed write is tried again with the next change.
    [[nodiscard]] const std::string& saveProblem() const { return saveProblem_; }
    [[nodiscard]] bool saveFailed() const { return !saveProblem_.empty(); }
    // The line to show the player while something is wrong, or empty: "Progress could not be
    // saved: <reason>", or that the folder is in use by another game or cannot be locked.
    [[nodiscard]] std::string notice() const;

    // --- Tools ----------------------------------------------------------------------------------
    // The main file's path; empty when the store works in memory only.
    [[nodiscard]] const std::filesystem::path& filePath() const { return mainPath_; }
    // True while some change has not reached the disk (a write failed, or the frame has not
    // ended yet).
    [[nodiscard]] bool hasUnsavedChanges() const { return unsaved_; }
    // Writes now whatever has not reached the disk (what the destructor would write), so a
    // caller can report the state the run ends in. True when nothing is left unsaved.
    bool Flush();

    void OnFrameEnd() override;

private:
    using Values = std::map<std::string, PrefValue, std::less<>>;

    bool TakeLock();
    void RemoveLeftoverTemps();
    void Load();
    void MarkUnreadable(const std::filesystem::path& file, const std::string& reason);
    void Store(std::string_view key, PrefValue value);
    bool Save();
    // Renames a damaged file to <name>.damaged-N; logs and returns nothing when that fails.
    std::optional<std::filesystem::path> SetAside(const std::filesystem::path& damaged);
    bool KeepBackup();

    std::filesystem::path dir_;
    std::filesystem::path mainPath_;
    std::filesystem::path tempPath_;
    std::filesystem::path backupPath_;
    Values values_;
    bool changedThisFrame_ = false;     // something changed since the last frame end
    bool unsaved_ = false;              // memory differs from the main file
    bool mainSetAsidePending_ = false;  // a damaged main file could not be moved out of the way
    Folder folder_ = Folder::Usable;
    std::string saveProblem_;
    std::unique_ptr<FolderLock> lock_;  // held for the store's lifetime
    std::string inUseBy_;               // who holds the folder, as the host's lock put it
};

}  // namespace cl
