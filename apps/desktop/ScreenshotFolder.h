#pragma once
// Where F12 puts its screenshots: $XDG_PICTURES_DIR when it names an absolute folder, otherwise
// ~/Pictures/commuter-line when ~/Pictures exists, otherwise screenshots/ in the data folder. Only
// those two variables come from outside; the file names are the window's own.

#include <filesystem>
#include <string>
#include <vector>

namespace cl::desktop {

// The folders to try, best first (`xdgPictures` and `home` may be null).
[[nodiscard]] std::vector<std::filesystem::path> ScreenshotFolders(
    const char* xdgPictures, const char* home, const std::filesystem::path& dataDir);

// The first of `folders` that is (or could be made) a directory, with a free file name in it
// built from `stem` ("commuter-1700000000-120" gives commuter-1700000000-120.png, or -2, -3...
// when taken). Empty with a message when none is usable.
[[nodiscard]] std::filesystem::path NewScreenshotPath(
    const std::vector<std::filesystem::path>& folders, const std::string& stem, std::string& error);

}  // namespace cl::desktop
