// The argument vector for a test program's application object: the program's own keys
// right after the program path, then the test program's arguments. Qt Test is given the
// original arguments, so it never sees the keys.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <vector>

class program_arguments {
 public:
  program_arguments(int argc, char** argv, const QByteArrayList& keys) {
    arguments_ << argv[0] << keys;
    for (int index = 1; index < argc; ++index) arguments_ << argv[index];
    for (QByteArray& argument : arguments_) pointers_.push_back(argument.data());
    count_ = int(pointers_.size());
  }
  program_arguments(const program_arguments&) = delete;
  program_arguments& operator=(const program_arguments&) = delete;

  // Qt keeps references to both for the application object's lifetime.
  int& count() { return count_; }
  char** vector() { return pointers_.data(); }

 private:
  QByteArrayList arguments_;
  std::vector<char*> pointers_;
  int count_ = 0;
};
