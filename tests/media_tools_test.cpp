#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/media_tools.h"

namespace {

struct ToolCase {
  const char* name;
  std::vector<std::string> argv;
  int seconds;
  bool ok;
};

// A tool's exit status is the answer; a missing tool fails; a tool still
// running at the bound is killed and fails instead of being waited for.
TEST(RunTool, AnswersTheExitStatusAndKillsAHungTool) {
  const ToolCase cases[] = {
      {"exits 0", {"true"}, fx::kToolSeconds, true},
      {"exits 1", {"false"}, fx::kToolSeconds, false},
      {"missing", {"no-such-qir-tool"}, fx::kToolSeconds, false},
      {"hangs", {"sleep", "600"}, 1, false},
  };
  for (const ToolCase& c : cases) {
    EXPECT_EQ(fx::RunTool(c.argv, c.seconds), c.ok) << c.name;
  }
}

}  // namespace
