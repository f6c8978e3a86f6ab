#include "platform/prefs/PrefStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/BitCast.h"
#include "support/EngineFixture.h"
#include "support/NativeOnly.h"

namespace cl {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::TempDir;

// Replaces the whole file. The string is written by its length, so embedded NUL bytes reach the
// disk, and binary mode keeps line ends as they are.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Tells a file that cannot be opened (nullopt) from an empty one (""), a difference the damage
// cases depend on.
std::optional<std::string> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream s;
    // Streaming an empty file sets the failbit on s because nothing was inserted, but str() still
    // returns "" as wanted.
    s << in.rdbuf();
    return s.str();
}

// The main file as the next run would see it; a JSON null when it is missing or unparsable.
json OnDisk(const fs::path& dir) {
    auto bytes = ReadBytes(dir / "prefs.json");
    if (!bytes) {
        return nullptr;
    }
    // With exceptions off, a failed parse gives a discarded value. Its is_object() is false, just
    // as for null, so callers can test for a readable file with that one check.
    return json::parse(*bytes, nullptr, false);
}

// Gives each test its own empty directory and log capture. Engines are locals of the test body, so
// they are destroyed, and do their last write, before dir goes away.
class PrefStoreTest : public ::testing::Test {
protected:
    // Points the store at the test's directory. Two calls give the same folder, which is how a
    // test models a restart.
    EngineConfig Config() const {
        EngineConfig c;
        c.dataDir = dir.path().string();
        return c;
    }
    fs::path File(const std::string& name) const { return dir.path() / name; }

    LogCapture log;
    TempDir dir;
};

TEST_F(PrefStoreTest, EmptyStoreReadsEveryKeyAsAbsent) {
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    // The empty string is in the list on purpose: it is looked up like other keys and must read as
    // absent.
    for (const char* key : {"PlayerCash", "SoundVolume", "", "Vehicle0"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
        EXPECT_EQ(prefs.GetInt(key), 0) << key;
        EXPECT_EQ(prefs.GetFloat(key), 0.0f) << key;
        EXPECT_FALSE(prefs.Get(key).has_value()) << key;
    }
    EXPECT_TRUE(prefs.Keys().empty());
    engine.Step(1.0f / 60);
    EXPECT_FALSE(fs::exists(File("prefs.json"))) << "a frame without changes writes nothing";
    // A missing file is the normal state on a first start, so it must cause neither an error nor a
    // warning.
    EXPECT_EQ(log.CountLevel(LogLevel::Error) + log.CountLevel(LogLevel::Warning), 0);
}

// The getters do not convert. Int 7 read as a float gives 0.0, not 7.0, and float 0.5 read as an
// int gives 0. After Count becomes the float 2.5, GetInt gives 0 rather than the old 7 or a
// truncated 2.
TEST_F(PrefStoreTest, ReadingAsTheOtherTypeGivesZero) {
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    prefs.SetInt("Count", 7);
    prefs.SetFloat("Volume", 0.5f);
    EXPECT_EQ(prefs.GetFloat("Count"), 0.0f);
    EXPECT_EQ(prefs.GetInt("Volume"), 0);
    // A set of the other type replaces the value and its type.
    prefs.SetFloat("Count", 2.5f);
    EXPECT_EQ(prefs.GetInt("Count"), 0);
    EXPECT_EQ(prefs.GetFloat("Count"), 2.5f);
}

TEST_F(PrefStoreTest, ValuesRoundTripThroughANewEngine) {
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"Zero", 0}, {"Minus", -1}, {"Max", INT32_MAX}, {"Min", INT32_MIN}, {"PlayerCash", 5000}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"Tenth", 0.1f},      {"One", 1.0f},          {"NegZero", -0.0f},     {"Big", FLT_MAX},
        {"Lowest", -FLT_MAX}, {"Tiny", FLT_TRUE_MIN}, {"Third", 1.0f / 3.0f}, {"Pi", 3.14159274f}};
    {
        Engine engine(Config());
        PrefStore& prefs = engine.System<PrefStore>();
        for (const auto& [k, v] : ints) {
            prefs.SetInt(k, v);
        }
        for (const auto& [k, v] : floats) {
            prefs.SetFloat(k, v);
        }
        prefs.SetFloat("Switched", 1.5f);
        prefs.SetInt("Switched", 3);  // the later type wins on disk too
        engine.Step(1.0f / 60);
    }
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    for (const auto& [k, v] : ints) {
        EXPECT_TRUE(prefs.HasKey(k)) << k;
        EXPECT_EQ(prefs.GetInt(k), v) << k;
    }
    for (const auto& [k, v] : floats) {
        ASSERT_TRUE(prefs.HasKey(k)) << k;
        EXPECT_EQ(cl::BitCast<uint32_t>(prefs.GetFloat(k)), cl::BitCast<uint32_t>(v)) << k;
    }
    EXPECT_EQ(prefs.GetInt("Switched"), 3);
    EXPECT_EQ(prefs.Keys().size(), ints.size() + floats.size() + 1);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(PrefStoreTest, KeysAreCaseSensitive) {
    {
        Engine engine(Config());
        PrefStore& prefs = engine.System<PrefStore>();
        prefs.SetInt("PlayerCash", 5000);
        EXPECT_FALSE(prefs.HasKey("playerCash"));
        EXPECT_EQ(prefs.GetInt("playerCash"), 0);
        // This has to create a second key. If lookups folded case, it would overwrite the 5000
        // checked on the next line.
        prefs.SetInt("playerCash", 12);
        EXPECT_EQ(prefs.GetInt("PlayerCash"), 5000);
        engine.Step(1.0f / 60);
    }
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    EXPECT_EQ(prefs.GetInt("PlayerCash"), 5000);
    EXPECT_EQ(prefs.GetInt("playerCash"), 12);
    EXPECT_FALSE(prefs.HasKey("PLAYERCASH"));
}

// Adds the level reward during Update and looks at the disk during LateUpdate of the same frame.
class CashEarner : public Component {
public:
    // Makes its change a single time, so later frames stay without changes from this component and
    // must not write.
    void Update() override {
        if (!done) {
            done = true;
            engine().System<PrefStore>().AddIntSaturating("PlayerCash", 5000);
        }
    }
    void LateUpdate() override {
        // Looks once, after the change was made, so a file written in a later frame cannot affect
        // the result.
        if (done && !looked) {
            looked = true;
            onDiskDuringFrame = OnDisk(dataDir).is_object();
        }
    }
    // Has to be set by the test before the first LateUpdate that follows the change.
    fs::path dataDir;
    bool done = false;
    bool looked = false;
    // Starts as true, so the test's EXPECT_FALSE passes only if LateUpdate really looked and found
    // no file.
    bool onDiskDuringFrame = true;
};

TEST_F(PrefStoreTest, AChangeReachesTheDiskAtTheEndOfItsFrame) {
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    auto* earner = engine.CreateObject("Earner")->AddComponent<CashEarner>();
    earner->dataDir = dir.path();
    engine.Step(1.0f / 60);  // Start
    engine.Step(1.0f / 60);  // Update changes, LateUpdate looks, frame end writes
    ASSERT_TRUE(earner->looked);
    EXPECT_FALSE(earner->onDiskDuringFrame);
    EXPECT_EQ(OnDisk(dir.path())["ints"]["PlayerCash"], 5000);
    EXPECT_FALSE(prefs.hasUnsavedChanges());

    // A change between frames waits for the next frame end.
    prefs.SetFloat("SoundVolume", 0.25f);
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    // The write of the earlier frame is still what is on disk: a setter alone does not touch the
    // file.
    EXPECT_FALSE(OnDisk(dir.path())["floats"].contains("SoundVolume"));
    engine.Step(1.0f / 60);
    // 0.25 is exact in binary, so the number parsed as a double equals the float without a
    // tolerance.
    EXPECT_EQ(OnDisk(dir.path())["floats"]["SoundVolume"], 0.25f);

    // The backup is the file as it was before the last write.
    auto backup = json::parse(ReadBytes(File("prefs.json.bak")).value_or(""), nullptr, false);
    // Two writes have happened: the first held just the cash, the second added SoundVolume. The
    // backup must therefore be the first one.
    EXPECT_EQ(backup["ints"]["PlayerCash"], 5000);
    EXPECT_FALSE(backup["floats"].contains("SoundVolume"));

    // Frames without a change do not write: a file removed behind the store's back stays gone,
    // also when a key is set to the value it already holds.
    fs::remove(File("prefs.json"));
    prefs.SetInt("PlayerCash", 5000);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(fs::exists(File("prefs.json")));
    // 5001 differs from the stored 5000, so the store has something to save again and the frame
    // end creates the missing file anew.
    prefs.SetInt("PlayerCash", 5001);
    engine.Step(1.0f / 60);
    EXPECT_EQ(OnDisk(dir.path())["ints"]["PlayerCash"], 5001);
}

TEST_F(PrefStoreTest, ChangesMadeAfterTheLastFrameAreWrittenWhenTheEngineGoes) {
    {
        Engine engine(Config());
        // No frame is stepped after this, so the value can reach the disk only while the engine is
        // being destroyed. The scope has to close before the file is read.
        engine.System<PrefStore>().SetInt("UserConsent", 1);
    }
    EXPECT_EQ(OnDisk(dir.path())["ints"]["UserConsent"], 1);
}

TEST_F(PrefStoreTest, OnChangedNamesEachChangedKey) {
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    std::vector<std::string> changed;
    // No frame is stepped in this test, so the names must arrive from the setters themselves, in
    // call order and with repeats: LevelsUnlocked is expected twice, for 1 and for 3.
    prefs.OnChanged.Subscribe([&](const std::string& key) { changed.push_back(key); });
    prefs.SetInt("LevelsUnlocked", 1);
    prefs.SetInt("LevelsUnlocked", 1);  // same value: no change
    prefs.SetFloat("MusicVolume", 1.0f);
    prefs.SetInt("LevelsUnlocked", 3);
    prefs.SetFloat("MusicVolume", NAN);  // refused
    EXPECT_EQ(changed,
              (std::vector<std::string>{"LevelsUnlocked", "MusicVolume", "LevelsUnlocked"}));
}

// JSON has no number for NaN or infinity. If one were stored, the file could not give it back as a
// number, and the loader rejects a whole file for one bad entry, so the setter has to stop it.
TEST_F(PrefStoreTest, NonFiniteFloatsAreRefusedAndTheFileStaysReadable) {
    {
        Engine engine(Config());
        PrefStore& prefs = engine.System<PrefStore>();
        prefs.SetFloat("SoundVolume", 0.5f);
        for (float bad : {NAN, INFINITY, -INFINITY}) {
            // Cleared for each value, so that each refusal must log its own line instead of
            // passing on the previous one.
            log.Clear();
            prefs.SetFloat("SoundVolume", bad);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "SetFloat(\"SoundVolume\")")) << bad;
            EXPECT_EQ(prefs.GetFloat("SoundVolume"), 0.5f) << bad;
        }
        // A refused set of a new key must leave no entry behind, not even one holding 0.
        prefs.SetFloat("Fresh", NAN);
        EXPECT_FALSE(prefs.HasKey("Fresh"));
        engine.Step(1.0f / 60);
    }
    // Drops the refusals logged above; the count below is about loading the file.
    log.Clear();
    Engine engine(Config());
    EXPECT_EQ(engine.System<PrefStore>().GetFloat("SoundVolume"), 0.5f);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

// Signed overflow is undefined in C++, so the sum cannot simply be computed in 32 bits and checked
// afterwards. The cases go through both limits and through both signs.
TEST(SaturatingAdd, ClampsAtTheLimitsInsteadOfWrapping) {
    struct Case {
        int32_t a, b, sum;
    };
    // The rows around INT32_MAX pin the exact edge for adding 5000: from MAX - 4999 the true sum
    // is MAX + 1 and is clamped, from MAX - 5000 it is exactly MAX, and from MAX - 5001 it is MAX
    // - 1 and must not be clamped. MIN + MAX is -1: operands at the limits do not overflow when
    // their signs differ.
    const Case cases[] = {
        {0, 5000, 5000},
        {-700, 500, -200},
        {INT32_MAX - 4999, 5000, INT32_MAX},
        {INT32_MAX - 5000, 5000, INT32_MAX},
        {INT32_MAX - 5001, 5000, INT32_MAX - 1},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, -1, INT32_MIN},
        {INT32_MIN + 10, -500, INT32_MIN},
        {INT32_MIN, INT32_MIN, INT32_MIN},
        {INT32_MIN, INT32_MAX, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    }
}

TEST_F(PrefStoreTest, StoredCountersSaturate) {
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    EXPECT_EQ(prefs.AddIntSaturating("PlayerCash", 5000), 5000);  // absent reads 0
    prefs.SetInt("PlayerCash", INT32_MAX - 100);
    // The true sum would be INT32_MAX + 4900. The return value is the clamped number that is also
    // stored, as the next line checks.
    EXPECT_EQ(prefs.AddIntSaturating("PlayerCash", 5000), INT32_MAX);
    EXPECT_EQ(prefs.GetInt("PlayerCash"), INT32_MAX);
    prefs.SetInt("Debt", INT32_MIN + 1);
    EXPECT_EQ(prefs.AddIntSaturating("Debt", -500), INT32_MIN);
    engine.Step(1.0f / 60);
    EXPECT_EQ(OnDisk(dir.path())["ints"]["PlayerCash"], INT32_MAX);
    // The clamped limits must be written as they are, since one step further would be out of range
    // for the loader.
    EXPECT_EQ(OnDisk(dir.path())["ints"]["Debt"], INT32_MIN);
}

// --- Damaged files -------------------------------------------------------------------------------

constexpr const char* kGoodAB = R"({"floats": {"B": 0.5}, "ints": {"A": 1}})";
// The hand-written samples carry no checksum, yet the cases below expect their values to load. A
// file without one has to stay acceptable.
constexpr const char* kGoodA = R"({"floats": {}, "ints": {"A": 1}})";

// One starting state of the data directory, and what the store must log, load and move aside when
// it starts there.
struct DamageCase {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::optional<std::string> main;  // file contents; nullopt: no file
    std::optional<std::string> backup;
    std::optional<std::string> temp;
    // Used with main unset, because the file and the directory would take the same name.
    bool mainIsDirectory;  // an unreadable main file
    // Empty when nothing can be recovered and the store has to start blank.
    std::map<std::string, PrefValue> expected;
    LogLevel level;      // of the line that reports the problem
    const char* report;  // text in that line
    // Whether the main file must end up as prefs.json.damaged-1; backupAside says the same for
    // prefs.json.bak.damaged-1.
    bool mainAside;
    bool backupAside;
};

constexpr char kGarbageBytes[] = "\x89PNG\r\n\x1a\n\0\0\x17garbage\xff";
// The length is passed explicitly because the data contains NUL bytes, at which a plain C string
// would end; the - 1 drops the literal's own terminator. It has to be defined before kDamageCases,
// which copies it while the file's globals are initialised in order.
const std::string kGarbage(kGarbageBytes, sizeof kGarbageBytes - 1);

// In the optional columns {} means no file, while "" means an empty file. One bad part rejects the
// whole file: in MissingMember the entry A = 1 is well formed, but nothing is expected to load.
// The range rows sit one step past the limits, 2147483648 and -2147483649, and 1e39 exceeds the
// largest float, about 3.4e38. Damage is an Error, whereas a leftover temp file or a missing main
// file with a good backup is just a Warning, and then nothing is moved aside.
const DamageCase kDamageCases[] = {
    {"Empty", "", {}, {}, false, {}, LogLevel::Error, "the file is empty", true, false},
    {"Truncated",
     R"({"floats": {"B": 0.5}, "ints": {"A": 1)",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "not valid JSON",
     true,
     false},
    {"Garbage", kGarbage, {}, {}, false, {}, LogLevel::Error, "not valid JSON", true, false},
    {"TopLevelArray",
     "[1, 2, 3]",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "the top level is array, not an object",
     true,
     false},
    {"UnknownMember",
     R"({"floats": {}, "ints": {}, "strings": {}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "unexpected member \"strings\"",
     true,
     false},
    {"MissingMember",
     R"({"ints": {"A": 1}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "lacks \"floats\"",
     true,
     false},
    {"MemberNotObject",
     R"({"floats": [], "ints": {}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "\"floats\" is array, not an object",
     true,
     false},
    {"IntIsText",
     R"({"floats": {}, "ints": {"A": "5"}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "int \"A\" holds \"5\", not a whole number",
     true,
     false},
    {"IntIsFraction",
     R"({"floats": {}, "ints": {"A": 1.5}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "int \"A\" holds 1.5, not a whole number",
     true,
     false},
    {"FloatIsBool",
     R"({"floats": {"B": true}, "ints": {}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "float \"B\" holds true, not a number",
     true,
     false},
    {"KeyUnderBoth",
     R"({"floats": {"A": 1.0}, "ints": {"A": 1}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "key \"A\" is stored both",
     true,
     false},
    {"IntAboveRange",
     R"({"floats": {}, "ints": {"A": 2147483648}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "int \"A\" (2147483648) is outside the 32-bit range",
     true,
     false},
    {"IntBelowRange",
     R"({"floats": {}, "ints": {"A": -2147483649}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "int \"A\" (-2147483649) is outside the 32-bit range",
     true,
     false},
    {"FloatAboveRange",
     R"({"floats": {"B": 1e39}, "ints": {}})",
     {},
     {},
     false,
     {},
     LogLevel::Error,
     "is outside the float range",
     true,
     false},
    {"Unreadable", {}, {}, {}, true, {}, LogLevel::Error, "cannot be read", true, false},
    {"LeftoverTemp",
     kGoodAB,
     {},
     R"({"floats": {}, "ints": {"A": 9)",
     false,
     {{"A", 1}, {"B", 0.5f}},
     LogLevel::Warning,
     "interrupted write",
     false,
     false},
    {"DamagedMainGoodBackup",
     kGarbage,
     kGoodA,
     {},
     false,
     {{"A", 1}},
     LogLevel::Error,
     "not valid JSON",
     true,
     false},
    {"MissingMainGoodBackup",
     {},
     kGoodA,
     {},
     false,
     {{"A", 1}},
     LogLevel::Warning,
     "because the main file is missing",
     false,
     false},
    {"BothDamaged",
     R"({"floats": {}, "ints": {"A": 1})",
     "",
     {},
     false,
     {},
     LogLevel::Error,
     "is damaged too (the file is empty)",
     true,
     true},
};

// A value nested this deep overflowed the stack of both programs at every start (the library
// writes values out recursively), and the file was never set aside.
std::string NestedDeep(size_t depth) {
    return R"({"floats": {}, "ints": {"A": )" + std::string(depth, '[') + std::string(depth, ']') +
           "}}";
}

const DamageCase kNestingCases[] = {
    {"Nested100000Deep",
     NestedDeep(100000),
     kGoodA,
     {},
     false,
     {{"A", 1}},
     LogLevel::Error,
     "it nests values deeper than 16 levels",
     true,
     false},
    {"NestedInTheChecksum",
     R"({"crc32": )" + std::string(20000, '[') + std::string(20000, ']') +
         R"(, "floats": {}, "ints": {}})",
     kGoodA,
     {},
     false,
     {{"A", 1}},
     LogLevel::Error,
     "it nests values deeper than 16 levels",
     true,
     false},
    {"NestedJustTooDeep",
     NestedDeep(15),
     kGoodA,
     {},
     false,
     {{"A", 1}},
     LogLevel::Error,
     "it nests values deeper than 16 levels",
     true,
     false},
    // Within the bound it is the ordinary wrong-type damage.
    {"NestedWithinTheBound",
     NestedDeep(14),
     kGoodA,
     {},
     false,
     {{"A", 1}},
     LogLevel::Error,
     "int \"A\" holds an array, not a whole number",
     true,
     false},
};

class PrefStoreDamage : public PrefStoreTest, public ::testing::WithParamInterface<DamageCase> {};

// Runs in three stages: plant the files, check what startup logged, loaded and moved, then change
// a value and check that normal saving works again.
TEST_P(PrefStoreDamage, IsReportedKeptAsideAndRecoveredFrom) {
    const DamageCase& c = GetParam();
    if (c.main) {
        WriteBytes(File("prefs.json"), *c.main);
    }
    if (c.mainIsDirectory) {
        fs::create_directory(File("prefs.json"));
    }
    if (c.backup) {
        WriteBytes(File("prefs.json.bak"), *c.backup);
    }
    if (c.temp) {
        WriteBytes(File("prefs.json.tmp"), *c.temp);
    }

    // The files are in place before the engine exists. No frame is stepped before the checks
    // below, so reporting and recovery must be finished once the store can be obtained.
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();

    bool reported = false;
    for (const LogLine& line : log.Lines()) {
        if (line.level == c.level && line.text.find(c.report) != std::string::npos) {
            reported = true;
            // The backup's path begins with the same text, so this also holds for BothDamaged,
            // whose expected line is about prefs.json.bak.
            EXPECT_NE(line.text.find(dir.path().string() + "/prefs.json"), std::string::npos)
                << "names the file: " << line.text;
        }
    }
    EXPECT_TRUE(reported) << "no " << LogLevelName(c.level) << " line with: " << c.report;

    std::map<std::string, PrefValue> got;
    for (const std::string& key : prefs.Keys()) {
        // Relies on Get having a value for each key that Keys lists.
        got[key] = *prefs.Get(key);
    }
    // PrefValue equality includes the type, so an int 1 that came back as the float 1.0 would fail
    // here.
    EXPECT_EQ(got, c.expected);

    // Checks one possible moved file. bytes is nullopt when a directory stood in for the main
    // file, and then just its existence is checked.
    auto checkAside = [&](const char* aside, const std::optional<std::string>& bytes,
                          bool expectAside) {
        if (!expectAside) {
            EXPECT_FALSE(fs::exists(File(aside))) << aside;
            return;
        }
        EXPECT_TRUE(fs::exists(File(aside))) << aside;
        if (bytes) {
            EXPECT_EQ(ReadBytes(File(aside)), bytes) << aside << " keeps the damaged bytes";
        }
    };
    checkAside("prefs.json.damaged-1", c.main, c.mainAside);
    checkAside("prefs.json.bak.damaged-1", c.backup, c.backupAside);
    // Checked before the next write, so startup itself must have removed the leftover temp file.
    EXPECT_FALSE(fs::exists(File("prefs.json.tmp")));

    // The store goes on working, and the next write leaves a good main file beside the kept one.
    prefs.SetInt("After", 1);
    engine.Step(1.0f / 60);
    json disk = OnDisk(dir.path());
    // Stops the test here if the file is missing or unreadable, because the lines below index into
    // it as an object.
    ASSERT_TRUE(disk.is_object());
    EXPECT_EQ(disk["ints"]["After"], 1);
    for (const auto& [key, value] : c.expected) {
        // Recovered values must be written back with the new key. After DamagedMainGoodBackup the
        // new main file has to hold A as well as After, or the recovery would last for a single
        // run.
        EXPECT_TRUE(disk["ints"].contains(key) || disk["floats"].contains(key)) << key;
    }
    // Checked again after the write, which must not touch the file that was kept aside. The
    // directory case has no bytes to compare.
    if (c.mainAside && c.main) {
        EXPECT_EQ(ReadBytes(File("prefs.json.damaged-1")), c.main);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Nesting, PrefStoreDamage, ::testing::ValuesIn(kNestingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 10 MB string in a save became a 10 MB log line; whatever the file holds, the line that reports
// it quotes a short excerpt.
TEST_F(PrefStoreTest, ErrorLinesQuoteOnlyAShortExcerptOfTheFile) {
    const std::string huge(10'000'000, 'x');
    struct Case {
        const char* name;
        std::string main;
        const char* report;
    };
    const Case cases[] = {
        {"HugeStringValue", R"({"floats": {}, "ints": {"A": ")" + huge + R"("}})",
         "int \"A\" holds \"xxxxxxxx"},
        {"HugeKey", R"({"floats": {}, "ints": {")" + huge + R"(": "a"}})", "int \"xxxxxxxx"},
        {"HugeChecksum", R"({"crc32": ")" + huge + R"(", "floats": {}, "ints": {}})",
         "the checksum is \"xxxx"},
        {"HugeTokenThenBadByte", R"({"floats": {}, "ints": {"A": ")" + huge + "\x01",
         "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        WriteBytes(File("prefs.json"), c.main);
        log.Clear();
        Engine engine(Config());
        EXPECT_TRUE(engine.System<PrefStore>().Keys().empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.report));
        EXPECT_TRUE(fs::exists(File("prefs.json.damaged-1")));
        for (const LogLine& line : log.Lines()) {
            EXPECT_LT(line.text.size(), 600u) << line.text.substr(0, 300);
        }
    }
}

TEST_F(PrefStoreTest, ADamagedMainFileFallsBackToTheLastGoodWrite) {
    {
        Engine engine(Config());
        PrefStore& prefs = engine.System<PrefStore>();
        prefs.SetInt("LevelsUnlocked", 3);
        // Two frames make two writes. The file from this one, with just LevelsUnlocked, becomes
        // the backup when the next frame writes PlayerCash too.
        engine.Step(1.0f / 60);
        prefs.SetInt("PlayerCash", 5000);
        engine.Step(1.0f / 60);
    }
    // The disk loses the end of the main file.
    const std::string whole = ReadBytes(File("prefs.json")).value();
    // Half of the text lacks the closing brace of the outer object, so it cannot parse.
    const std::string cut = whole.substr(0, whole.size() / 2);
    WriteBytes(File("prefs.json"), cut);

    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, File("prefs.json").string() + " is damaged"));
    EXPECT_EQ(prefs.GetInt("LevelsUnlocked"), 3);
    EXPECT_FALSE(prefs.HasKey("PlayerCash")) << "only the damaged file held it";
    EXPECT_EQ(ReadBytes(File("prefs.json.damaged-1")), cut);
}

// Numbers 1 and 2 are taken, so the search for a free name has to go on to 3.
TEST_F(PrefStoreTest, AnEarlierDamagedFileIsNeverOverwritten) {
    WriteBytes(File("prefs.json.damaged-1"), "first");
    WriteBytes(File("prefs.json.damaged-2"), "second");
    WriteBytes(File("prefs.json"), "third");
    Engine engine(Config());
    // The result is not needed; asking for the store makes sure its startup work is done before
    // the files are checked.
    engine.System<PrefStore>();
    EXPECT_EQ(ReadBytes(File("prefs.json.damaged-1")), "first");
    EXPECT_EQ(ReadBytes(File("prefs.json.damaged-2")), "second");
    EXPECT_EQ(ReadBytes(File("prefs.json.damaged-3")), "third");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "prefs.json.damaged-3"));
}

TEST_F(PrefStoreTest, ADamagedFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    // Every name for keeping it aside is taken, so the damaged file has to stay where it is.
    for (int n = 1; n < 10000; ++n) {
        // Fills numbers 1 to 9999, which must exhaust the names the store is willing to try.
        WriteBytes(File("prefs.json.damaged-" + std::to_string(n)), "");
    }
    WriteBytes(File("prefs.json"), "garbage");
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no free name"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "stays in place"));

    prefs.SetInt("LevelsUnlocked", 2);
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    // A second change gives the store another reason to write. It must hold back again, not just
    // the first time.
    prefs.SetInt("LevelsUnlocked", 3);
    engine.Step(1.0f / 60);
    EXPECT_EQ(ReadBytes(File("prefs.json")), "garbage");
    EXPECT_FALSE(fs::exists(File("prefs.json.bak"))) << "the damaged file is no backup";
    EXPECT_TRUE(prefs.hasUnsavedChanges());

    // Opens one gap in the numbering. The next change makes the store try again: it moves the
    // damaged file to number 5 first, and then the main name is free for a new file.
    fs::remove(File("prefs.json.damaged-5"));
    prefs.SetInt("LevelsUnlocked", 4);
    engine.Step(1.0f / 60);
    EXPECT_EQ(ReadBytes(File("prefs.json.damaged-5")), "garbage");
    EXPECT_EQ(OnDisk(dir.path())["ints"]["LevelsUnlocked"], 4);
    EXPECT_FALSE(prefs.hasUnsavedChanges());
}

// Follows one failure from start to end: a single error line, a notice that stays, no retry in
// frames without a change, and recovery with the next change.
TEST_F(PrefStoreTest, AFailedWriteIsReportedOnceAndRetriedWithTheNextChange) {
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    // A directory where the temp file goes makes the write fail, even for a privileged user.
    // Each process writes its own temp file.
    const fs::path temp = File("prefs.json.tmp-" + std::to_string(::getpid()));
    fs::create_directory(temp);
    // A file inside keeps a plain remove of the directory from clearing the path, so the obstacle
    // stays until remove_all below.
    WriteBytes(temp / "keep", "x");
    EXPECT_EQ(prefs.notice(), "") << "nothing has failed yet";

    prefs.SetInt("LevelsUnlocked", 2);
    engine.Step(1.0f / 60);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot write " + temp.string()));
    EXPECT_EQ(prefs.GetInt("LevelsUnlocked"), 2) << "the value stays in memory";
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    EXPECT_FALSE(fs::exists(File("prefs.json")));
    EXPECT_TRUE(prefs.saveFailed());
    // Opening a directory for writing fails with EISDIR. The text is taken from the system
    // category so that the test does not depend on the platform's wording.
    EXPECT_EQ(prefs.notice(), "Progress could not be saved: cannot write " + temp.string() + " (" +
                                  std::system_category().message(EISDIR) + ")");

    for (int i = 0; i < 5; ++i) {
        engine.Step(1.0f / 60);  // no change, so no new attempt and no new line
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);

    EXPECT_TRUE(prefs.saveFailed()) << "the notice stays until a write succeeds";

    fs::remove_all(temp);
    // Removing the obstacle does not start a write by itself; this change does.
    prefs.SetInt("PlayerCash", 500);
    engine.Step(1.0f / 60);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_FALSE(prefs.hasUnsavedChanges());
    EXPECT_FALSE(prefs.saveFailed());
    EXPECT_EQ(prefs.notice(), "");
    // A write saves the whole store, so the value from the failed attempt arrives together with
    // the new one.
    EXPECT_EQ(OnDisk(dir.path())["ints"]["LevelsUnlocked"], 2);
    EXPECT_EQ(OnDisk(dir.path())["ints"]["PlayerCash"], 500);
}

// --- Checksum ------------------------------------------------------------------------------------

// Two saves on disk: the backup holds the first, the main file the second.
std::map<std::string, PrefValue> WriteTwoSaves(const EngineConfig& config) {
    // The main file ends with PlayerCash 6000 and the backup with 5000; the other two keys are the
    // same in both. The returned values are those of the main file.
    Engine engine(config);
    PrefStore& prefs = engine.System<PrefStore>();
    prefs.SetInt("PlayerCash", 5000);
    prefs.SetInt("LevelsUnlocked", 3);
    prefs.SetFloat("SoundVolume", 0.8f);
    engine.Step(1.0f / 60);
    prefs.SetInt("PlayerCash", 6000);
    // Leaves nothing unsaved. A further write when the engine closes would push the 5000 out of
    // the backup that callers rely on.
    engine.Step(1.0f / 60);
    std::map<std::string, PrefValue> values;
    for (const auto& k : prefs.Keys()) {
        values[k] = *prefs.Get(k);
    }
    return values;
}

// Acts as a complete restart: loads the folder, copies its values out and closes the engine, so
// the caller can inspect the files or use the folder again.
std::map<std::string, PrefValue> Loaded(const EngineConfig& config) {
    Engine engine(config);
    PrefStore& prefs = engine.System<PrefStore>();
    std::map<std::string, PrefValue> values;
    for (const auto& k : prefs.Keys()) {
        values[k] = *prefs.Get(k);
    }
    return values;
}

TEST_F(PrefStoreTest, AKeyNameDamagedIntoAnotherNameIsCaughtAndTheBackupUsed) {
    WriteTwoSaves(Config());
    std::string bytes = *ReadBytes(File("prefs.json"));
    const auto at = bytes.find("PlayerCash");
    ASSERT_NE(at, std::string::npos);
    // Index 7 of PlayerCash, counted from 0, is the first a of Cash. The length and the JSON
    // structure stay the same, so the shape checks pass and only the checksum can tell.
    bytes[at + 7] = 'b';  // PlayerCbsh: still valid JSON of the right shape
    WriteBytes(File("prefs.json"), bytes);

    const auto values = Loaded(Config());
    EXPECT_EQ(std::get<int32_t>(values.at("PlayerCash")), 5000) << "the backup's cash";
    EXPECT_FALSE(values.contains("PlayerCbsh"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the checksum does not match"));
    EXPECT_EQ(ReadBytes(File("prefs.json.damaged-1")), bytes);
}

// Every single-bit flip anywhere in the main file either leaves the values it held or is found
// and answered with the backup; none loads as something else.
TEST_F(PrefStoreTest, NoSingleBitFlipLoadsAsOtherValues) {
    const auto newest = WriteTwoSaves(Config());
    const std::string main = *ReadBytes(File("prefs.json"));
    const std::string backup = *ReadBytes(File("prefs.json.bak"));
    std::map<std::string, PrefValue> fromBackup;
    {
        // Loads the backup's bytes as a main file in a separate folder. This gives the reference
        // values without going through the recovery that is under test.
        TempDir other;
        WriteBytes(other.path() / "prefs.json", backup);
        EngineConfig c;
        c.dataDir = other.path().string();
        fromBackup = Loaded(c);
    }
    // The two saves must differ (5000 against 6000), or the loop could not tell an unharmed load
    // from a recovered one.
    ASSERT_NE(fromBackup, newest);
    int same = 0, recovered = 0;
    for (size_t i = 0; i < main.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // A new folder for each flip keeps trials apart, so the damaged file is always
            // expected under number 1.
            TempDir trial;
            std::string flipped = main;
            // For example, bit 0 turns the digit 6 (0x36) into 7 (0x37), and 6000 becomes 7000:
            // valid JSON and a valid int, which only the checksum can reject.
            flipped[i] = char(flipped[i] ^ (1 << bit));
            WriteBytes(trial.path() / "prefs.json", flipped);
            WriteBytes(trial.path() / "prefs.json.bak", backup);
            EngineConfig c;
            c.dataDir = trial.path().string();
            // Without this, the damage line of an earlier flip would satisfy the log check of this
            // one.
            log.Clear();
            const auto values = Loaded(c);
            if (values == newest) {
                ++same;
            } else {
                // ASSERT stops at the first wrong flip and names its byte and bit, instead of
                // repeating the failure for thousands of trials.
                ASSERT_EQ(values, fromBackup) << "byte " << i << " bit " << bit;
                ASSERT_TRUE(fs::exists(trial.path() / "prefs.json.damaged-1"))
                    << "byte " << i << " bit " << bit;
                ASSERT_TRUE(log.Contains(LogLevel::Error, "is damaged"));
                ++recovered;
            }
        }
    }
    // There are 8 flips per byte, so more than 7 in 8 must be caught. For a 100-byte file that
    // means over 700 of 800.
    EXPECT_GT(recovered, int(main.size()) * 7) << "nearly every flip is damage";
    EXPECT_EQ(same + recovered, int(main.size()) * 8);
}

// --- Folders that cannot hold saves --------------------------------------------------------------

TEST_F(PrefStoreTest, ASaveThatCannotBeOpenedIsLeftAloneAndNothingIsWrittenOverIt) {
    WriteTwoSaves(Config());
    const std::string backup = *ReadBytes(File("prefs.json.bak"));
    // A link loop cannot be opened by anyone, root included: like a save without read permission,
    // the newest progress may be in it.
    fs::remove(File("prefs.json"));
    // The target is relative to the link's own folder, so the link points to itself.
    fs::create_symlink("prefs.json", File("prefs.json"));
    {
        Engine engine(Config());
        PrefStore& prefs = engine.System<PrefStore>();
        // The contents could not be seen, so they cannot be judged damaged. Unlike the directory
        // of the Unreadable case or the FIFO below, which are moved aside, this name stays in
        // place and the store saves nothing.
        EXPECT_EQ(prefs.folder(), PrefStore::Folder::Unreadable);
        EXPECT_FALSE(prefs.HasKey("PlayerCash")) << "not the older backup's values";
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error,
                                 "the data folder " + dir.path().string() + " cannot hold saves: " +
                                     File("prefs.json").string() + " cannot be read ("));
        EXPECT_FALSE(log.Contains(LogLevel::Error, "damaged"));
        EXPECT_TRUE(prefs.notice().starts_with(
            "Progress could not be saved: " + File("prefs.json").string() + " cannot be read"))
            << prefs.notice();
        prefs.SetInt("PlayerCash", 1);
        engine.Step(1.0f / 60);
        EXPECT_TRUE(prefs.hasUnsavedChanges());
    }
    // is_symlink looks at the link itself; a check that follows links would run into the loop.
    EXPECT_TRUE(fs::is_symlink(File("prefs.json")));
    EXPECT_FALSE(fs::exists(File("prefs.json.damaged-1")));
    // The frame above and the closing of the engine both had an unsaved change to write, and
    // neither may have replaced the backup.
    EXPECT_EQ(ReadBytes(File("prefs.json.bak")), backup);
}

TEST_F(PrefStoreTest, ADataFolderBelowAFileIsNamedWithTheReason) {
    WriteBytes(File("file"), "x");
    EngineConfig c;
    // The parent is a regular file, so no directory can be created below it.
    c.dataDir = (File("file") / "commuter-line").string();
    Engine engine(c);
    PrefStore& prefs = engine.System<PrefStore>();
    const std::string reason = "the data folder " + c.dataDir + " cannot be created (" +
                               std::make_error_code(std::errc::not_a_directory).message() + ")";
    EXPECT_EQ(prefs.notice(), "Progress could not be saved: " + reason) << "told before any change";
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, reason));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "damaged"));
    prefs.SetInt("PlayerCash", 100);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(prefs.saveFailed());
    // The store goes on working in memory although the value cannot be saved.
    EXPECT_EQ(prefs.GetInt("PlayerCash"), 100);
    EXPECT_EQ(ReadBytes(File("file")), "x");
}

// Binds a socket at `path`; the descriptor stays open for the test's life.
int BindSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (fd < 0 || name.size() >= sizeof addr.sun_path) {
        return -1;
    }
    std::copy(name.begin(), name.end(), addr.sun_path);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ? fd : -1;
}

TEST_F(PrefStoreTest, ANameThatIsNotARegularFileIsRefusedWithoutWaiting) {
    COMMUTER_NATIVE_ONLY("node's file system has no FIFOs or sockets");
    struct Case {
        const char* kind;
        fs::file_type type;
    };
    // Opening a FIFO for reading waits for a writer unless it is opened without blocking; a socket
    // cannot be opened at all, and was once taken for an unreadable save and never set aside.
    for (const Case c :
         {Case{"FIFO", fs::file_type::fifo}, Case{"socket", fs::file_type::socket}}) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        log.Clear();
        WriteTwoSaves(Config());
        fs::remove(File("prefs.json"));
        int socketFd = -1;
        if (c.type == fs::file_type::fifo) {
            ASSERT_EQ(::mkfifo(File("prefs.json").c_str(), 0644), 0);
        } else {
            socketFd = BindSocket(File("prefs.json"));
            ASSERT_GE(socketFd, 0) << File("prefs.json");
        }
        const auto values = Loaded(Config());
        EXPECT_EQ(std::get<int32_t>(values.at("PlayerCash")), 5000) << "the backup's cash";
        EXPECT_TRUE(log.Contains(LogLevel::Error,
                                 std::string("it is a ") + c.kind + ", not a regular file"));
        EXPECT_EQ(fs::symlink_status(File("prefs.json.damaged-1")).type(), c.type);
        if (socketFd >= 0) {
            ::close(socketFd);
        }
    }
}

// --- Two games on one folder ---------------------------------------------------------------------

TEST_F(PrefStoreTest, ASecondStoreOnAFolderInUseChangesNothing) {
    COMMUTER_NATIVE_ONLY("flock does nothing under emscripten");
    Engine first(Config());
    PrefStore& held = first.System<PrefStore>();
    held.SetInt("PlayerCash", 700);
    first.Step(1.0f / 60);
    const std::string saved = *ReadBytes(File("prefs.json"));
    {
        Engine second(Config());
        PrefStore& prefs = second.System<PrefStore>();
        EXPECT_EQ(prefs.folder(), PrefStore::Folder::InUse);
        EXPECT_EQ(prefs.notice(), "The data folder " + dir.path().string() +
                                      " is in use by another game: progress is not saved");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is in use by another game"));
        prefs.SetInt("PlayerCash", 9999);
        second.Step(1.0f / 60);
    }
    EXPECT_EQ(ReadBytes(File("prefs.json")), saved);
    EXPECT_EQ(held.folder(), PrefStore::Folder::Usable);
    held.SetInt("PlayerCash", 800);
    first.Step(1.0f / 60);
    EXPECT_EQ(OnDisk(dir.path())["ints"]["PlayerCash"], 800);
}

// prefs.lock in any state a careless user or a run as another user can leave it: the lock still
// keeps a second game out (it once switched itself off with a warning, and four games at once
// lost most of their payouts), and the folder is free again once the first game is gone.
TEST_F(PrefStoreTest, TheLockHoldsWhateverStatePrefsLockIsIn) {
    COMMUTER_NATIVE_ONLY("flock does nothing under emscripten");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"Missing", [](const fs::path&) {}},
        {"ReadOnlyFile",
         [](const fs::path& p) {
             WriteBytes(p, "");
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
         }},
        {"Directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"LinkElsewhere",
         [](const fs::path& p) {
             WriteBytes(p.parent_path().parent_path() / "elsewhere", "");
             fs::create_symlink("../elsewhere", p);
         }},
        {"DanglingLink", [](const fs::path& p) { fs::create_symlink("no-such-file", p); }},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / c.name / "data";
        fs::create_directories(folder);
        c.make(folder / "prefs.lock");
        EngineConfig config;
        config.dataDir = folder.string();
        {
            Engine first(config);
            PrefStore& held = first.System<PrefStore>();
            ASSERT_EQ(held.folder(), PrefStore::Folder::Usable) << held.notice();
            held.SetInt("PlayerCash", 700);
            first.Step(1.0f / 60);
            Engine second(config);
            EXPECT_EQ(second.System<PrefStore>().folder(), PrefStore::Folder::InUse);
        }
        Engine again(config);
        EXPECT_EQ(again.System<PrefStore>().folder(), PrefStore::Folder::Usable);
        EXPECT_EQ(again.System<PrefStore>().GetInt("PlayerCash"), 700);
    }
    EXPECT_FALSE(log.Contains("without a lock"));
}

// Games built before the folder itself was locked take prefs.lock alone; one of those running
// still keeps this one out.
TEST_F(PrefStoreTest, AnOlderGameHoldingPrefsLockKeepsTheFolder) {
    COMMUTER_NATIVE_ONLY("flock does nothing under emscripten");
    const int fd = ::open(File("prefs.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        Engine engine(Config());
        EXPECT_EQ(engine.System<PrefStore>().folder(), PrefStore::Folder::InUse);
    }
    ::close(fd);
    Engine engine(Config());
    EXPECT_EQ(engine.System<PrefStore>().folder(), PrefStore::Folder::Usable);
}

// A host whose lock cannot be had (the browser without Web Locks, say) saves nothing rather than
// risk a second game writing over this one's progress.
TEST_F(PrefStoreTest, WithoutAnyLockNothingIsReadOrWrittenAndThePlayerIsTold) {
    class NoLock : public FolderLock {
    public:
        FolderLockResult Take(const fs::path&) override {
            return {FolderLockResult::State::Unavailable, "locks are not supported here"};
        }
        void Release() override {}
    };
    {
        Engine engine(Config());
        engine.System<PrefStore>().SetInt("PlayerCash", 700);
    }
    const std::string saved = *ReadBytes(File("prefs.json"));
    SetFolderLockMaker([] { return std::make_unique<NoLock>(); });
    {
        Engine engine(Config());
        PrefStore& prefs = engine.System<PrefStore>();
        EXPECT_EQ(prefs.folder(), PrefStore::Folder::NoLock);
        EXPECT_EQ(prefs.GetInt("PlayerCash"), 0) << "nothing is read";
        EXPECT_EQ(prefs.notice(), "The data folder " + dir.path().string() +
                                      " cannot be locked: progress is not saved");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "locks are not supported here"));
        prefs.SetInt("PlayerCash", 9999);
        engine.Step(1.0f / 60);
        EXPECT_TRUE(prefs.saveFailed());
    }
    SetFolderLockMaker(nullptr);
    EXPECT_EQ(ReadBytes(File("prefs.json")), saved);
    Engine engine(Config());
    EXPECT_EQ(engine.System<PrefStore>().folder(), PrefStore::Folder::Usable);
}

// The browser's lock says where the other game is ("open in another tab"); the player reads that,
// and the second game keeps its hands off the saves.
TEST_F(PrefStoreTest, AHostsLockNamesWhoHasTheFolderInTheNotice) {
    class OtherTab : public FolderLock {
    public:
        FolderLockResult Take(const fs::path&) override {
            return {FolderLockResult::State::InUse, "the game is open in another tab"};
        }
        void Release() override {}
    };
    {
        Engine engine(Config());
        engine.System<PrefStore>().SetInt("PlayerCash", 700);
    }
    const std::string saved = *ReadBytes(File("prefs.json"));
    SetFolderLockMaker([] { return std::make_unique<OtherTab>(); });
    {
        Engine engine(Config());
        PrefStore& prefs = engine.System<PrefStore>();
        EXPECT_EQ(prefs.folder(), PrefStore::Folder::InUse);
        EXPECT_EQ(prefs.GetInt("PlayerCash"), 0) << "nothing is read";
        EXPECT_EQ(prefs.notice(), "The game is open in another tab: progress is not saved");
        prefs.SetInt("PlayerCash", 9999);
        engine.Step(1.0f / 60);
    }
    SetFolderLockMaker(nullptr);
    EXPECT_EQ(ReadBytes(File("prefs.json")), saved) << "nothing is written";
}

// A save that failed is written by a later attempt; the store then reports no problem.
TEST_F(PrefStoreTest, FlushWritesWhatAnEarlierSaveCouldNotAndClearsTheProblem) {
    Engine engine(Config());
    PrefStore& prefs = engine.System<PrefStore>();
    const fs::path temp = File("prefs.json.tmp-" + std::to_string(::getpid()));
    fs::create_directory(temp);  // the write of the temp file fails
    prefs.SetInt("PlayerCash", 700);
    engine.Step(1.0f / 60);
    ASSERT_TRUE(prefs.saveFailed());
    EXPECT_TRUE(prefs.Flush() == false && prefs.hasUnsavedChanges());
    fs::remove(temp);
    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(prefs.saveFailed());
    EXPECT_FALSE(prefs.hasUnsavedChanges());
    EXPECT_EQ(OnDisk(dir.path())["ints"]["PlayerCash"], 700);
}

TEST_F(PrefStoreTest, TheFolderIsFreeAgainOnceTheStoreIsGone) {
    {
        Engine first(Config());
        // Saved while the engine closes, so that last write has to be complete before the next
        // store reads the folder.
        first.System<PrefStore>().SetInt("A", 1);
    }
    Engine again(Config());
    EXPECT_EQ(again.System<PrefStore>().folder(), PrefStore::Folder::Usable);
    EXPECT_EQ(again.System<PrefStore>().GetInt("A"), 1);
}

// --- Where the file lives ------------------------------------------------------------------------

// Sets or clears an environment variable for one test and puts it back afterwards.
class ScopedEnv {
public:
    // A value of nullopt unsets the variable. The name is kept as a pointer, so it has to outlive
    // this object; string literals do.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copies the old text, because the pointer from getenv may no longer be valid after
            // the variable is set.
            old_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was unset before is unset again rather than left empty, since the two
        // are different states.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PrefStoreTest, WithoutADataDirTheUserDataDirectoryIsUsed) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;  // relative to the temp dir when not absolute
        bool xdgAbsolute;
        bool home;
        std::optional<std::string> expected;  // file below the temp dir; nullopt: memory only
    };
    // HOME is set in the first row too, which shows that XDG_DATA_HOME wins. An unset, empty or
    // relative XDG_DATA_HOME falls back to .local/share below HOME, and with neither variable
    // there is no place for a file.
    const Case cases[] = {
        {"XdgDataHome", "xdg", true, true, "xdg/commuter-line/prefs.json"},
        {"HomeWhenXdgUnset", {}, false, true, "home/.local/share/commuter-line/prefs.json"},
        {"HomeWhenXdgEmpty", "", false, true, "home/.local/share/commuter-line/prefs.json"},
        {"RelativeXdgIgnored", "relative/xdg", false, true,
         "home/.local/share/commuter-line/prefs.json"},
        {"MemoryOnly", {}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the two ScopedEnv objects, so the environment is restored before the
        // folder it names is removed. The folders below it are not created here: the store has to
        // make them.
        TempDir root;
        std::optional<std::string> xdg = c.xdg;
        if (xdg && c.xdgAbsolute) {
            // Made absolute at run time because the temporary path is not known in the table. The
            // relative row skips this and passes its text unchanged.
            xdg = (root.path() / *xdg).string();
        }
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        ScopedEnv homeEnv("HOME",
                          c.home ? std::optional((root.path() / "home").string()) : std::nullopt);
        log.Clear();
        {
            Engine engine;  // no data directory given
            PrefStore& prefs = engine.System<PrefStore>();
            prefs.SetInt("UserConsent", 1);
            engine.Step(1.0f / 60);
            EXPECT_EQ(prefs.GetInt("UserConsent"), 1);
            if (c.expected) {
                EXPECT_EQ(prefs.filePath(), root.path() / *c.expected);
                EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
            } else {
                EXPECT_TRUE(prefs.filePath().empty());
                // Having no place to save is reported once, but the store still works, as the
                // GetInt above shows.
                EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
                EXPECT_TRUE(log.Contains(LogLevel::Error, "kept in memory only"));
            }
        }
        if (c.expected) {
            // OnDisk takes the folder and adds prefs.json itself.
            json disk = OnDisk((root.path() / *c.expected).parent_path());
            EXPECT_EQ(disk["ints"]["UserConsent"], 1);
        }
    }
}

}  // namespace
}  // namespace cl
