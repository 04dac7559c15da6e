// A reporter for the files under test that keeps every failing step they hand it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/files.hpp"

namespace qlx::test {

class ToldSteps final : public FailureReporter {
 public:
  void fail(std::string_view step, std::string_view failure) override {
    steps.emplace_back(step);
    failures.emplace_back(failure);
  }

  std::vector<std::string> steps;     // each step as the file names it
  std::vector<std::string> failures;  // and its failure, as standard error would tell it
};

}  // namespace qlx::test
