#pragma once
// Reads the simulator's events file: one JSON object a line.

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cl::testing {

inline std::vector<nlohmann::json> ReadEvents(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

}  // namespace cl::testing
