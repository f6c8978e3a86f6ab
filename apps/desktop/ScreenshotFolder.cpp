/*
 * Chooses where a screenshot goes, in two steps. ScreenshotFolders lists the candidate folders by
 * preference without creating any, and NewScreenshotPath then creates folders as needed and
 * returns the first free name. No file is made, so asking twice before writing gives the same
 * name.
 */
#include "ScreenshotFolder.h"

#include <system_error>

namespace cl::desktop {

namespace fs = std::filesystem;

std::vector<fs::path> ScreenshotFolders(const char* xdgPictures, const char* home,
                                        const fs::path& dataDir) {
    std::vector<fs::path> folders;
    // A relative XDG path is invalid and ignored, as the base-directory rules say.
    if (xdgPictures != nullptr && *xdgPictures != '\0' && fs::path(xdgPictures).is_absolute()) {
        folders.emplace_back(xdgPictures);
    }
    if (home != nullptr && *home != '\0' && fs::path(home).is_absolute()) {
        std::error_code ec;
        const fs::path pictures = fs::path(home) / "Pictures";
        // Pictures itself must already exist; only the subfolder is left for NewScreenshotPath to
        // create.
        if (fs::is_directory(pictures, ec)) {
            folders.push_back(pictures / "commuter-line");
        }
    }
    if (!dataDir.empty()) {
        folders.push_back(dataDir / "screenshots");
    }
    return folders;
}

fs::path NewScreenshotPath(const std::vector<fs::path>& folders, const std::string& stem,
                           std::string& error) {
    for (const fs::path& folder : folders) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        // The folder may have existed before, so this test decides rather than the result of
        // create_directories; it also refuses a plain file of that name.
        if (!fs::is_directory(folder, ec)) {
            error += (error.empty() ? "" : "; ") + folder.string() + " is not a usable folder";
            continue;
        }
        for (int n = 1; n < 1000; ++n) {
            const fs::path file =
                folder / (stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png");
            // symlink_status: a dangling link is taken too, so nothing is written through it.
            if (!fs::exists(fs::symlink_status(file, ec))) {
                // `error` may still hold messages from folders that failed earlier, so success
                // shows in the non-empty path.
                return file;
            }
        }
        error += (error.empty() ? "" : "; ") + folder.string() + " has no free name for " + stem;
    }
    if (folders.empty()) {
        error = "no folder for screenshots (no XDG_PICTURES_DIR, HOME or data folder)";
    }
    return {};
}

}  // namespace cl::desktop
