#include "fixed_point.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr double two_to_31 = 2147483648.0;
constexpr double two_to_32 = 4294967296.0;
constexpr double two_to_63 = 9223372036854775808.0;

// The value as the nearest double: the magnitude of the raw 64-bit number is
// rounded once, then scaled by 2^-32, which is exact.
void fixed_to_double(fixed_32_32 value, double* result) {
  const uint64_t raw = (uint64_t(uint32_t(value.hi)) << 32) | value.lo;
  const bool negative = (raw >> 63) != 0;
  const uint64_t magnitude = negative ? ~raw + 1 : raw;
  const double scaled = std::ldexp(double(magnitude), -32);
  *result = negative ? -scaled : scaled;
}

// Truncates toward zero. The type holds magnitudes below 2^31 only; anything
// at or beyond that, and a NaN, becomes the pair (-2^31, 0), which reads back
// as "no value" rather than as some wrapped number.
void fixed_from_double(double x, fixed_32_32* result) {
  const double magnitude = std::fabs(x) * two_to_32;
  if (std::isnan(x) || magnitude >= two_to_63) {
    *result = fixed_32_32{INT32_MIN, 0};
    return;
  }
  const uint64_t truncated = uint64_t(magnitude);
  const uint64_t raw = x < 0 ? ~truncated + 1 : truncated;
  *result = fixed_32_32{int32_t(uint32_t(raw >> 32)), uint32_t(raw)};
}

}  // namespace

fixed_32_32 read_fixed(byte_view view, size_t offset) {
  return fixed_32_32{int32_t(read_u32(view, offset)), read_u32(view, offset + 4)};
}

void fixed_to_double_sentinel(fixed_32_32 value, double* result) {
  double d = 0;
  fixed_to_double(value, &d);
  if (d == -two_to_31)
    d = -DBL_MAX;
  else if (d == two_to_31)
    d = DBL_MAX;
  *result = d;
}

void fixed_to_float_sentinel(fixed_32_32 value, float* result) {
  double d = 0;
  fixed_to_double(value, &d);
  if (d == -two_to_31)
    *result = -FLT_MAX;
  else if (d == two_to_31)
    *result = FLT_MAX;
  else
    *result = float(d);
}

void fixed_from_double_sentinel(double x, fixed_32_32* result) {
  if (x == -DBL_MAX) x = -two_to_31;
  if (x == DBL_MAX) x = two_to_31;
  fixed_from_double(x, result);
}

void fixed_from_float_sentinel(float x, fixed_32_32* result) {
  double d = x;
  if (x == -FLT_MAX) d = -two_to_31;
  if (x == FLT_MAX) d = two_to_31;
  fixed_from_double(d, result);
}
