/*
 * Bundles the five support files as bytes in memory, each with the name it gets on disk and the
 * log formats for creating and removing it.
 */
#include "support_files.h"

namespace {

// Colour map 0: black first (axes and labels), blue at index 9 (the curve).
const char cmap0_text[] =
    "16\n#000000\n#ff0000\n#ffff00\n#00ff00\n#7fffd4\n#ffc0cb\n#f5deb3\n#bebebe\n"
    "#a52a2a\n#0000ff\n#8a2be2\n#00ffff\n#40e0d0\n#ff00ff\n#fa8072\n#ffffff";

const char cmap1_text[] =
    "6\n#5500ff 0 0\n#110033 44 0\n#010005 50 0\n#050000 50 0\n#330000 56 0\n#ff0000 100 0";

// Lets the palette texts share the byte pointer type of the font arrays.
const unsigned char* as_bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

}  // namespace

// The palettes' sizes drop the literal's terminating null, so each written file ends at its last
// character.
const support_file support_files[support_file_count] = {
    {"cmap0_default.pal", as_bytes(cmap0_text), sizeof cmap0_text - 1, "create pal0: %s", "removed pal0: %s"},
    {"cmap1_default.pal", as_bytes(cmap1_text), sizeof cmap1_text - 1, "create pal1: %s", "removed pal1: %s"},
    {"plxtnd5.fnt", plxtnd5_fnt, plxtnd5_fnt_size, "create grid: %s", "removed plx: %s"},
    {"terminess_bold.ttf", font_bold_ttf, font_bold_ttf_size, "create bold font: %s", "removed bold font: %s"},
    {"terminess_normal.ttf", font_normal_ttf, font_normal_ttf_size, "create norm font: %s", "removed norm font: %s"},
};
