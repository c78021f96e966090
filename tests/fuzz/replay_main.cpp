// Runs every file of the given files and directories through the conversion,
// so the corpus and every crash input ever found stay an ordinary test. Each
// runs as found and, if it renders no PDF, once more with the PDF as well.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "fuzz_conversion.h"
#include "rbf_builder.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') inputs.push_back(entry.path());
    } else {
      inputs.push_back(path);
    }
  }
  for (const auto& path : inputs) {
    fixture::bytes data = fixture::read_file(path.string());
    fuzz_one_conversion(data.data(), data.size());
    if (data.empty() || (data[0] & fuzz_mode::pdf)) continue;
    data[0] |= fuzz_mode::pdf;
    fuzz_one_conversion(data.data(), data.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}
