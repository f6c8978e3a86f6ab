#include "platform/prefs/PrefStore.h"

// The file. prefs.json holds one JSON object with exactly two members, each an object from key to
// value:
//   {"floats": {"SoundVolume": 1.0}, "ints": {"PlayerCash": 5000, "Vehicle0": 1}}
// Ints are whole numbers within 32 bits; floats are numbers within the float range. A key stands
// under one of the two only. Anything else makes the file damaged.
//
// A write (at the end of a frame that changed something): the whole store goes to prefs.json.tmp,
// which is flushed to disk; the current prefs.json becomes prefs.json.bak (a hard link, or a copy
// where links are not possible), so the main file exists at every moment; the temp file is
// renamed over prefs.json and the directory is flushed. A crash at any point leaves a good
// prefs.json (old or new).
//
// Loading: a leftover prefs.json.tmp is an interrupted write and is removed. A damaged main file
// is renamed to prefs.json.damaged-N (the first N not taken) and the backup, checked the same
// way, is used instead; a damaged backup goes to prefs.json.bak.damaged-N. Nothing damaged is
// ever overwritten or deleted.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

namespace cl {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string ErrnoText(int err) {
    return std::system_category().message(err);
}

// Quotes a key for log lines, so that empty keys and spaces stay visible.
std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

struct ReadResult {
    enum class Status { Missing, Ok, Damaged };
    Status status = Status::Missing;
    std::map<std::string, PrefValue, std::less<>> values;
    std::string problem;  // what is wrong, when damaged
};

// Far above any real store; a file this large is not ours and is not read whole into memory.
constexpr size_t kMaxFileBytes = size_t(16) << 20;

// The file's bytes; nullopt with errno kept in `err` when it cannot be read (EFBIG when it is
// larger than kMaxFileBytes).
std::optional<std::string> ReadBytes(const fs::path& path, int& err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return std::nullopt;
    }
    std::string bytes;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, size_t(n));
            if (bytes.size() > kMaxFileBytes) {
                ::close(fd);
                err = EFBIG;
                return std::nullopt;
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            err = errno;
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

// Checks the shape described at the top of this file; returns what is wrong, or nothing.
std::optional<std::string> Decode(const json& doc,
                                  std::map<std::string, PrefValue, std::less<>>& out) {
    if (!doc.is_object()) {
        return std::string("the top level is ") + doc.type_name() +
               ", not an object with \"ints\" and \"floats\"";
    }
    for (const auto& [name, member] : doc.items()) {
        if (name != "ints" && name != "floats") {
            return "unexpected member " + Quoted(name) + " at the top level";
        }
        if (!member.is_object()) {
            return Quoted(name) + " is " + member.type_name() + ", not an object";
        }
    }
    if (!doc.contains("ints") || !doc.contains("floats")) {
        return std::string("the top level lacks ") +
               (doc.contains("ints") ? "\"floats\"" : "\"ints\"");
    }
    for (const auto& [key, v] : doc.at("ints").items()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > uint64_t(INT32_MAX)) {
                return "int " + Quoted(key) + " (" + v.dump() + ") is outside the 32-bit range";
            }
            out[key] = int32_t(u);
        } else if (v.is_number_integer()) {
            const auto i = v.get<int64_t>();
            if (i < INT32_MIN || i > INT32_MAX) {
                return "int " + Quoted(key) + " (" + v.dump() + ") is outside the 32-bit range";
            }
            out[key] = int32_t(i);
        } else {
            return "int " + Quoted(key) + " holds " + v.dump() + ", not a whole number";
        }
    }
    for (const auto& [key, v] : doc.at("floats").items()) {
        if (!v.is_number()) {
            return "float " + Quoted(key) + " holds " + v.dump() + ", not a number";
        }
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
            return "float " + Quoted(key) + " (" + v.dump() + ") is outside the float range";
        }
        if (out.contains(key)) {
            return "key " + Quoted(key) + " is stored both as an int and as a float";
        }
        out[key] = float(d);
    }
    return std::nullopt;
}

ReadResult ReadPrefsFile(const fs::path& path) {
    ReadResult r;
    int err = 0;
    std::optional<std::string> bytes = ReadBytes(path, err);
    if (!bytes) {
        if (err == ENOENT) {
            return r;
        }
        r.status = ReadResult::Status::Damaged;
        r.problem = "it cannot be read: " + ErrnoText(err);
        return r;
    }
    r.status = ReadResult::Status::Damaged;
    if (bytes->empty()) {
        r.problem = "the file is empty";
        return r;
    }
    json doc;
    try {
        doc = json::parse(*bytes);
    } catch (const json::exception& e) {
        r.problem = std::string("it is not valid JSON: ") + e.what();
        return r;
    }
    try {
        if (auto problem = Decode(doc, r.values)) {
            r.values.clear();
            r.problem = *problem;
            return r;
        }
    } catch (const json::exception& e) {
        r.values.clear();
        r.problem = std::string("it cannot be decoded: ") + e.what();
        return r;
    }
    r.status = ReadResult::Status::Ok;
    return r;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Writes and flushes a whole file; on failure returns false with errno set and removes nothing.
bool WriteFileDurably(const fs::path& path, const std::string& data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    const int err = errno;
    if (::close(fd) != 0 && ok) {
        return false;
    }
    errno = err;
    return ok;
}

bool SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    // symlink_status: a dangling link is still a name we must not take over.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* f = std::get_if<float>(&a)) {
        // Bitwise, so that -0.0 replaces 0.0.
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return std::get<int32_t>(a) == std::get<int32_t>(b);
}

}  // namespace

PrefStore::PrefStore(Engine& engine) {
    if (!engine.config().dataDir.empty()) {
        dir_ = engine.config().dataDir;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME");
               xdg != nullptr && fs::path(xdg).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
        dir_ = fs::path(xdg) / "commuter-line";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        dir_ = fs::path(home) / ".local" / "share" / "commuter-line";
    } else {
        Log::Error(
            "PrefStore: no data directory was given and neither XDG_DATA_HOME nor HOME is "
            "set; preferences are kept in memory only for this run");
        return;
    }
    mainPath_ = dir_ / "prefs.json";
    tempPath_ = dir_ / "prefs.json.tmp";
    backupPath_ = dir_ / "prefs.json.bak";
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        Log::Error("PrefStore: cannot create the data directory ", dir_.string(), " (",
                   ec.message(), "); changes stay in memory and each change tries again");
    }
    Load();
}

PrefStore::~PrefStore() {
    if (unsaved_) {
        Save();
    }
}

void PrefStore::Load() {
    if (Exists(tempPath_)) {
        // The write it belongs to never reached its rename, so prefs.json is still the saved copy.
        std::error_code ec;
        fs::remove(tempPath_, ec);
        if (ec) {
            Log::Warning("PrefStore: ignored ", tempPath_.string(),
                         ", left over from an interrupted write; it could not be removed (",
                         ec.message(), ")");
        } else {
            Log::Warning("PrefStore: ignored and removed ", tempPath_.string(),
                         ", left over from an interrupted write");
        }
    }

    ReadResult main = ReadPrefsFile(mainPath_);
    if (main.status == ReadResult::Status::Ok) {
        values_ = std::move(main.values);
        return;
    }
    if (main.status == ReadResult::Status::Damaged) {
        if (auto aside = SetAside(mainPath_)) {
            Log::Error("PrefStore: ", mainPath_.string(), " is damaged (", main.problem,
                       "); it was kept as ", aside->string());
        } else {
            Log::Error("PrefStore: ", mainPath_.string(), " is damaged (", main.problem,
                       "); it stays in place and is not overwritten until it can be moved aside");
            mainSetAsidePending_ = true;
        }
    }

    ReadResult backup = ReadPrefsFile(backupPath_);
    if (backup.status == ReadResult::Status::Ok) {
        values_ = std::move(backup.values);
        Log::Warning("PrefStore: using the backup ", backupPath_.string(),
                     main.status == ReadResult::Status::Missing
                         ? " because the main file is missing"
                         : "; the last change may be lost");
        // Put a main file back in place at the first frame end.
        changedThisFrame_ = true;
        unsaved_ = true;
        return;
    }
    if (backup.status == ReadResult::Status::Damaged) {
        const auto aside = SetAside(backupPath_);
        Log::Error("PrefStore: the backup ", backupPath_.string(), " is damaged",
                   main.status == ReadResult::Status::Damaged ? " too" : "", " (", backup.problem,
                   ")", aside ? "; it was kept as " + aside->string() : "");
    }
    if (main.status == ReadResult::Status::Damaged) {
        Log::Warning("PrefStore: no usable copy of the preferences; starting with an empty store");
    }
}

std::optional<fs::path> PrefStore::SetAside(const fs::path& damaged) {
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = damaged;
        aside += ".damaged-" + std::to_string(n);
        if (Exists(aside)) {
            continue;
        }
        std::error_code ec;
        fs::rename(damaged, aside, ec);
        if (ec) {
            Log::Error("PrefStore: cannot move the damaged ", damaged.string(), " to ",
                       aside.string(), " (", ec.message(), ")");
            return std::nullopt;
        }
        return aside;
    }
    Log::Error("PrefStore: no free name to keep the damaged ", damaged.string(),
               " aside; remove old .damaged-N files");
    return std::nullopt;
}

bool PrefStore::KeepBackup() {
    if (!Exists(mainPath_)) {
        return true;  // nothing saved yet, or the damaged main file was moved aside
    }
    if (::unlink(backupPath_.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    if (::link(mainPath_.c_str(), backupPath_.c_str()) == 0) {
        return true;
    }
    // File systems without hard links: copy instead.
    int err = 0;
    std::optional<std::string> bytes = ReadBytes(mainPath_, err);
    if (!bytes) {
        errno = err;
        return false;
    }
    return WriteFileDurably(backupPath_, *bytes);
}

bool PrefStore::Save() {
    if (mainPath_.empty()) {
        return false;  // memory only; said once at start-up
    }
    if (mainSetAsidePending_) {
        if (!SetAside(mainPath_)) {
            return false;  // SetAside logged why; the values stay in memory
        }
        mainSetAsidePending_ = false;
    }

    json doc = {{"ints", json::object()}, {"floats", json::object()}};
    for (const auto& [key, value] : values_) {
        if (const auto* i = std::get_if<int32_t>(&value)) {
            doc["ints"][key] = *i;
        } else {
            doc["floats"][key] = std::get<float>(value);
        }
    }
    std::string text;
    try {
        // Keys that are not valid UTF-8 get replacement characters rather than failing the write.
        text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    } catch (const json::exception& e) {
        Log::Error("PrefStore: cannot encode the preferences (", e.what(),
                   "); the values stay in memory");
        return false;
    }

    auto fail = [&](const char* step, const fs::path& path) {
        const int err = errno;
        ::unlink(tempPath_.c_str());
        Log::Error("PrefStore: cannot ", step, " ", path.string(), " (", ErrnoText(err),
                   "); the values stay in memory and the next change writes them again");
        return false;
    };
    std::error_code ec;
    fs::create_directories(dir_, ec);  // it may have been removed while the game ran
    if (!WriteFileDurably(tempPath_, text)) {
        return fail("write", tempPath_);
    }
    if (!KeepBackup()) {
        return fail("keep the backup", backupPath_);
    }
    if (::rename(tempPath_.c_str(), mainPath_.c_str()) != 0) {
        return fail("replace", mainPath_);
    }
    if (!SyncDirectory(dir_)) {
        const int err = errno;
        Log::Error("PrefStore: cannot flush the directory ", dir_.string(), " (", ErrnoText(err),
                   "); the next change writes the values again");
        return false;
    }
    return true;
}

void PrefStore::OnFrameEnd() {
    if (!changedThisFrame_) {
        return;
    }
    changedThisFrame_ = false;
    if (Save()) {
        unsaved_ = false;
    }
}

bool PrefStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int32_t PrefStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return 0;
    }
    const auto* i = std::get_if<int32_t>(&it->second);
    return i != nullptr ? *i : 0;
}

float PrefStore::GetFloat(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return 0.0f;
    }
    const auto* f = std::get_if<float>(&it->second);
    return f != nullptr ? *f : 0.0f;
}

std::optional<PrefValue> PrefStore::Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<std::string> PrefStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        keys.push_back(key);
    }
    return keys;
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
    Store(key, value);
}

void PrefStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Error("PrefStore: SetFloat(", Quoted(key), ") was given ", value,
                   ", which cannot be stored; the key keeps its value");
        return;
    }
    Store(key, value);
}

int32_t PrefStore::AddIntSaturating(std::string_view key, int32_t delta) {
    const int32_t result = SaturatingAdd(GetInt(key), delta);
    SetInt(key, result);
    return result;
}

void PrefStore::Store(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (SameValue(it->second, value)) {
            return;
        }
        it->second = value;
    } else {
        it = values_.emplace(std::string(key), value).first;
    }
    changedThisFrame_ = true;
    unsaved_ = true;
    const std::string changed = it->first;  // a handler may store other keys meanwhile
    OnChanged.Invoke(changed);
}

}  // namespace cl
