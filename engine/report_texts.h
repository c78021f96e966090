// Every word of the reports, in English and Russian, and the tables that turn
// coded values of the service test section into those words.
#pragma once

#include <cstdint>

// The entries of report_texts by name; the numbers are fixed.
enum text_entry {
  text_title_0 = 0, text_title_1 = 1, text_title_2 = 2, text_report_saved = 3, text_vendor = 4,
  text_serial_number = 5, text_object = 6, text_organization = 7, text_position = 8, text_full_name = 9,
  text_comments = 10, text_device_info = 11, text_test_info = 12, text_test_started = 13,
  text_test_finished = 14, text_settings = 15, text_duration = 16, text_seconds = 17, text_milliseconds = 18,
  text_microseconds = 19, text_number_of_services = 20, text_topology = 21, text_transmitter_port = 22,
  text_receiver_port = 23, text_remote_ip = 24, text_port = 25, text_mbps = 26, text_kbps = 27,
  text_percent = 28, text_service = 29, text_frame_size = 30, text_bytes = 31, text_rate = 32,
  text_layer = 33, text_header = 34, text_source = 35, text_destination = 36, text_ip_address = 37,
  text_mac_address = 38, text_udp_port = 39, text_vlan_id = 40, text_vlan_priority = 41,
  text_test_results = 42, text_summary = 43, text_tx_rx = 44, text_elapsed_remaining = 45,
  text_test_result = 46, text_enable = 47, text_disable = 48, text_value = 49, text_result = 50,
  text_status = 51, text_estimate = 52, text_sla_settings = 53, text_sla_summary = 54, text_sla = 55,
  text_max = 56, text_avg = 57, text_min = 58, text_packets = 59, text_state_end = 60,
  text_state_failed = 61, text_state_cancelled = 62, text_state_pending = 63, text_state_running = 64,
  text_state_configured = 65, text_result_passed = 66, text_result_not_passed = 67,
  text_result_cancelled = 68, text_result_pending = 69, text_result_running = 70, text_result_off = 71,
  text_language_name = 72, text_test_string = 73,
};

constexpr int report_text_count = text_test_string + 1;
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
