// Writes the fuzzer's seed corpus: one file per interesting shape of a
// measurement file, each prefixed by the fuzzer's mode byte.
#include <algorithm>
#include <cstdio>
#include <string>

#include "rbf_builder.h"

namespace {

void write_seed(const std::string& dir, const std::string& name, uint8_t mode, const fixture::bytes& file) {
  fixture::bytes seed(file.size() + 1);
  seed[0] = mode;
  std::copy(file.begin(), file.end(), seed.begin() + 1);
  fixture::write_file(dir + "/" + name, seed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const uint8_t fix_hashes = 1, russian = 2;

  fixture::rbf_file selftest_v2;
  write_seed(dir, "selftest-v2", fix_hashes, selftest_v2.build());
  write_seed(dir, "selftest-v2-ru", fix_hashes | russian, selftest_v2.build());

  fixture::rbf_file selftest_v1;
  selftest_v1.meta_id = 1;
  selftest_v1.meta = fixture::meta_v1();
  write_seed(dir, "selftest-v1", fix_hashes, selftest_v1.build());

  fixture::device_info short_form;
  short_form.digits = 0;
  fixture::rbf_file selftest_short;
  selftest_short.meta = fixture::meta_v2(short_form);
  write_seed(dir, "selftest-short-hwrev", fix_hashes, selftest_short.build());

  fixture::rbf_file unknown_ids;
  unknown_ids.meta_id = 3;
  unknown_ids.report_id = 7;
  write_seed(dir, "unknown-ids", fix_hashes, unknown_ids.build());

  fixture::rbf_file bad_hash;
  bad_hash.meta_hash = 0;
  write_seed(dir, "bad-hash", 0, bad_hash.build());
  return 0;
}
