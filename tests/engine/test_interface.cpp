// The engine's interface: paths, language, callbacks, log level and version
// as the setters take or refuse them, and what a new context prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine.h"
#include "engine_runner.h"
#include "logger.h"
#include "rbf.h"
#include "stderr_capture.h"

namespace {

using fixture::conversion;
using fixture::conversion_result;
using fixture::directory_keeper;
using fixture::log_capture;
using fixture::run_conversion;
using fixture::temp_dir;
using fixture::valid_file;

// A support directory is kept whole whatever its length, so the version can be
// asked for from a program in a deep directory; the run is what refuses it.
// Creating the context leaves no line, even at the most verbose level.
TEST(Interface, SupportDirectoryOfAnyLengthIsTakenWholeAndLogsNothing) {
  log_capture capture;
  // The lengths straddle the 259-character path limit as relative and absolute names, plus one of
  // 5000 characters.
  const std::vector<std::string> directories = {std::string(260, 'd'), std::string(300, 'd'), std::string(259, 'd'),
                                                "/" + std::string(258, 'd'), "/" + std::string(259, 'd'),
                                                "/" + std::string(299, 'd'), "/" + std::string(4999, 'd')};
  for (const std::string& directory : directories) {
    SCOPED_TRACE(directory.size());
    // engine_create resets the level, so it is set to the most verbose level before each context
    // is created.
    log_set_min_level(0);
    const std::string printed = fixture::stderr_during([&] {
      rbf_context* context = engine_create(directory.c_str());
      ASSERT_NE(context, nullptr);
      // The stored directory equals the argument in full, however long it is.
      EXPECT_EQ(context->support_dir, directory);
      uint32_t version[3] = {};
      EXPECT_EQ(engine_get_version(context, version), 0);
      EXPECT_EQ(version[0], 1u);
      EXPECT_EQ(version[2], 1u);
      engine_destroy(context);
    });
    EXPECT_EQ(printed, "");
  }
  EXPECT_EQ(capture.lines, std::vector<std::string>{});
}

TEST(Interface, PathsThatDoNotFitAreRefusedAndTheOldOneStays) {
  temp_dir dir;
  log_capture capture;
  rbf_context* context = engine_create(dir.path().c_str());
  ASSERT_NE(context, nullptr);
  // 259 characters is the longest path accepted; 260 is refused.
  const std::string fits(259, 'a');
  const std::string too_long(260, 'b');
  // `stored` points into the context's own buffer, so it reflects each later setter call.
  struct path_setter {
    int (*set)(rbf_context*, const char*);
    const char* stored;
    uint8_t flag;
  };
  // Setting the source selects no output, so its flag bit is 0.
  const path_setter setters[] = {
      {engine_set_source, context->source_name, 0},
      {engine_set_pdf_output, context->pdf_name, output_pdf_selected},
      {engine_set_txt_output, context->txt_name, output_txt_selected},
  };
  for (const path_setter& setter : setters) {
    const uint8_t flags = context->output.flags;
    EXPECT_EQ(setter.set(context, too_long.c_str()), -1);
    EXPECT_EQ(context->output.flags, flags) << "a refused path selects no output";
    EXPECT_STREQ(setter.stored, "");
    EXPECT_EQ(setter.set(context, fits.c_str()), 0);
    EXPECT_EQ(setter.stored, fits);
    // A refused path after an accepted one leaves the accepted path in place.
    EXPECT_EQ(setter.set(context, (std::string(300, 'c')).c_str()), -1);
    EXPECT_EQ(setter.stored, fits);
    // Only the accepted path added its output bit to the flags.
    EXPECT_EQ(context->output.flags, flags | setter.flag);
  }
  // One log line for each setter's refusal of the 260-character path.
  EXPECT_EQ(std::count(capture.lines.begin(), capture.lines.end(), "ERROR rbf.cpp: Path too long: " + too_long), 3);
  EXPECT_NE(std::find(capture.lines.begin(), capture.lines.end(), "ERROR rbf.cpp: Path too long: " + std::string(300, 'c')),
            capture.lines.end());
  engine_destroy(context);
}

TEST(Interface, RefusedSourcePathLeavesTheRunOnTheOldOne) {
  temp_dir dir;
  directory_keeper keeper;
  // The name is sized so that the full path, directory and "/" included, is 300 characters long.
  const std::string refused = dir.file(std::string(300 - dir.path().size() - 1, 's'));
  {
    log_capture capture;
    rbf_context* context = engine_create(dir.path().c_str());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(engine_set_source(context, refused.c_str()), -1);
    // With no source ever accepted, the run fails on the unknown name and opens no file.
    EXPECT_EQ(engine_run(context), -1);
    engine_destroy(context);
    EXPECT_TRUE(capture.contains("ERROR rbf.cpp: Unknown source file name"));
    EXPECT_FALSE(capture.contains("Can't open file"));
  }

  rbf_context* context = engine_create(dir.path().c_str());
  ASSERT_NE(context, nullptr);
  const std::string source = valid_file(dir);
  EXPECT_EQ(engine_set_source(context, source.c_str()), 0);
  // The refused second path leaves the valid source in place, so the run succeeds.
  EXPECT_EQ(engine_set_source(context, refused.c_str()), -1);
  EXPECT_EQ(engine_run(context), 0);
  engine_destroy(context);
}

TEST(Interface, LanguageCallbacksLogLevelAndVersion) {
  temp_dir dir;
  rbf_context* context = engine_create(dir.path().c_str());
  ASSERT_NE(context, nullptr);
  // A new context starts in preinit, with callbacks enabled and language 0.
  EXPECT_EQ(context->state, state_preinit);
  EXPECT_EQ(context->output.flags, output_callbacks_enabled);
  EXPECT_EQ(context->output.language, 0);

  EXPECT_EQ(engine_set_language(context, 1), 0);
  // Only 0 and 1 are accepted, and a refused value leaves the earlier language.
  EXPECT_EQ(engine_set_language(context, 2), -1);
  EXPECT_EQ(engine_set_language(context, -1), -1);
  EXPECT_EQ(context->output.language, 1);
  EXPECT_EQ(engine_set_language(context, 0), 0);
  EXPECT_EQ(context->output.language, 0);

  // Null callbacks are refused.
  EXPECT_EQ(engine_set_progress_callback(context, nullptr), -1);
  EXPECT_EQ(engine_set_finish_callback(context, nullptr), -1);
  engine_callback callback = [] {};
  EXPECT_EQ(engine_set_progress_callback(context, callback), 0);
  // Setting a log level clears output_callbacks_enabled. Callbacks set before or after it are
  // still stored, as the next checks show.
  EXPECT_EQ(engine_set_log_level(context, 4), 0);
  EXPECT_EQ(engine_set_finish_callback(context, callback), 0);
  EXPECT_EQ(context->output.flags & output_callbacks_enabled, 0);
  EXPECT_EQ(context->output.progress_callback, callback);
  EXPECT_EQ(context->output.finish_callback, callback);

  uint32_t version[3] = {};
  EXPECT_EQ(engine_get_version(context, version), 0);
  EXPECT_EQ(version[0], 1u);
  EXPECT_EQ(version[1], 0u);
  EXPECT_EQ(version[2], 1u);
  engine_destroy(context);
  // Destroying a null context is accepted.
  engine_destroy(nullptr);
}

TEST(Interface, LogLevelSwitchesTheCallbacksOffForTheRun) {
  temp_dir dir;
  conversion request;
  request.source = valid_file(dir);
  request.txt = dir.file("report.txt");
  request.support_dir = dir.path();
  request.log_level = 6;
  const conversion_result result = run_conversion(request);
  EXPECT_EQ(result.status, 0);
  // With a log level set, the run succeeds yet calls neither callback.
  EXPECT_EQ(result.progress_calls, 0);
  EXPECT_EQ(result.finish_calls, 0);
}

TEST(Interface, NewContextIsSilentAndLevelZeroShowsTheDecodedFields) {
  temp_dir dir;
  const std::string source = valid_file(dir);
  auto run = [&](int level) {
    directory_keeper keeper;
    rbf_context* context = engine_create(dir.path().c_str());
    ASSERT_NE(context, nullptr);
    // A negative level leaves the level that engine_create set.
    if (level >= 0) engine_set_log_level(context, level);
    engine_set_source(context, source.c_str());
    EXPECT_EQ(engine_run(context), 0);
    engine_destroy(context);
  };
  EXPECT_EQ(fixture::stderr_during([&] { run(-1); }), "");
  const std::string verbose = fixture::stderr_during([&] { run(0); });
  EXPECT_NE(verbose.find(" TRACE header_1.cpp:"), std::string::npos) << verbose;
  // 0x002A and 0x004A are the fixture's meta offset 42 and size 74.
  EXPECT_NE(verbose.find(": meta off:0x002A, sz:0x004A\n"), std::string::npos) << verbose;
  EXPECT_NE(verbose.find(" INFO  rbf.cpp:"), std::string::npos) << verbose;
  // A silent run after the verbose one shows that each new context starts silent again.
  EXPECT_EQ(fixture::stderr_during([&] { run(-1); }), "") << "engine_create sets the level back to silent";
}

}  // namespace
