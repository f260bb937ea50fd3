#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/status_settling.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
const StatusSettling::Clock::time_point start{};

// What the screen reader hears of a run of status changes: each change is
// [milliseconds after the window's first status, text], and the settled status
// is asked for every millisecond, as a timer of any precision would.
struct SettlingCase {
  const char* what;
  std::vector<std::pair<int, std::string>> changes;
  std::vector<std::pair<int, std::string>> presented;
};

const SettlingCase kCases[] = {
    {"the window's first status is never presented", {{0, "prompt"}}, {}},
    {"a change is presented once, 700 ms after it", {{0, "prompt"}, {1000, "5,000"}}, {{1700, "5,000"}}},
    // A typist's keys 30 ms apart: one total, the last, and none for the first key.
    {"a burst is presented once, as its last status, 700 ms after its last change",
     {{0, "prompt"}, {1000, "5,000"}, {1030, "60,000"}},
     {{1730, "60,000"}}},
    {"changes up to 699 ms apart are one burst",
     {{0, "prompt"}, {1000, "5,000"}, {1699, "60,000"}, {2398, "65,000"}},
     {{3098, "65,000"}}},
    {"a pause of 700 ms ends a burst",
     {{0, "prompt"}, {1000, "5,000"}, {1700, "60,000"}},
     {{1700, "5,000"}, {2400, "60,000"}}},
    {"a status changed back within its burst is presented as it ends",
     {{0, "prompt"}, {1000, "5,000"}, {1100, "prompt"}},
     {{1800, "prompt"}}},
    {"a change just after the first status is presented", {{0, "prompt"}, {1, "5,000"}}, {{701, "5,000"}}},
};

class StatusSettlingCases : public ::testing::TestWithParam<SettlingCase> {};

TEST_P(StatusSettlingCases, PresentsWhatSettles) {
  const SettlingCase& c = GetParam();
  StatusSettling settling;
  std::vector<std::pair<int, std::string>> presented;
  auto change = c.changes.begin();
  for (int ms = 0; ms <= 10000; ++ms) {
    const auto now = start + milliseconds(ms);
    // A change at a millisecond comes after the presentation due then.
    if (const auto text = settling.settled(now)) presented.emplace_back(ms, *text);
    if (change != c.changes.end() && change->first == ms) {
      const auto due = settling.changed(change->second, now);
      EXPECT_EQ(change == c.changes.begin() ? std::nullopt : std::optional(now + StatusSettling::kSettle), due)
          << c.what << ", at " << ms << " ms";
      ++change;
    }
  }
  EXPECT_EQ(c.presented, presented) << c.what;
  EXPECT_EQ(std::nullopt, settling.due()) << c.what << ": nothing left waiting";
}

INSTANTIATE_TEST_SUITE_P(Table, StatusSettlingCases, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace platform
