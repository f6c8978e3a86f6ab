// The folders of src/ are layers in one order (docs/ARCHITECTURE.md, "Layers"): a file includes
// its own folder and folders below it, never one above; folders of one rank may include each
// other as long as no cycle closes between folders. This scans every include of src/ and names
// each file and line that breaks the order.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cl {
namespace {

// Lowest first; folders of one rank stand beside each other.
const std::map<std::string, int>& Ranks() {
    static const std::map<std::string, int> ranks = {
        {"platform", 0}, {"run", 1},    {"ads", 1},      {"audio", 2},   {"menus", 2},
        {"train", 3},    {"levels", 4}, {"level_ui", 5}, {"content", 6}, {"play", 7},
    };
    return ranks;
}

struct SourceFile {
    std::string path;  // relative to src/, "train/TriggerController.cpp"
    std::string text;
};

struct Include {
    std::string from;   // folder of the including file
    std::string to;     // folder of the included header
    std::string where;  // "src/train/X.cpp:12 includes \"levels/Y.h\""
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Every quoted include of a game or engine header ("folder/..."); system and library headers
// (angle brackets) are not layers.
std::vector<Include> IncludesOf(const SourceFile& file) {
    std::vector<Include> out;
    std::istringstream lines(file.text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 1, "#") != 0) {
            continue;
        }
        const size_t word = line.find_first_not_of(" \t", hash + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) {
            continue;
        }
        const size_t open = line.find('"', word + 7);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) {
            continue;
        }
        const std::string header = line.substr(open + 1, close - open - 1);
        const std::string to = FolderOf(header);
        if (to.empty()) {
            continue;
        }
        out.push_back(
            {FolderOf(file.path), to,
             "src/" + file.path + ":" + std::to_string(number) + " includes \"" + header + "\""});
    }
    return out;
}

// One line per fault: an include of a folder above the file's own or outside the order, and
// each cycle between folders with the includes that close it.
std::vector<std::string> IncludeOrderFaults(const std::vector<SourceFile>& files) {
    std::vector<std::string> faults;
    std::map<std::string, std::map<std::string, std::string>> edges;  // from -> to -> first where
    for (const SourceFile& file : files) {
        for (const Include& inc : IncludesOf(file)) {
            if (inc.from == inc.to) {
                continue;
            }
            const auto from = Ranks().find(inc.from);
            const auto to = Ranks().find(inc.to);
            if (from == Ranks().end() || to == Ranks().end()) {
                faults.push_back(inc.where + ": \"" + (from == Ranks().end() ? inc.from : inc.to) +
                                 "\" has no place in the folder order; give it one");
                continue;
            }
            if (to->second > from->second) {
                faults.push_back(inc.where + ": " + inc.to + " stands above " + inc.from);
                continue;
            }
            edges[inc.from].emplace(inc.to, inc.where);
        }
    }
    // Cycles can only close between folders of one rank; a depth-first walk finds them.
    std::set<std::string> done;
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& folder) {
        const auto on = std::find(path.begin(), path.end(), folder);
        if (on != path.end()) {
            std::string cycle = "cycle between folders:";
            for (auto it = on; it != path.end(); ++it) {
                const std::string& next = it + 1 != path.end() ? *(it + 1) : folder;
                cycle += " " + edges[*it][next] + ";";
            }
            faults.push_back(cycle);
            return;
        }
        if (done.count(folder) != 0) {
            return;
        }
        path.push_back(folder);
        for (const auto& [to, where] : edges[folder]) {
            visit(to);
        }
        path.pop_back();
        done.insert(folder);
    };
    for (const auto& [folder, rank] : Ranks()) {
        visit(folder);
    }
    return faults;
}

std::vector<SourceFile> ReadSources() {
    // This file sits in tests/; the sources beside it in src/.
    const std::filesystem::path src =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "src";
    std::vector<SourceFile> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back(
            {std::filesystem::relative(entry.path(), src).generic_string(), text.str()});
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

TEST(IncludeOrderTest, EveryIncludeOfTheSourcesFollowsTheFolderOrder) {
    const std::vector<SourceFile> files = ReadSources();
    ASSERT_GT(files.size(), 100u) << "the sources were not found beside tests/";
    for (const std::string& fault : IncludeOrderFaults(files)) {
        ADD_FAILURE() << fault;
    }
}

TEST(IncludeOrderTest, TheCheckNamesUpwardIncludesUnknownFoldersAndCycles) {
    const struct {
        const char* what;
        std::vector<SourceFile> files;
        std::vector<std::string> faults;
    } cases[] = {
        {"down and within a folder",
         {{"levels/A.cpp", "#include \"levels/A.h\"\n#include \"train/B.h\"\n#include <vector>\n"},
          {"train/B.h", "#pragma once\n#include \"platform/core/Engine.h\"\n"}},
         {}},
        {"up, on its line",
         {{"train/B.cpp", "#include \"train/B.h\"\n\n  #  include \"level_ui/C.h\"  // why\n"}},
         {"src/train/B.cpp:3 includes \"level_ui/C.h\": level_ui stands above train"}},
        {"the engine never includes the game",
         {{"platform/core/E.cpp", "#include \"run/Singleton.h\"\n"}},
         {"src/platform/core/E.cpp:1 includes \"run/Singleton.h\": run stands above platform"}},
        {"a folder outside the order",
         {{"play/P.cpp", "#include \"apps/sim/X.h\"\n"}},
         {"src/play/P.cpp:1 includes \"apps/sim/X.h\": \"apps\" has no place in the folder order; "
          "give it one"}},
        {"beside each other, one way", {{"menus/M.cpp", "#include \"audio/S.h\"\n"}}, {}},
        {"beside each other, both ways",
         {{"menus/M.cpp", "#include \"audio/S.h\"\n"},
          {"audio/S.cpp", "#include \"run/R.h\"\n#include \"menus/M.h\"\n"}},
         {"cycle between folders: src/audio/S.cpp:2 includes \"menus/M.h\"; src/menus/M.cpp:1 "
          "includes \"audio/S.h\";"}},
        {"a commented-out include and a bracketed one are not layers",
         {{"run/R.cpp", "// #include \"levels/L.h\" is not a directive\n#include <levels/L.h>\n"}},
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IncludeOrderFaults(c.files), c.faults) << c.what;
    }
}

}  // namespace
}  // namespace cl
