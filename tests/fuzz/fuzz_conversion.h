// One conversion of arbitrary bytes, shared by the libFuzzer target and
// the replay test that runs the corpus and the regressions.
#pragma once

#include <cstddef>
#include <cstdint>

// The first byte chooses the mode: bit 0 fixes up both section hashes after the
// mutation so the section handlers see mutated contents, bit 1 chooses Russian,
// bit 2 adds the PDF report to the TXT one. The remaining bytes are the
// measurement file.
int fuzz_one_conversion(const uint8_t* data, size_t size);

namespace fuzz_mode {
constexpr uint8_t fix_hashes = 1, russian = 2, pdf = 4;
}
