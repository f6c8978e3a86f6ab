/*
 * Checks where screenshots go: first the ordered list of candidate folders, then the choice of an
 * unused file name in the first folder that works. Both tests build real folders, files and links
 * in a temporary folder, because the results depend on what exists on disk.
 */
#include "ScreenshotFolder.h"

#include <fstream>

#include "support/EngineFixture.h"

namespace cl::desktop {
namespace {

namespace fs = std::filesystem;

TEST(ScreenshotFolderTest, PicturesFolderFirstThenTheDataFolder) {
    testing::TempDir dir;
    const fs::path withPictures = dir.path() / "alice";
    const fs::path without = dir.path() / "bob";
    // Only the first home gets a Pictures folder; the second exists without one, so its home adds
    // no candidate.
    fs::create_directories(withPictures / "Pictures");
    fs::create_directories(without);
    const fs::path data = dir.path() / "data";
    // Kept in a named variable because the table stores only a pointer to its characters.
    const std::string xdg = (dir.path() / "pics").string();
    struct Case {
        const char* xdg;
        std::string home;
        std::vector<fs::path> expected;
    };
    // The "pics" folder is listed although it is never created, whereas Pictures under the home
    // counts only when it exists.
    const Case cases[] = {
        {xdg.c_str(),
         withPictures.string(),
         {dir.path() / "pics", withPictures / "Pictures" / "commuter-line", data / "screenshots"}},
        {nullptr,
         withPictures.string(),
         {withPictures / "Pictures" / "commuter-line", data / "screenshots"}},
        {"", without.string(), {data / "screenshots"}},
        {"relative/pics", "", {data / "screenshots"}},  // relative paths are not folders to use
        {nullptr, "relative-home", {data / "screenshots"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenshotFolders(c.xdg, c.home.c_str(), data), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    }
}

TEST(ScreenshotFolderTest, NewPathIsCreatedFreeAndSkipsWhatIsNotAFolder) {
    testing::TempDir dir;
    const fs::path blocked = dir.path() / "file";
    std::ofstream(blocked) << "not a folder";
    const fs::path shots = dir.path() / "data" / "screenshots";
    std::string error;
    // A path comes back and the error is still filled, for the candidate that was skipped, so
    // success is judged by the path and not by an empty error.
    const fs::path first = NewScreenshotPath({blocked, shots}, "commuter-1-2", error);
    EXPECT_EQ(first, shots / "commuter-1-2.png");
    EXPECT_TRUE(fs::is_directory(shots));
    EXPECT_NE(error.find("file"), std::string::npos) << error;

    std::ofstream(first) << "taken";
    // The link's target does not exist, and a check that follows links would call this name free.
    // With the plain name and -2 both taken, the next one is -3.
    fs::create_symlink(dir.path() / "elsewhere.png", shots / "commuter-1-2-2.png");
    error.clear();
    EXPECT_EQ(NewScreenshotPath({shots}, "commuter-1-2", error), shots / "commuter-1-2-3.png")
        << "neither a file nor a dangling link is written over";

    error.clear();
    EXPECT_TRUE(NewScreenshotPath({blocked}, "x", error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace cl::desktop
