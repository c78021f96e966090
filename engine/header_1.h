#pragma once
#include "section_handler.h"
// Header format 1 "Primary": locates both sections and checks their CRC-32s.
int header_1_parse(byte_view file, section_refs* sections);
