// Every word of the reports, in English and Russian, and the tables that turn
// coded values of the service test section into those words.
#pragma once

#include <cstdint>

constexpr int report_text_count = 74;
extern const char* const report_texts[report_text_count][2];

// Entry `entry` in `language` (0 English, 1 Russian).
const char* report_text(int entry, uint8_t language);

// Each lookup gives "?" for a code its table has no entry for.
const char* time_unit_text(uint8_t code, uint8_t language);
const char* rate_unit_text(uint8_t code, uint8_t language);
const char* test_result_text(uint8_t code, uint8_t language);
const char* service_state_text(uint8_t code, uint8_t language);
const char* enable_text(unsigned bit, uint8_t language);
// English-only port names; "unknow" for ids the table has no entry for.
const char* port_name(uint8_t id);
