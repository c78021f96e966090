// 32.32 fixed-point values as the tester stores them, and their two
// no-value sentinels (-2^31 and +2^31 after conversion to double).
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_reader.h"

struct fixed_32_32 {
  int32_t hi;   // floor of the value
  uint32_t lo;  // fraction in units of 2^-32
};

constexpr size_t fixed_size = 8;

// Reads the pair at `offset`: hi in the first four bytes, lo in the next four.
fixed_32_32 read_fixed(byte_view view, size_t offset);

void fixed_to_double_sentinel(fixed_32_32 value, double* result);
void fixed_to_float_sentinel(fixed_32_32 value, float* result);
void fixed_from_double_sentinel(double x, fixed_32_32* result);
void fixed_from_float_sentinel(float x, fixed_32_32* result);
