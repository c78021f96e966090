// Placeholder until the state machine lands.
#include "rbf.h"
rbf_context* engine_create(const char*) { return nullptr; }
void engine_destroy(rbf_context*) {}
int engine_set_source(rbf_context*, const char*) { return -1; }
int engine_set_pdf_output(rbf_context*, const char*) { return -1; }
int engine_set_txt_output(rbf_context*, const char*) { return -1; }
int engine_set_language(rbf_context*, int) { return -1; }
int engine_set_progress_callback(rbf_context*, engine_callback) { return -1; }
int engine_set_finish_callback(rbf_context*, engine_callback) { return -1; }
int engine_set_log_level(rbf_context*, int) { return -1; }
int engine_get_version(rbf_context*, uint32_t version[3]) {
  version[0] = 1;
  version[1] = 0;
  version[2] = 1;
  return 0;
}
int engine_run(rbf_context*) { return -1; }
