#include "header_1.h"

#include "crc.h"
#include "logger.h"

namespace {

constexpr size_t header_size = 42;

// Where one section's fields stand in the header.
struct section_fields {
  size_t offset_at;
  size_t size_at;
  size_t hash_at;
  size_t id_at;
};

constexpr section_fields meta_fields = {22, 24, 26, 30};
constexpr section_fields report_fields = {32, 34, 36, 40};

struct located_section {
  byte_view bytes;
  uint16_t id;
};

// Locates one section and checks it against its hash. Logs the fields under
// `name` ("meta" or "rep"); returns -1 after logging `size_error` when the
// section does not lie inside the file, or `hash_error` when its CRC differs.
int locate_section(byte_view file, const section_fields& fields, const char* name, const char* size_error,
                   const char* hash_error, located_section* found) {
  const uint16_t offset = read_u16(file, fields.offset_at);
  const uint16_t size = read_u16(file, fields.size_at);
  const uint32_t hash = read_u32(file, fields.hash_at);
  found->id = read_u16(file, fields.id_at);
  LOG_TRACE("%s off:0x%04X, sz:0x%04X", name, unsigned(offset), unsigned(size));
  LOG_TRACE("%s id:0x%04X, hash:0x%08X", name, unsigned(found->id), unsigned(hash));
  if (!view_contains(file, offset, size)) {
    LOG_ERROR("%s", size_error);
    return -1;
  }
  found->bytes = view_slice(file, offset, size);
  const uint32_t computed = crc32_update(0, found->bytes.data, found->bytes.size);
  LOG_TRACE("crc32:0x%08X", unsigned(computed));
  if (computed != hash) {
    LOG_ERROR("%s", hash_error);
    return -1;
  }
  return 0;
}

}  // namespace

int header_1_parse(byte_view file, section_refs* sections) {
  *sections = section_refs{};
  if (file.size < header_size) {
    LOG_ERROR("Invalid size of file");
    return -1;
  }
  located_section meta{}, report{};
  if (locate_section(file, meta_fields, "meta", "Invalid size of meta section", "Invalid hash of meta section",
                     &meta) != 0)
    return -1;
  if (locate_section(file, report_fields, "rep", "Invalid size of report section", "Invalid report hash",
                     &report) != 0)
    return -1;
  *sections = section_refs{meta.bytes, meta.id, report.bytes, report.id};
  LOG_DEBUG("ctx: %p", static_cast<const void*>(file.data));
  LOG_DEBUG("ctx_meta: %p", static_cast<const void*>(meta.bytes.data));
  LOG_DEBUG("ctx_report: %p", static_cast<const void*>(report.bytes.data));
  return 0;
}
