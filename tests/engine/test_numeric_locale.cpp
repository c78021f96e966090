// The program writes numbers the same way whatever locale the user runs it
// under: a TXT report made under a comma-decimal locale equals the C one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine_runner.h"
#include "examples.h"
#include "report_probe.h"

namespace {

const char comma_locale[] = "ru_RU.UTF-8";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class NumericLocale : public ::testing::Test {
 protected:
  // The locale is built into a private directory, so the test needs neither
  // root nor a locale that the machine happens to have.
  static void SetUpTestSuite() {
    dir_ = new fixture::temp_dir;
    int status = -1;
    const std::string output = fixture::run_command("localedef -i ru_RU -f UTF-8 " + quoted(locale_dir()) + " 2>&1",
                                                    &status);
    built_ = status == 0;
    if (!built_) build_output_ = output;
    mkdir(runtime_dir().c_str(), 0700);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string locale_dir() { return dir_->file(comma_locale); }
  static std::string runtime_dir() { return dir_->file("runtime"); }

  // Converts `source` to TXT with the program under `locale`; the report's bytes.
  static std::string convert(const std::string& source, const std::string& language, const std::string& locale) {
    const char* program = std::getenv("QUORIX_PROGRAM");
    if (!program) return "no QUORIX_PROGRAM";
    const std::string report = dir_->file(locale + "-" + language + ".txt");
    int status = -1;
    const std::string printed = fixture::run_command(
        "LC_ALL=" + locale + " LOCPATH=" + quoted(dir_->path()) + " XDG_RUNTIME_DIR=" + quoted(runtime_dir()) + " " +
            quoted(program) + " -g -i " + quoted(source) + " -t " + quoted(report) + " -l " + language + " 2>&1",
        &status);
    if (status != 0) return "exit status " + std::to_string(status) + ": " + printed;
    return fixture::read_text(report);
  }

  static fixture::temp_dir* dir_;
  static bool built_;
  static std::string build_output_;
};

fixture::temp_dir* NumericLocale::dir_ = nullptr;
bool NumericLocale::built_ = false;
std::string NumericLocale::build_output_;

TEST_F(NumericLocale, GeneratedLocaleWritesDecimalCommas) {
  ASSERT_TRUE(built_) << build_output_;
  const std::string radix = fixture::run_command("LC_ALL=" + std::string(comma_locale) + " LOCPATH=" +
                                                 quoted(dir_->path()) + " locale decimal_point 2>&1");
  EXPECT_EQ(radix, ",\n");
}

TEST_F(NumericLocale, TxtReportsEqualTheCLocaleOnes) {
  ASSERT_TRUE(built_) << build_output_;
  // Each example with a decimal number of its report, so equality means the
  // points survived.
  const std::pair<std::string, std::string> cases[] = {{"selftest.rbf", "44.770"},
                                                       {"service-test.rbf", "100.00000"}};
  ASSERT_EQ(fixture::example_files().size(), std::size(cases));
  for (const auto& [name, decimal] : cases) {
    const std::string source = dir_->file(name);
    fixture::write_file(source, fixture::example_content(name));
    for (const char* language : {"en", "ru"}) {
      const std::string plain = convert(source, language, "C.UTF-8");
      EXPECT_NE(plain.find(decimal), std::string::npos) << name << " " << language << ": " << plain;
      EXPECT_EQ(convert(source, language, comma_locale), plain) << name << " " << language;
    }
  }
}

}  // namespace
