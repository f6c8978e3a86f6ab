// Runs a fuzz target over the files of its corpus once each, as an ordinary program: the corpus
// is replayed in every build, with whatever sanitizers that build has.
// Usage: <target>-replay FILE_OR_DIR...

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::set<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& e : fs::directory_iterator(argv[i])) {
                if (e.is_regular_file()) {
                    files.insert(e.path());
                }
            }
        } else {
            files.insert(argv[i]);
        }
    }
    if (files.empty()) {
        std::cerr << "no corpus files given\n";
        return 2;
    }
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        if (!in.is_open()) {
            std::cerr << "cannot read " << f << '\n';
            return 2;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << files.size() << " inputs ran\n";
    return 0;
}
