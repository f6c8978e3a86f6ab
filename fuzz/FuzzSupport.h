#pragma once
// Shared by the fuzz targets: the libFuzzer entry point each target defines, and a scratch folder
// that lives as long as the process.

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace cl::fuzz {

// A folder of this process's own below the system's temp folder, created on first use and
// removed at exit.
const std::filesystem::path& ScratchDir();

// Replaces a file's bytes.
void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size);

}  // namespace cl::fuzz
