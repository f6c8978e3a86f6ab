#include "platform/prefs/PrefStore.h"
#include "platform/core/BitCast.h"

// The file. prefs.json holds one JSON object with two members, each an object from key to value,
// and a checksum:
//   {"crc32": 1234567890, "floats": {"SoundVolume": 1.0}, "ints": {"PlayerCash": 5000}}
// Ints are whole numbers within 32 bits; floats are numbers within the float range. A key stands
// under one of the two only. "crc32" is the CRC-32 of {"floats":...,"ints":...} as compact JSON,
// so damage that still parses (a flipped letter in a key) is caught; files written before it was
// added have none and load as they are. Anything else makes the file damaged.
//
// The folder. A FolderLock is held while a store uses the folder (natively flock on the folder
// and on prefs.lock, see FolderLock.h); a second game on it reads and writes nothing and says the
// folder is in use. Where no lock can be had at all the store does the same and says so. A save
// that exists but cannot be opened (no permission, a path through a file) is not damage: the folder
// cannot hold saves this run, the file is left alone and nothing is written over it. A name that is
// not a regular file (a FIFO, a directory) is damage, found without reading it.
//
// A write (at the end of a frame that changed something): the whole store goes to
// prefs.json.tmp-<pid>, which is flushed to disk; the current prefs.json becomes prefs.json.bak (a
// hard link, or a copy where links are not possible), so the main file exists at every moment; the
// temp file is renamed over prefs.json and the directory is flushed. A crash at any point leaves a
// good prefs.json (old or new).
//
// Loading: a leftover prefs.json.tmp is an interrupted write and is removed. A damaged main file
// is renamed to prefs.json.damaged-N (the first N not taken) and the backup, checked the same
// way, is used instead; a damaged backup goes to prefs.json.bak.damaged-N. Nothing damaged is
// ever overwritten or deleted.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/InputFile.h"

namespace cl {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string ErrnoText(int err) {
    return std::system_category().message(err);
}

// A key longer than this is cut in log lines (a damaged file may hold one of megabytes).
constexpr size_t kExcerptBytesForKeys = 60;

std::string Cut(std::string text, size_t max);

// Quotes a key for log lines, so that empty keys and spaces stay visible.
std::string Quoted(std::string_view key) {
    return "\"" + Cut(std::string(key.substr(0, kExcerptBytesForKeys + 1)), kExcerptBytesForKeys) +
           "\"";
}

struct ReadResult {
    enum class Status { Missing, Ok, Damaged, Unreadable };
    Status status = Status::Missing;
    std::map<std::string, PrefValue, std::less<>> values;
    std::string problem;  // what is wrong, when damaged
};

// Far above any real store (a few hundred bytes); a file this large is not ours and is not read
// whole into memory.
constexpr size_t kMaxFileBytes = size_t(16) << 20;

// The file's bytes; nullopt with errno kept in `err` when it cannot be read (EFBIG when it is
// larger than kMaxFileBytes). A name that is not a regular file is never read (a FIFO would block
// until someone writes to it): nullopt with `notRegular` naming its kind.
std::optional<std::string> ReadBytes(const fs::path& path, int& err,
                                     const char** notRegular = nullptr) {
    InputFile f = ReadInputFile(path, kMaxFileBytes);
    switch (f.status) {
        case InputFile::Status::Ok:
            return std::move(f.bytes);
        case InputFile::Status::NotRegular:
            err = 0;
            if (notRegular != nullptr) {
                *notRegular = f.kind;
            }
            return std::nullopt;
        case InputFile::Status::TooLarge:
            err = EFBIG;
            return std::nullopt;
        case InputFile::Status::Missing:
        case InputFile::Status::Unreadable:
            break;
    }
    err = f.err;
    return std::nullopt;
}

// Far deeper than the file's own shape (the top object, then "ints" and "floats"); the library's
// dump() recurses once per level, so a value nested 100,000 deep would overflow the stack.
constexpr int kMaxDepth = 16;

// Whether the text nests objects and arrays deeper than kMaxDepth, found without building
// anything (the library's parser keeps its own stack, so this cannot overflow). Syntax errors are
// left for the real parse to report.
bool NestsTooDeep(const std::string& text) {
    struct DepthCheck : json::json_sax_t {
        int depth = 0;
        bool tooDeep = false;
        bool Open() {
            tooDeep = ++depth > kMaxDepth;
            return !tooDeep;  // stops the parse at once
        }
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return Open(); }
        bool key(string_t&) override { return true; }
        bool end_object() override { return --depth, true; }
        bool start_array(std::size_t) override { return Open(); }
        bool end_array() override { return --depth, true; }
        bool parse_error(std::size_t, const std::string&, const json::exception&) override {
            return false;
        }
    } check;
    json::sax_parse(text, &check);
    return check.tooDeep;
}

// At most this many bytes of anything from the file go into a log line.
constexpr size_t kExcerptBytes = 40;

std::string Cut(std::string text, size_t max) {
    if (text.size() > max) {
        text.resize(max);
        text += "...";
    }
    return text;
}

// A stored value as an error line shows it: numbers and short strings as written, a long string
// cut, an array or object by its kind (its contents may be anything).
std::string Excerpt(const json& v) {
    if (v.is_structured()) {
        return std::string("an ") + v.type_name();
    }
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        const json cut = text.substr(0, kExcerptBytes);
        return cut.dump(-1, ' ', false, json::error_handler_t::replace) +
               (text.size() > kExcerptBytes ? "..." : "");
    }
    return Cut(v.dump(), kExcerptBytes);
}

constexpr const char* kChecksumMember = "crc32";

uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Over the values as compact JSON: the same on writing and on reading back, whatever the layout
// of the file. Keys that are not valid UTF-8 are written with replacement characters, so they
// are counted that way here too.
uint32_t Checksum(const json& floats, const json& ints) {
    const json values = {{"floats", floats}, {"ints", ints}};
    return Crc32(values.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Checks the shape described at the top of this file; returns what is wrong, or nothing.
std::optional<std::string> Decode(const json& doc,
                                  std::map<std::string, PrefValue, std::less<>>& out) {
    if (!doc.is_object()) {
        return std::string("the top level is ") + doc.type_name() +
               ", not an object with \"ints\" and \"floats\"";
    }
    for (const auto& [name, member] : doc.items()) {
        if (name == kChecksumMember) {
            if (!member.is_number_unsigned() || member.get<uint64_t>() > UINT32_MAX) {
                return std::string("the checksum is ") + Excerpt(member) + ", not a 32-bit number";
            }
            continue;
        }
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
    if (doc.contains(kChecksumMember) &&
        doc.at(kChecksumMember).get<uint64_t>() != Checksum(doc.at("floats"), doc.at("ints"))) {
        return "the checksum does not match the stored values";
    }
    for (const auto& [key, v] : doc.at("ints").items()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > uint64_t(INT32_MAX)) {
                return "int " + Quoted(key) + " (" + Excerpt(v) + ") is outside the 32-bit range";
            }
            out[key] = int32_t(u);
        } else if (v.is_number_integer()) {
            const auto i = v.get<int64_t>();
            if (i < INT32_MIN || i > INT32_MAX) {
                return "int " + Quoted(key) + " (" + Excerpt(v) + ") is outside the 32-bit range";
            }
            out[key] = int32_t(i);
        } else {
            return "int " + Quoted(key) + " holds " + Excerpt(v) + ", not a whole number";
        }
    }
    for (const auto& [key, v] : doc.at("floats").items()) {
        if (!v.is_number()) {
            return "float " + Quoted(key) + " holds " + Excerpt(v) + ", not a number";
        }
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
            return "float " + Quoted(key) + " (" + Excerpt(v) + ") is outside the float range";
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
    const char* notRegular = nullptr;
    std::optional<std::string> bytes = ReadBytes(path, err, &notRegular);
    if (!bytes) {
        if (notRegular != nullptr) {
            r.status = ReadResult::Status::Damaged;
            r.problem =
                std::string("it cannot be read: it is a ") + notRegular + ", not a regular file";
        } else if (err == EFBIG) {
            r.status = ReadResult::Status::Damaged;
            r.problem = "it is larger than any save";
        } else if (err != ENOENT) {
            // Permissions, a path through a file, an I/O error: the bytes may be fine.
            r.status = ReadResult::Status::Unreadable;
            r.problem = ErrnoText(err);
        }
        return r;
    }
    r.status = ReadResult::Status::Damaged;
    if (bytes->empty()) {
        r.problem = "the file is empty";
        return r;
    }
    if (NestsTooDeep(*bytes)) {
        r.problem = "it nests values deeper than " + std::to_string(kMaxDepth) + " levels";
        return r;
    }
    json doc;
    try {
        doc = json::parse(*bytes);
    } catch (const json::exception& e) {
        // The library's text quotes the last token read, which may be megabytes long.
        r.problem = "it is not valid JSON: " + Cut(e.what(), 200);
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
        r.problem = "it cannot be decoded: " + Cut(e.what(), 200);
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
        return BitCast<uint32_t>(*f) == BitCast<uint32_t>(std::get<float>(b));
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
        folder_ = Folder::MemoryOnly;
        saveProblem_ = "no data folder (neither XDG_DATA_HOME nor HOME is set)";
        return;
    }
    mainPath_ = dir_ / "prefs.json";
    tempPath_ = dir_ / ("prefs.json.tmp-" + std::to_string(::getpid()));
    backupPath_ = dir_ / "prefs.json.bak";
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        saveProblem_ =
            "the data folder " + dir_.string() + " cannot be created (" + ec.message() + ")";
        Log::Error("PrefStore: ", saveProblem_,
                   "; changes stay in memory and each change tries again");
        return;  // nothing to read, and no folder to lock yet
    }
    if (!TakeLock()) {
        return;
    }
    Load();
}

PrefStore::~PrefStore() {
    if (unsaved_) {
        Save();
    }
    if (lock_) {
        lock_->Release();  // the folder is free after the last write
    }
}

bool PrefStore::TakeLock() {
    lock_ = MakeFolderLock();
    const FolderLockResult taken = lock_->Take(dir_);
    if (taken.state == FolderLockResult::State::Held) {
        return true;
    }
    if (taken.state == FolderLockResult::State::InUse) {
        folder_ = Folder::InUse;
        // A host's lock may say who has the folder in the player's words ("the game is open in
        // another tab"); the native one names the folder.
        inUseBy_ = taken.reason;
        saveProblem_ = inUseBy_.empty()
                           ? "the data folder " + dir_.string() + " is in use by another game"
                           : inUseBy_;
        Log::Error("PrefStore: ", saveProblem_, "; this one reads and writes nothing there");
    } else {
        // Without a lock a second game could write over this one's progress unseen; better to
        // say so and save nothing.
        folder_ = Folder::NoLock;
        saveProblem_ =
            "the data folder " + dir_.string() + " cannot be locked (" + taken.reason + ")";
        Log::Error("PrefStore: ", saveProblem_, "; this game reads and writes nothing there");
    }
    lock_.reset();
    return false;
}

void PrefStore::RemoveLeftoverTemps() {
    // Each writer has its own temp name; under the lock any of them left is from a write that
    // never reached its rename, so prefs.json is still the saved copy.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "prefs.json.tmp" && !name.starts_with("prefs.json.tmp-")) {
            continue;
        }
        std::error_code rm;
        fs::remove(entry.path(), rm);
        if (rm) {
            Log::Warning("PrefStore: ignored ", entry.path().string(),
                         ", left over from an interrupted write; it could not be removed (",
                         rm.message(), ")");
        } else {
            Log::Warning("PrefStore: ignored and removed ", entry.path().string(),
                         ", left over from an interrupted write");
        }
    }
}

void PrefStore::Load() {
    RemoveLeftoverTemps();

    ReadResult main = ReadPrefsFile(mainPath_);
    if (main.status == ReadResult::Status::Ok) {
        values_ = std::move(main.values);
        return;
    }
    if (main.status == ReadResult::Status::Unreadable) {
        MarkUnreadable(mainPath_, main.problem);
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
    if (backup.status == ReadResult::Status::Unreadable) {
        MarkUnreadable(backupPath_, backup.problem);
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

void PrefStore::MarkUnreadable(const fs::path& file, const std::string& reason) {
    // It may hold newer progress than anything readable, so it is neither set aside nor
    // replaced; the game runs on an empty store that is not saved.
    folder_ = Folder::Unreadable;
    saveProblem_ = file.string() + " cannot be read (" + reason + ")";
    Log::Error("PrefStore: the data folder ", dir_.string(), " cannot hold saves: ", saveProblem_,
               "; it is left as it is and this run keeps progress in memory only");
}

std::string PrefStore::notice() const {
    if (folder_ == Folder::InUse && !inUseBy_.empty()) {
        std::string text = inUseBy_ + ": progress is not saved";
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    if (folder_ == Folder::InUse) {
        return "The data folder " + dir_.string() +
               " is in use by another game: progress is not saved";
    }
    if (folder_ == Folder::NoLock) {
        return "The data folder " + dir_.string() + " cannot be locked: progress is not saved";
    }
    return saveProblem_.empty() ? std::string() : "Progress could not be saved: " + saveProblem_;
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
    if (folder_ != Folder::Usable) {
        return false;  // said once at start-up; saveProblem_ keeps the reason
    }
    if (mainSetAsidePending_) {
        if (!SetAside(mainPath_)) {
            saveProblem_ = "the damaged " + mainPath_.string() + " cannot be moved aside";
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
        doc[kChecksumMember] = Checksum(doc["floats"], doc["ints"]);
        // Keys that are not valid UTF-8 get replacement characters rather than failing the write.
        text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    } catch (const json::exception& e) {
        saveProblem_ = std::string("the preferences cannot be encoded (") + e.what() + ")";
        Log::Error("PrefStore: ", saveProblem_, "; the values stay in memory");
        return false;
    }

    auto fail = [&](const char* step, const fs::path& path) {
        const int err = errno;
        ::unlink(tempPath_.c_str());
        saveProblem_ =
            std::string("cannot ") + step + " " + path.string() + " (" + ErrnoText(err) + ")";
        Log::Error("PrefStore: ", saveProblem_,
                   "; the values stay in memory and the next change writes them again");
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
        saveProblem_ = "cannot flush the directory " + dir_.string() + " (" + ErrnoText(err) + ")";
        Log::Error("PrefStore: ", saveProblem_, "; the next change writes the values again");
        return false;
    }
    saveProblem_.clear();
    return true;
}

bool PrefStore::Flush() {
    changedThisFrame_ = false;
    if (unsaved_ && Save()) {
        unsaved_ = false;
    }
    return !unsaved_;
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
