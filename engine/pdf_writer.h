// The PDF writer's state: the one engine header that pulls in libharu.
#pragma once

#include <hpdf.h>

struct pdf_writer {
  HPDF_Doc doc;
  HPDF_Font bold_font;
  HPDF_Font normal_font;
  HPDF_Page page;
  float y;
  int page_count;
  bool failed;  // libharu refused or could not finish a call: the document is lost
};
