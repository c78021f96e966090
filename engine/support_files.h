// The five files the plotting library and the PDF writer read from the
// current directory during a conversion.
#pragma once

#include <cstddef>

struct support_file {
  const char* name;
  const unsigned char* bytes;
  size_t size;
  const char* create_message;
  const char* remove_message;
};

constexpr int support_file_count = 5;
extern const support_file support_files[support_file_count];

extern const unsigned char plxtnd5_fnt[];
extern const size_t plxtnd5_fnt_size;
extern const unsigned char font_bold_ttf[];
extern const size_t font_bold_ttf_size;
extern const unsigned char font_normal_ttf[];
extern const size_t font_normal_ttf_size;
