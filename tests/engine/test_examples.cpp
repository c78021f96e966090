// The committed example files must be exactly what the fixture builder makes,
// so an example never drifts from the code that describes it.
#include <gtest/gtest.h>

#include <string>

#include "examples.h"

TEST(Examples, CommittedFilesMatchTheBuilder) {
  const std::string source_dir = fixture::source_dir();
  const auto examples = fixture::example_files();
  ASSERT_FALSE(examples.empty());
  for (const fixture::example_file& example : examples) {
    const std::string path = source_dir + "/examples/" + example.name;
    fixture::bytes committed;
    ASSERT_NO_THROW(committed = fixture::read_file(path)) << path;
    EXPECT_TRUE(committed == example.content)
        << example.name << " differs from the builder; regenerate it with make_examples " << source_dir
        << "/examples";
  }
}
