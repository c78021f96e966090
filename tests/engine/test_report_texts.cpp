// The bilingual report texts and the code tables that point into them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report_texts.h"

namespace {

// Language indexes passed as the second argument of each lookup; the same values pick the column
// of report_texts in the next test.
constexpr uint8_t english = 0;
constexpr uint8_t russian = 1;

// English entries 1 and 2 are expected to be empty strings, which EXPECT_STREQ tells apart from a
// null pointer.
TEST(ReportTexts, TitleLinesAndSpecialCharactersAreExact) {
  EXPECT_STREQ(report_text(0, english), "Order 870 test report");
  EXPECT_STREQ(report_text(1, english), "");
  EXPECT_STREQ(report_text(2, english), "");
  EXPECT_STREQ(report_text(0, russian), "Отчет о результатах тестирования в соответствии с Приказом");
  // The literal is split after the escape because a hex escape keeps consuming hex digits, and 8,
  // 7 and 0 would otherwise join it.
  EXPECT_STREQ(report_text(1, russian), "\xE2\x84\x96" "870 Министерства цифрового развития, связи и массовых");
  EXPECT_STREQ(report_text(2, russian), "коммуникаций Российской Федерации");
  EXPECT_STREQ(report_text(3, russian), "Дата создания отч\xD1\x91та");  // "ё" is U+0451
  // STREQ is exact, so the English entry's trailing space is part of the check, and the Russian
  // entry has none.
  EXPECT_STREQ(report_text(38, english), "MAC address ");
  EXPECT_STREQ(report_text(38, russian), "MAC-адрес");
  EXPECT_STREQ(report_text(72, russian), "Русский");
  EXPECT_STREQ(report_text(73, english), "Test string: %d");
  EXPECT_STREQ(report_text(73, russian), "Тестовая строка: %d");
}

// Both language columns must be non-null; the percent check reads only the English column, and
// just entries 28 and 73 may contain one.
TEST(ReportTexts, EveryEntryHasBothLanguagesAndOnlyTheTestStringIsAFormat) {
  for (int entry = 0; entry < report_text_count; ++entry) {
    ASSERT_NE(report_texts[entry][0], nullptr) << entry;
    ASSERT_NE(report_texts[entry][1], nullptr) << entry;
    const bool has_percent = std::strchr(report_texts[entry][0], '%') != nullptr;
    EXPECT_EQ(has_percent, entry == 28 || entry == 73) << entry;
  }
  // These five entries are expected to read the same in both languages.
  for (int entry : {28, 40, 41, 44, 55}) EXPECT_STREQ(report_text(entry, english), report_text(entry, russian));
  // One past the last entry and -1 both give "?", so report_text guards both ends of its index
  // range.
  EXPECT_STREQ(report_text(report_text_count, english), "?");
  EXPECT_STREQ(report_text(-1, russian), "?");
}

// Each case holds a lookup with the signature the coded tables share, the code to pass and the
// expected text per language; table only labels failures.
struct coded_case {
  const char* table;
  const char* (*lookup)(uint8_t, uint8_t);
  uint8_t code;
  const char* english_text;
  const char* russian_text;
};

// The rate units run backwards through the entries; every table gives "?"
// past its end instead of reading beyond it.
const coded_case coded_cases[] = {
    {"time unit", time_unit_text, 0, "ms", "мс"},
    {"time unit", time_unit_text, 1, "us", "мкс"},
    {"time unit", time_unit_text, 2, "?", "?"},
    {"rate unit", rate_unit_text, 0, "%", "%"},
    {"rate unit", rate_unit_text, 1, "Kbps", "Кбит/с"},
    {"rate unit", rate_unit_text, 2, "Mbps", "Мбит/с"},
    {"rate unit", rate_unit_text, 3, "?", "?"},
    {"test result", test_result_text, 0, "Passed", "Пройден"},
    {"test result", test_result_text, 1, "Not passed", "Не пройден"},
    {"test result", test_result_text, 2, "Cancelled", "Отменён"},
    {"test result", test_result_text, 5, "Off", "Выключен"},
    {"test result", test_result_text, 6, "?", "?"},
    {"service state", service_state_text, 0, "End", "Завершен"},
    {"service state", service_state_text, 1, "Failed", "Ошибка"},
    {"service state", service_state_text, 5, "Configured", "Настроен"},
    {"service state", service_state_text, 6, "?", "?"},
};

TEST(ReportTexts, CodedValuesMapToTheirEntries) {
  for (const coded_case& c : coded_cases) {
    // The code is cast to int because streaming a uint8_t prints it as a character.
    EXPECT_STREQ(c.lookup(c.code, english), c.english_text) << c.table << " " << int(c.code);
    EXPECT_STREQ(c.lookup(c.code, russian), c.russian_text) << c.table << " " << int(c.code);
  }
}

TEST(ReportTexts, EnableTableIsInverted) {
  EXPECT_STREQ(enable_text(0, english), "Disable");
  EXPECT_STREQ(enable_text(1, english), "Enable");
  EXPECT_STREQ(enable_text(0, russian), "Выключен");
  EXPECT_STREQ(enable_text(1, russian), "Включен");
}

// port_name takes no language; ids 0 and 3 and any id past 7 give the same "unknow" text.
TEST(ReportTexts, PortNamesAreEnglishOnly) {
  const char* expected[] = {"unknow", "A", "remote", "unknow", "1", "2", "3", "4"};
  for (uint8_t id = 0; id < 8; ++id) EXPECT_STREQ(port_name(id), expected[id]) << int(id);
  EXPECT_STREQ(port_name(8), "unknow");
}

TEST(ReportTexts, CodeAtTheTopOfTheByteRangeHasNoText) {
  // The four lookups share one signature, so one loop over function pointers checks each at 255,
  // the largest uint8_t.
  for (const char* (*lookup)(uint8_t, uint8_t) :
       {time_unit_text, rate_unit_text, test_result_text, service_state_text}) {
    EXPECT_STREQ(lookup(255, english), "?");
    EXPECT_STREQ(lookup(255, russian), "?");
  }
  EXPECT_STREQ(port_name(255), "unknow");
  // The enable table takes one bit; higher bits of the byte do not reach past it.
  EXPECT_STREQ(enable_text(255, english), "Enable");
  // 254 differs from 255 only in bit 0, so this pair shows that bit alone picks the text.
  EXPECT_STREQ(enable_text(254, english), "Disable");
}

}  // namespace
