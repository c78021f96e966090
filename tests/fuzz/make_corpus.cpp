// Writes the fuzzer's seed corpus: one file per interesting shape of a
// measurement file, each prefixed by the fuzzer's mode byte. A few seeds of
// each report kind, language and device-information format ask for the PDF.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_conversion.h"
#include "order870_builder.h"
#include "rbf_builder.h"

namespace {

using fuzz_mode::fix_hashes;
using fuzz_mode::pdf;
using fuzz_mode::russian;

// A seed is the mode byte followed by the measurement file, so an N-byte file becomes N+1 bytes.
// This is the same layout fuzz_one_conversion reads back, splitting off data[0] as the mode.
void write_seed(const std::string& dir, const std::string& name, uint8_t mode, const fixture::bytes& file) {
  fixture::bytes seed(file.size() + 1);
  seed[0] = mode;
  std::copy(file.begin(), file.end(), seed.begin() + 1);
  fixture::write_file(dir + "/" + name, seed);
}

// A service test run with `count` services, each with its own addresses.
fixture::order870_section services(uint8_t count) {
  fixture::order870_section s;
  s.service_count = count;
  // Every settings entry gets its own source address byte (10+k) and UDP port (6000+k), not only
  // the first `count`. Seeds that raise service_count later still find distinct values in each
  // entry.
  for (size_t k = 0; k < s.settings.size(); ++k) {
    s.settings[k].src_ip[3] = uint8_t(10 + k);
    s.settings[k].dst_udp_port = uint16_t(6000 + k);
  }
  return s;
}

void write_selftest_seeds(const std::string& dir) {
  fixture::rbf_file selftest_v2;
  write_seed(dir, "selftest-v2", fix_hashes, selftest_v2.build());
  // The same file is written again under other mode bits. The fuzzer takes language and PDF from
  // the mode byte, so one built file yields runs of several kinds.
  write_seed(dir, "selftest-v2-ru", fix_hashes | russian | pdf, selftest_v2.build());

  fixture::rbf_file selftest_v1;
  selftest_v1.meta_id = 1;
  selftest_v1.meta = fixture::meta_v1();
  write_seed(dir, "selftest-v1", fix_hashes | pdf, selftest_v1.build());
  // Without fix_hashes the fuzzer does not recompute the section hashes, and mutations of this
  // seed keep whatever hash fields their bytes carry.
  write_seed(dir, "selftest-v1-ru-stored-hashes", russian, selftest_v1.build());

  fixture::device_info short_form;
  short_form.digits = 0;
  fixture::rbf_file selftest_short;
  selftest_short.meta = fixture::meta_v2(short_form);
  write_seed(dir, "selftest-short-hwrev", fix_hashes, selftest_short.build());

  fixture::device_info odd_device;
  odd_device.vendor = std::string(16, 'V');  // no terminating zero
  odd_device.files = std::string(16, '\xff');
  odd_device.hw_letter = 0;
  odd_device.l1 = 0xFF;
  odd_device.digits = 0xFF;
  fixture::rbf_file selftest_odd;
  selftest_odd.meta = fixture::meta_v2(odd_device);
  write_seed(dir, "selftest-unterminated-texts", fix_hashes | pdf, selftest_odd.build());

  // A multi-byte sequence cut short at the end of each text.
  fixture::device_info broken_utf8;
  broken_utf8.vendor = "Vortan\xD0";
  broken_utf8.files = "F-2.4\xF0\x9F\x98";
  fixture::rbf_file selftest_broken_utf8;
  selftest_broken_utf8.meta = fixture::meta_v2(broken_utf8);
  write_seed(dir, "selftest-broken-utf8", fix_hashes | russian | pdf, selftest_broken_utf8.build());

  fixture::rbf_file unknown_ids;
  unknown_ids.meta_id = 3;
  unknown_ids.report_id = 7;
  write_seed(dir, "unknown-ids", fix_hashes, unknown_ids.build());

  fixture::rbf_file bad_hash;
  bad_hash.meta_hash = 0;
  // With mode 0 the zeroed meta hash reaches the engine as written, with no recomputation.
  write_seed(dir, "bad-hash", 0, bad_hash.build());
}

void write_order870_seeds(const std::string& dir) {
  write_seed(dir, "order870-0-services", fix_hashes, fixture::order870_file(services(0)).build());
  write_seed(dir, "order870-1-service", fix_hashes, fixture::order870_file(services(1)).build());
  write_seed(dir, "order870-1-service-ru", fix_hashes | russian, fixture::order870_file(services(1)).build());
  write_seed(dir, "order870-10-services", fix_hashes | pdf, fixture::order870_file(services(10)).build());
  // This is the 10-service file again, but without fix_hashes, so its hash fields are left as
  // built.
  write_seed(dir, "order870-10-services-ru-stored-hashes", russian, fixture::order870_file(services(10)).build());

  fixture::order870_section v1_meta = services(2);
  fixture::rbf_file v1_file = fixture::order870_file(v1_meta);
  v1_file.meta_id = 1;
  v1_file.meta = fixture::meta_v1();
  write_seed(dir, "order870-meta-v1", fix_hashes, v1_file.build());

  fixture::order870_section tagged = services(2);
  tagged.settings[0].vlan_count = 8;
  // The first service gets eight tags, the j-th being {100j+1, j}: {1,0} up to {701,7}. The second
  // service gets none.
  for (size_t j = 0; j < 8; ++j) tagged.settings[0].vlan_tags[j] = {uint16_t(100 * j + 1), uint8_t(j)};
  tagged.settings[1].vlan_count = 0;
  write_seed(dir, "order870-vlan-8", fix_hashes, fixture::order870_file(tagged).build());

  fixture::order870_section huge = services(10);
  // Both counts are set to 255, far above the ten services whose settings were filled.
  huge.service_count = 255;
  huge.settings[0].vlan_count = 255;
  write_seed(dir, "order870-huge-counts", fix_hashes | pdf, fixture::order870_file(huge).build());
  fixture::order870_section many_vlans = services(1);
  // Nine tags, one more than order870-vlan-8 fills, with the tag contents left as the builder made
  // them.
  many_vlans.settings[0].vlan_count = 9;
  write_seed(dir, "order870-vlan-9", fix_hashes | russian, fixture::order870_file(many_vlans).build());

  fixture::order870_section sentinels = services(3);
  // Every results entry gets the low or high no-value constant in several fields. One setting's
  // rate and another's sla_pd get them too.
  for (auto& r : sentinels.results) {
    r.pd_min = fixture::no_value_low;
    r.pd_max = fixture::no_value_high;
    r.pdv_avg = fixture::no_value_low;
    r.bw_l1_max = fixture::no_value_high;
    r.bw_l3_min = fixture::no_value_low;
    r.sla_pd_value = fixture::no_value_high;
    r.sla_bw_limit = fixture::no_value_low;
  }
  sentinels.settings[0].rate = fixture::no_value_high;
  sentinels.settings[1].sla_pd = fixture::no_value_low;
  write_seed(dir, "order870-sentinels", fix_hashes | pdf, fixture::order870_file(sentinels).build());

  fixture::order870_section codes = services(4);
  codes.result = 9;
  codes.link_speed = 12345;
  codes.tx_port = 200;
  codes.rx_port = 0;
  // Unit and enable bytes are set in every settings entry, and status and verdict bytes in every
  // results entry, not only in the four counted services.
  for (auto& s : codes.settings) {
    s.rate_unit = 0xFF;
    s.sla_bw_unit = 7;
    s.sla_pd_unit = 0x80;
    s.sla_pdv_unit = 3;
    s.sla_pl_unit = 0xFF;
    s.sla_enable = 0xFF;
  }
  for (auto& r : codes.results) {
    r.status = 0xFF;
    r.sla_pd_result = 2;
    r.sla_pdv_result = 0xFF;
    r.sla_pl_result = 3;
    r.sla_bw_result = 0x7F;
    r.result = 0xFF;
  }
  write_seed(dir, "order870-codes-out-of-table", fix_hashes, fixture::order870_file(codes).build());
  write_seed(dir, "order870-codes-out-of-table-ru", fix_hashes | russian | pdf, fixture::order870_file(codes).build());

  fixture::order870_section counters = services(3);
  // There are three counter shapes: both zero, nothing sent but five received, and UINT64_MAX
  // received against 100 sent. The totals are 0 sent and UINT64_MAX received.
  counters.results[0].tx = 0;
  counters.results[0].rx = 0;
  counters.results[1].tx = 0;
  counters.results[1].rx = 5;
  counters.results[2].tx = 100;
  counters.results[2].rx = UINT64_MAX;
  counters.tx_total = 0;
  counters.rx_total = UINT64_MAX;
  write_seed(dir, "order870-tx-zero-rx-above-tx", fix_hashes, fixture::order870_file(counters).build());

  fixture::order870_section late = services(2);
  // Every time field here has its top bit set, so a signed 32-bit reading of it is negative.
  late.start_time = 0x80000000u;
  late.finish_time = 0xFFFFFFFFu;
  late.saved_time = 0x80000001u;
  late.duration = 0xFFFFFFFFu;
  late.elapsed = 0xFFFFFFFFu;
  late.remaining = 0x80000000u;
  late.results[0].elapsed = 0xFFFFFFFFu;
  late.results[1].remaining = 0x80000000u;
  write_seed(dir, "order870-times-beyond-2038", fix_hashes, fixture::order870_file(late).build());
  write_seed(dir, "order870-times-beyond-2038-ru", fix_hashes | russian | pdf, fixture::order870_file(late).build());

  fixture::order870_section extremes = services(2);
  extremes.settings[0].frame_size = 0;
  extremes.settings[1].frame_size = 0xFFFF;
  // The first member of each pair sits at or next to an int32 limit, and the second is 1 or
  // UINT32_MAX.
  extremes.settings[0].rate = fixture::fixed_pair{INT32_MIN, 1};
  extremes.settings[1].rate = fixture::fixed_pair{INT32_MAX - 1, UINT32_MAX};
  extremes.results[0].pd_avg = fixture::fixed_pair{-1, 1};
  extremes.results[1].bw_l2_avg = fixture::fixed_pair{0, UINT32_MAX};
  write_seed(dir, "order870-fixed-extremes", fix_hashes, fixture::order870_file(extremes).build());

  fixture::rbf_file truncated = fixture::order870_file(services(10));
  truncated.truncate_to = 2000;
  // The file is cut to 2000 bytes. Mode 0 keeps its hash fields as built.
  write_seed(dir, "order870-truncated", 0, truncated.build());

  fixture::rbf_file short_section = fixture::order870_file(services(1));
  // The report section is resized to 1000 bytes before the file is built.
  short_section.report.resize(1000);
  write_seed(dir, "order870-short-section", fix_hashes, short_section.build());

  fixture::rbf_file overlapping = fixture::order870_file(services(1));
  overlapping.report_offset = uint16_t(fixture::header_size + 10);  // starts inside the meta section
  write_seed(dir, "order870-overlapping-sections", fix_hashes, overlapping.build());

  fixture::rbf_file over_header = fixture::order870_file(services(1));
  over_header.meta_offset = 0;  // the meta section covers the header
  write_seed(dir, "order870-meta-over-header", fix_hashes, over_header.build());

  fixture::rbf_file beyond_end = fixture::order870_file(services(1));
  // The fuzzer's fix_hash leaves a section alone when its offset plus size run past the file's
  // end. So while the file is shorter than the offset plus 0xFFFF, this seed keeps the report hash
  // it was built with despite fix_hashes.
  beyond_end.report_size = 0xFFFF;
  write_seed(dir, "order870-size-beyond-end", fix_hashes, beyond_end.build());

  fixture::rbf_file header_only = fixture::order870_file(services(1));
  // Only the header is left. fuzz_one_conversion would skip hash fixing on anything shorter than
  // header_size anyway.
  header_only.truncate_to = fixture::header_size;
  write_seed(dir, "order870-header-only", 0, header_only.build());
}

}  // namespace

int main(int argc, char** argv) {
  // The sole argument is the directory the seeds are written into. Any other argument count prints
  // the usage line and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  write_selftest_seeds(dir);
  write_order870_seeds(dir);
  return 0;
}
