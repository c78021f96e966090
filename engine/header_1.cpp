// Placeholder until the container header lands.
#include "header_1.h"
int header_1_parse(byte_view, section_refs*) { return -1; }
