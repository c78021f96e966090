// libFuzzer entry points: the conversion, a mutator that keeps most inputs on
// the cheap TXT path, and an allocation hook that spares the chart its faults.
#include <sanitizer/allocator_interface.h>
#include <sys/mman.h>

#include <cstdint>

#include "fuzz_conversion.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

// AddressSanitizer maps every large block afresh, so the chart's raster would
// cost a page fault per 4 KiB on every run; one call maps it in at once.
void on_malloc(const volatile void* block, size_t size) {
  if (size < (1u << 20)) return;
  const uintptr_t page = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

void on_free(const volatile void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
  return 0;
}

// A PDF costs more than ten TXT reports, so few mutated inputs ask for one: the
// child of a PDF input keeps the PDF one time in 16, any other child gains it
// one time in 256, and every input says in its first byte which it is.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  const bool parent_pdf = size > 0 && (data[0] & fuzz_mode::pdf);
  size = LLVMFuzzerMutate(data, size, max_size);
  if (size == 0) return size;
  const bool pdf = seed % (parent_pdf ? 16 : 256) == 0;
  data[0] = uint8_t(pdf ? data[0] | fuzz_mode::pdf : data[0] & ~fuzz_mode::pdf);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_one_conversion(data, size); }
