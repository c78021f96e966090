// What a section handler sees: the file's bytes, the located sections and the
// report output it writes to. Kept apart from the context so that a handler
// compiles against nothing of the state machine or the writers.
#pragma once

#include <cstdint>

#include "byte_reader.h"

struct report_output;

// The located sections; their views are empty after a failed check.
struct section_refs {
  byte_view meta;
  uint16_t meta_id;
  byte_view report;
  uint16_t report_id;
};

// Section handlers; each gets exactly the bytes of its section.
typedef int (*header_handler)(byte_view file, section_refs* sections);
typedef int (*section_handler)(byte_view section, report_output* out);
