// The conversion context and its state machine (internal to the engine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_io.h"
#include "output.h"
#include "section_handler.h"
#include "support_files.h"

constexpr size_t path_capacity = 260;

enum engine_state {
  state_stop = 0,
  state_preinit,
  state_init,
  state_header,
  state_title,
  state_meta,
  state_report,
  state_error,
  state_exit,
  state_clear,
};

struct rbf_context {
  int state;
  char source_name[path_capacity];
  char pdf_name[path_capacity];
  char txt_name[path_capacity];
  uint8_t* file_data;
  size_t file_size;
  uint16_t header_format;
  section_refs sections;
  report_output output;
  std::string support_dir;  // whole, whatever its length
  bool support_dir_current;  // "preinit" made support_dir the current directory
  int support_dir_lock;      // descriptor holding the directory's lock from "preinit" to "clear"; -1 if none
  file_identity source_identity;
  file_identity support_identities[support_file_count];
};
