#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "support/EngineFixture.h"
#include "support/NativeOnly.h"

namespace cl::content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(ShippedContent, LoadsWithoutFaults) {
    const LoadResult r = LoadContent(DefaultContentDir());
    for (const auto& e : r.errors) {
        ADD_FAILURE() << FormatError(e);
    }
    EXPECT_EQ(r.content.environments.size(), 3u);
    EXPECT_EQ(r.content.levels.size(), 12u);
    EXPECT_EQ(r.content.catalogue.trains.size(), 4u);
    EXPECT_EQ(r.content.catalogue.bikes.size(), 4u);
    // Each environment sounds like itself: the town, the shore, the fields.
    ASSERT_EQ(r.content.environments.size(), 3u);
    EXPECT_EQ(r.content.environments[0].ambience, "city");
    EXPECT_EQ(r.content.environments[1].ambience, "sea");
    EXPECT_EQ(r.content.environments[2].ambience, "birds");
}

// A copy of the shipped content in a temporary folder, with one file edited.
class BrokenContent : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(DefaultContentDir(), dir.path(), fs::copy_options::recursive);
    }
    // Both streams are temporaries that close at the end of their statement: the file is closed
    // before it is reopened and emptied, and the new text is written out before the caller loads
    // it. Text that is not JSON makes parse throw, which fails the test.
    void Edit(const std::string& file, const std::function<void(json&)>& edit) {
        const fs::path p = dir.path() / file;
        json j = json::parse(std::ifstream(p));
        edit(j);
        std::ofstream(p) << j.dump(1);
    }
    testing::TempDir dir;
};

// One row of the table: `edit` changes the parsed root of `file`, and the load must then report
// expectFile together with expectPath. Other faults may come with it.
struct FaultCase {
    const char* what;
    const char* file;
    std::function<void(json&)> edit;
    const char* expectFile;
    // Compared as exact text, with indexes from zero: /levels/2/environment is a field of the
    // third level.
    const char* expectPath;
};

TEST_F(BrokenContent, EachFaultIsNamedWithFileAndPath) {
    const FaultCase cases[] = {
        {"level environment out of range", "levels.json",
         [](json& j) { j["levels"][2]["environment"] = 7; }, "levels.json",
         "/levels/2/environment"},
        {"destination stop out of range", "levels.json",
         [](json& j) { j["levels"][0]["steps"][1]["stop"] = 9; }, "levels.json",
         "/levels/0/steps/1/stop"},
        {"junction index out of range", "levels.json",
         [](json& j) { j["levels"][1]["steps"][3]["turns"] = json::array({4}); }, "levels.json",
         "/levels/1/steps/3/turns/0"},
        {"unknown spline", "levels.json",
         [](json& j) { j["levels"][0]["steps"][0]["spline"] = "Nowhere"; }, "levels.json",
         "/levels/0/steps/0/spline"},
        {"empty platform", "environments/city.json",
         [](json& j) { j["stops"][1]["waiting"] = json::array(); }, "environments/city.json",
         "/stops/1/waiting"},
        {"riders without a waypoint", "train.json",
         [](json& j) { j["doorWaypoints"] = json::array(); }, "train.json", "/doorWaypoints"},
        {"speed past the damping table", "train.json", [](json& j) { j["speedMax"] = 16; },
         "train.json", "/speedMax"},
        {"level 10 over a two-way connection", "environments/countryside.json",
         [](json& j) { j["connections"][0].erase(2); }, "environments/countryside.json",
         "/connections/0"},
        {"connection to a missing control point", "environments/coast.json",
         [](json& j) { j["connections"][0][1]["point"] = 40; }, "environments/coast.json",
         "/connections/0/1/point"},
        {"wrong type", "environments/city.json", [](json& j) { j["traffic"] = "yes"; },
         "environments/city.json", "/traffic"},
        {"ambience of no known kind", "environments/coast.json",
         [](json& j) { j["ambience"] = "waves"; }, "environments/coast.json", "/ambience"},
        {"ambience not a string", "environments/city.json", [](json& j) { j["ambience"] = true; },
         "environments/city.json", "/ambience"},
        {"turn direction unknown", "environments/city.json",
         [](json& j) { j["junctions"][0]["turn"] = "up"; }, "environments/city.json",
         "/junctions/0/turn"},
        {"falling train prices", "catalogue.json", [](json& j) { j["trains"][2]["price"] = 10; },
         "catalogue.json", "/trains/2/price"},
        {"three bicycles", "catalogue.json", [](json& j) { j["bikes"].erase(3); }, "catalogue.json",
         "/bikes"},
        {"level time not positive", "levels.json", [](json& j) { j["levels"][4]["time"] = 0; },
         "levels.json", "/levels/4/time"},
        // Play has to stay finite: a countdown the timer can hold, a scenery load that ends.
        {"level time beyond a day", "levels.json", [](json& j) { j["levels"][0]["time"] = 3e9; },
         "levels.json", "/levels/0/time"},
        {"scenery row of a trillion objects", "environments/city.json",
         [](json& j) {
             j["rows"][0]["every"] = 0.001;
             j["rows"][0]["to"] = 1e9;
         },
         "environments/city.json", "/rows/0/every"},
        {"scenery row starting past the spline's end", "environments/city.json",
         [](json& j) { j["rows"][1]["from"] = 1e8; }, "environments/city.json", "/rows/1/from"},
        {"scenery row ending before it starts", "environments/coast.json",
         [](json& j) { j["rows"][0]["to"] = 10; }, "environments/coast.json", "/rows/0/to"},
        {"rows that together place too much", "environments/city.json",
         [](json& j) {
             json row = j["rows"][0];
             row["from"] = 0;
             row["to"] = 1500;
             row["every"] = 1;  // 1501 objects: within what one row may place
             j["rows"] = json::array({row, row, row, row, row, row, row});
         },
         "environments/city.json", "/rows"},
        {"facade of no known style", "environments/city.json",
         [](json& j) { j["rows"][2]["facade"] = "castle"; }, "environments/city.json",
         "/rows/2/facade"},
        {"facade on a row of cones", "environments/coast.json",
         [](json& j) { j["rows"][0]["facade"] = "house"; }, "environments/coast.json",
         "/rows/0/facade"},
        {"facade not a string", "environments/city.json",
         [](json& j) { j["rows"][0]["facade"] = 3; }, "environments/city.json", "/rows/0/facade"},
        {"camera shot from in front of the train", "environments/coast.json",
         [](json& j) { j["camera"]["distance"] = -10; }, "environments/coast.json",
         "/camera/distance"},
        // Accepted once, and then broke play.
        {"a level with no steps", "levels.json",
         [](json& j) { j["levels"][3]["steps"] = json::array(); }, "levels.json",
         "/levels/3/steps"},
        {"a level with no stop step", "levels.json",
         [](json& j) {
             auto& steps = j["levels"][0]["steps"];
             steps = json::array({steps[0]});
         },
         "levels.json", "/levels/0/steps"},
        {"passengers who cannot walk", "train.json", [](json& j) { j["walkSpeed"] = 0; },
         "train.json", "/walkSpeed"},
        {"passengers who walk backwards", "train.json", [](json& j) { j["walkSpeed"] = -2; },
         "train.json", "/walkSpeed"},
        {"a carriage of negative length", "train.json", [](json& j) { j["carriageLength"] = -22; },
         "train.json", "/carriageLength"},
        {"a spline point far out", "environments/coast.json",
         [](json& j) {
             j["splines"][1]["points"][3] = {1e30, 0, 0};
         },
         "environments/coast.json", "/splines/1/points/3"},
        {"an unknown waiting figure", "environments/city.json",
         [](json& j) { j["stops"][2]["waiting"][1] = "Dragon"; }, "environments/city.json",
         "/stops/2/waiting/1"},
        {"an unknown riding figure", "train.json", [](json& j) { j["riders"][0] = ""; },
         "train.json", "/riders/0"},
        {"scenery parts nested past the bound", "environments/city.json",
         [](json& j) {
             // json::array: a braced list of one json is a copy of it under clang, an array
             // under GCC.
             json part = {{"at", {0, 0, 0}}, {"size", {1, 1, 1}}};
             for (int i = 0; i < 12; ++i) {
                 json outer = {
                     {"at", {0, 0, 0}}, {"size", {1, 1, 1}}, {"parts", json::array({part})}};
                 part = outer;
             }
             j["scenery"][0]["parts"] = json::array({part});
         },
         "environments/city.json",
         "/scenery/0/parts/0/parts/0/parts/0/parts/0/parts/0/parts/0/parts/0/parts/0/parts"},
        {"scenery parts counted towards the objects' bound", "environments/city.json",
         [](json& j) {
             const json part = {{"at", {0, 0, 0}}, {"size", {1, 1, 1}}};
             j["scenery"][0]["parts"] = json::array();
             for (int i = 0; i < 10001; ++i) {
                 j["scenery"][0]["parts"].push_back(part);
             }
         },
         "environments/city.json", "/scenery/0/parts/9999"},
        {"camera shot from under the ground", "environments/countryside.json",
         [](json& j) {
             j["camera"] = {{"height", 0}};
         },
         "environments/countryside.json", "/camera/height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        fs::copy(DefaultContentDir(), dir.path(), fs::copy_options::recursive);
        Edit(c.file, c.edit);
        const LoadResult r = LoadContent(dir.path().string());
        ASSERT_FALSE(r.ok());
        bool found = false;
        for (const auto& e : r.errors) {
            found = found || (e.file == c.expectFile && e.path == c.expectPath);
        }
        EXPECT_TRUE(found) << "first error: " << FormatError(r.errors.front());
    }
}

TEST_F(BrokenContent, AFacadeFaultSaysWhatWouldDo) {
    Edit("environments/city.json", [](json& j) {
        j["rows"][0]["facade"] = "Office";
        j["rows"][1]["shape"] = "cylinder";
    });
    const LoadResult r = LoadContent(dir.path().string());
    std::map<std::string, std::string> messages;
    for (const auto& e : r.errors) {
        messages[e.path] = e.message;
    }
    EXPECT_EQ(messages["/rows/0/facade"], "must be one of \"office\", \"shops\", \"house\"");
    EXPECT_EQ(messages["/rows/1/facade"],
              "needs a row of boxes (this row's shape is \"cylinder\")");
}

TEST_F(BrokenContent, AnAmbienceFaultListsTheKinds) {
    Edit("environments/coast.json", [](json& j) { j["ambience"] = "Sea"; });
    const LoadResult r = LoadContent(dir.path().string());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].path, "/ambience");
    EXPECT_EQ(r.errors[0].message, "must be one of \"none\", \"city\", \"sea\", \"birds\"");
}

TEST_F(BrokenContent, UnreadableFilesAreFaultsNotCrashes) {
    std::ofstream(dir.path() / "levels.json") << "{ \"levels\": [ ";
    LoadResult r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors.front().file, "levels.json");
    EXPECT_EQ(r.errors.front().message.rfind("is not valid JSON: line 1, column ", 0), 0)
        << r.errors.front().message;

    fs::remove(dir.path() / "game.json");
    r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors.front().file, "game.json");
}

// A syntax error names the file, the line and the column; what the parser quotes is cut short.
TEST_F(BrokenContent, SyntaxErrorsNameTheLineAndColumn) {
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    };
    const Case cases[] = {
        {"a missing comma", "{\n  \"levels\": [\n    {\"time\": 3}\n    {\"time\": 4}\n  ]\n}\n",
         "line 4, column 5"},
        {"a stray byte on the first line", "{\x01}", "line 1, column 2"},
        {"a long string never closed", "{\"levels\": \"" + std::string(100000, 'x'),
         "line 1, column "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.path() / "levels.json", std::ios::trunc) << c.text;
        const LoadResult r = LoadContent(dir.path().string());
        ASSERT_FALSE(r.ok());
        const ContentError& e = r.errors.front();
        EXPECT_EQ(e.file, "levels.json");
        EXPECT_NE(e.message.find(std::string("is not valid JSON: ") + c.where), std::string::npos)
            << e.message;
        EXPECT_LT(e.message.size(), 300u) << e.message.substr(0, 300);
    }
}

// Content files that are not regular files are refused without reading them: a FIFO or a device
// used to block for ever, a directory read as "not valid JSON".
TEST_F(BrokenContent, NamesThatAreNotRegularFilesAreRefusedWithoutReading) {
    COMMUTER_NATIVE_ONLY("node's file system has no FIFOs");
    fs::remove(dir.path() / "levels.json");
    ASSERT_EQ(::mkfifo((dir.path() / "levels.json").c_str(), 0644), 0);
    fs::remove(dir.path() / "environments" / "coast.json");
    fs::create_directory(dir.path() / "environments" / "coast.json");
    Edit("game.json", [](json& j) { j["train"] = "device.json"; });
    fs::create_symlink("/dev/zero", dir.path() / "device.json");
    const LoadResult r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    std::map<std::string, std::string> messages;
    for (const auto& e : r.errors) {
        messages[e.file] = e.message;
    }
    EXPECT_EQ(messages["levels.json"], "cannot be read: it is a FIFO, not a regular file");
    EXPECT_EQ(messages["environments/coast.json"],
              "cannot be read: it is a directory, not a regular file");
    EXPECT_EQ(messages["device.json"],
              "cannot be read: it is a character device, not a regular file");
}

// Parts nested tens of thousands deep overflowed the stack of validate and play; they are
// refused at the bound, quickly, whatever the depth.
TEST_F(BrokenContent, DeeplyNestedPartsAreRefusedWithoutDeepRecursion) {
    const fs::path p = dir.path() / "environments" / "city.json";
    json j = json::parse(std::ifstream(p));
    const std::string part = R"({"at": [0, 0, 0], "size": [1, 1, 1], "parts": [)";
    std::string nested;
    for (int i = 0; i < 50000; ++i) {
        nested += part;
    }
    nested += R"({"at": [0, 0, 0], "size": [1, 1, 1]})";
    for (int i = 0; i < 50000; ++i) {
        nested += "]}";
    }
    j["scenery"] = json::array();
    std::string text = j.dump();
    const std::string key = "\"scenery\":[]";
    text.replace(text.find(key), key.size(), "\"scenery\":[" + nested + "]");
    std::ofstream(p, std::ios::trunc) << text;
    const LoadResult r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    bool found = false;
    for (const auto& e : r.errors) {
        found = found || (e.file == "environments/city.json" &&
                          e.message == "parts nest deeper than 8 levels");
    }
    EXPECT_TRUE(found) << FormatError(r.errors.front());
}

TEST_F(BrokenContent, FilesOutsideTheContentFolderAreRefused) {
    Edit("game.json", [](json& j) { j["levels"] = "../../etc/passwd"; });
    LoadResult r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors.front().path, "/levels");
    // An empty name read the folder itself, reported without naming game.json.
    Edit("game.json", [](json& j) { j["environments"][1] = ""; });
    r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(FormatError(r.errors.front()),
              "game.json: /environments/1: must name a file inside content/");
}

}  // namespace
}  // namespace cl::content
