#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "support/EngineFixture.h"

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
}

// A copy of the shipped content in a temporary folder, with one file edited.
class BrokenContent : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(DefaultContentDir(), dir.path(), fs::copy_options::recursive);
    }
    void Edit(const std::string& file, const std::function<void(json&)>& edit) {
        const fs::path p = dir.path() / file;
        json j = json::parse(std::ifstream(p));
        edit(j);
        std::ofstream(p) << j.dump(1);
    }
    testing::TempDir dir;
};

struct FaultCase {
    const char* what;
    const char* file;
    std::function<void(json&)> edit;
    const char* expectFile;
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

TEST_F(BrokenContent, UnreadableFilesAreFaultsNotCrashes) {
    std::ofstream(dir.path() / "levels.json") << "{ \"levels\": [ ";
    LoadResult r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors.front().file, "levels.json");
    EXPECT_EQ(r.errors.front().message, "is not valid JSON");

    fs::remove(dir.path() / "game.json");
    r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors.front().file, "game.json");
}

TEST_F(BrokenContent, FilesOutsideTheContentFolderAreRefused) {
    Edit("game.json", [](json& j) { j["levels"] = "../../etc/passwd"; });
    const LoadResult r = LoadContent(dir.path().string());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors.front().path, "/levels");
}

}  // namespace
}  // namespace cl::content
