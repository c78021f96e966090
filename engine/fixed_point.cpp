// Placeholder until the fixed-point conversions land.
#include "fixed_point.h"
fixed_32_32 read_fixed(byte_view, size_t) { return fixed_32_32{0, 0}; }
void fixed_to_double_sentinel(fixed_32_32, double* result) { *result = 0; }
void fixed_to_float_sentinel(fixed_32_32, float* result) { *result = 0; }
void fixed_from_double_sentinel(double, fixed_32_32* result) { *result = fixed_32_32{0, 0}; }
void fixed_from_float_sentinel(float, fixed_32_32* result) { *result = fixed_32_32{0, 0}; }
