// 32.32 fixed-point conversions, their no-value sentinels, and the short-text
// formatters of the service test report.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "fixed_point.h"
#include "order870_builder.h"
#include "report_1.h"

namespace {

// The integer-part extremes. The no-value sentinels sit just inside each end of the range.
constexpr int32_t hi_min = INT32_MIN;
constexpr int32_t hi_max = INT32_MAX;

// A value is hi + lo / 2^32: hi is the signed integer part and lo an unsigned fraction. For
// example, {-2, 0x80000000} is -2 + 0.5 = -1.5.
struct fixed_case {
  int32_t hi;
  uint32_t lo;
  const char* text;
};

TEST(FixedPoint, FormatsValuesAndBothSentinels) {
  // The sentinel bands: hi_min with lo up to 512, and hi_max with lo from 0xFFFFFFFF - 511. Just
  // outside a band, the value is printed rounded to five decimals. For example, 2147483647 + (2^32
  // - 513) / 2^32 rounds up to 2147483648.00000, and {0, 1} is 2^-32, which rounds to 0.00000.
  const fixed_case cases[] = {
      {0, 0, "0.00000"},
      {1, 0x80000000u, "1.50000"},
      {-2, 0x80000000u, "-1.50000"},
      {-1, 0, "-1.00000"},
      {0, 1, "0.00000"},
      {hi_min, 0, "--.--"},
      {hi_min, 512, "--.--"},
      {hi_min, 513, "-2147483648.00000"},
      {hi_max, 0xFFFFFFFFu, "--.--"},
      {hi_max, 0xFFFFFFFFu - 511, "--.--"},
      {hi_max, 0xFFFFFFFFu - 512, "2147483648.00000"},
      {hi_max, 0, "2147483647.00000"},
      {100, 0x40000000u, "100.25000"},
  };
  for (const fixed_case& c : cases)
    EXPECT_STREQ(format_fixed(fixed_32_32{c.hi, c.lo}), c.text) << c.hi << "," << c.lo;
}

// The bands are the same as the formatter's: lo 512 still counts as the low sentinel, and 513
// gives an ordinary number just above -2^31.
TEST(FixedPoint, SentinelsBecomeTheExtremesOfDoubleAndFloat) {
  double d = 0;
  float f = 0;
  fixed_to_double_sentinel(fixed_32_32{hi_min, 0}, &d);
  EXPECT_EQ(d, -DBL_MAX);
  fixed_to_double_sentinel(fixed_32_32{hi_max, 0xFFFFFFFFu}, &d);
  EXPECT_EQ(d, DBL_MAX);
  fixed_to_float_sentinel(fixed_32_32{hi_min, 512}, &f);
  EXPECT_EQ(f, -FLT_MAX);
  fixed_to_float_sentinel(fixed_32_32{hi_max, 0xFFFFFFFFu - 511}, &f);
  EXPECT_EQ(f, FLT_MAX);
  fixed_to_float_sentinel(fixed_32_32{-2, 0x80000000u}, &f);
  EXPECT_EQ(f, -1.5f);
  fixed_to_double_sentinel(fixed_32_32{hi_min, 513}, &d);
  EXPECT_NE(d, -DBL_MAX);
  EXPECT_LT(d, -2147483647.0);
}

// The integer part is the floor and the fraction stays non-negative. For example, -0.25 becomes -1
// + 0xC0000000 / 2^32 = -1 + 0.75.
TEST(FixedPoint, FromDoubleTruncatesAndMapsSentinelsToOnePair) {
  struct from_case {
    double x;
    int32_t hi;
    uint32_t lo;
  };
  // Values that do not fit, and NaN, all map to the one pair {hi_min, 0}. 2^31 is one past
  // INT32_MAX; -2^31 fits but equals the low sentinel.
  const from_case cases[] = {
      {0.0, 0, 0},
      {1.5, 1, 0x80000000u},
      {-1.5, -2, 0x80000000u},
      {-0.25, -1, 0xC0000000u},
      {2147483648.0, hi_min, 0},   // +2^31 wraps to the low sentinel
      {-2147483648.0, hi_min, 0},
      {DBL_MAX, hi_min, 0},
      {-DBL_MAX, hi_min, 0},
      {1e300, hi_min, 0},          // out of range: no value, not a wrapped number
      {std::nan(""), hi_min, 0},
  };
  for (const from_case& c : cases) {
    // Starting from {7, 7} means a field the conversion leaves unwritten would show up.
    fixed_32_32 value{7, 7};
    fixed_from_double_sentinel(c.x, &value);
    EXPECT_EQ(value.hi, c.hi) << c.x;
    EXPECT_EQ(value.lo, c.lo) << c.x;
  }
  fixed_32_32 value{7, 7};
  // The largest float also becomes the low sentinel pair, not a high one.
  fixed_from_float_sentinel(FLT_MAX, &value);
  EXPECT_EQ(value.hi, hi_min);
  EXPECT_EQ(value.lo, 0u);
  fixed_from_float_sentinel(-0.5f, &value);
  EXPECT_EQ(value.hi, -1);
  EXPECT_EQ(value.lo, 0x80000000u);
  EXPECT_STREQ(format_fixed(value), "-0.50000");
}

TEST(FixedPoint, ReadsThePairAtAnOddOffsetAndNothingOutsideTheView) {
  fixture::bytes b(20, 0xEE);
  // Offset 3 puts the pair at an unaligned address inside bytes filled with 0xEE.
  fixture::put_fixed(b, 3, -2, 0x80000000u);
  const byte_view view{b.data(), b.size()};
  const fixed_32_32 value = read_fixed(view, 3);
  EXPECT_EQ(value.hi, -2);
  EXPECT_EQ(value.lo, 0x80000000u);
  // The integer part still lies inside the view, the fraction runs past its end.
  const fixed_32_32 straddling = read_fixed(view, 14);
  EXPECT_EQ(straddling.hi, int32_t(0xEEEEEEEEu));
  EXPECT_EQ(straddling.lo, 0u);
}

TEST(ValueFormatters, AddressesAndTimes) {
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  EXPECT_STREQ(format_mac(mac), "00:1A:2B:3C:4D:5E");
  const uint8_t ip_bytes[4] = {0xC0, 0xA8, 0x01, 0x0A};
  const byte_view ip{ip_bytes, 4};
  // The bytes C0 A8 01 0A are read as a little-endian u32 and printed from the low byte up, each
  // octet padded to three digits.
  EXPECT_STREQ(format_ipv4(read_u32(ip, 0)), "192.168.001.010");
  EXPECT_STREQ(format_ipv4(0xFFFFFFFFu), "255.255.255.255");

  // Times are local times: the test sets the zone it expects, so it also runs
  // outside ctest, whose UTC it matches.
  ASSERT_EQ(setenv("TZ", "UTC", 1), 0);
  // tzset makes the TZ value just set take effect for later local-time conversions.
  tzset();
  struct time_case {
    uint32_t seconds;
    const char* text;
  };
  // The seconds are unsigned, so 0x80000000 and above fall after 2038 instead of before 1970. Each
  // text is 24 characters with no newline.
  const time_case times[] = {
      {0, "Thu Jan  1 00:00:00 1970"},
      {1700000000u, "Tue Nov 14 22:13:20 2023"},
      {0x7FFFFFFFu, "Tue Jan 19 03:14:07 2038"},
      {0x80000000u, "Tue Jan 19 03:14:08 2038"},  // past 2^31: still a date, after 2038
      {0xFFFFFFFFu, "Sun Feb  7 06:28:15 2106"},
  };
  for (const time_case& t : times) {
    EXPECT_STREQ(format_time(t.seconds), t.text) << t.seconds;
    EXPECT_EQ(std::strlen(format_time(t.seconds)), 24u);
  }
}

TEST(ValueFormatters, ShareOneBufferThatTheNextCallOverwrites) {
  const char* first = format_fixed(fixed_32_32{1, 0});
  const std::string copy = first;
  const char* second = format_ipv4(0x0A01A8C0u);
  // Both formatters return the same buffer, so `first` now shows the IPv4 text. Only the copy
  // keeps "1.00000".
  EXPECT_EQ(first, second);
  EXPECT_EQ(second, value_buffer_text());
  EXPECT_EQ(copy, "1.00000");
  EXPECT_STREQ(first, "192.168.001.010");
  // A text longer than the buffer is cut at 31 characters.
  EXPECT_EQ(value_printf("%s", std::string(40, 'x').c_str()), 40);
  EXPECT_EQ(std::string(value_buffer_text()), std::string(31, 'x'));
}

}  // namespace
