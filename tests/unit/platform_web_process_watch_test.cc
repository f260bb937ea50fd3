/*
 * Checks how WebProcessWatch answers each end of the web process: fail before the first page load,
 * then reload, then fail once ends come too often. Times are passed in, so no test has to wait.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/web_process_watch.h"

namespace platform {
namespace {

using Outcome = WebProcessWatch::Outcome;
using std::chrono::seconds;
const WebProcessWatch::Clock::time_point runStart{};

TEST(WebProcessWatch, AnEndBeforeThePageFirstLoadedFailsTheRun) {
  WebProcessWatch watch;
  EXPECT_EQ(Outcome::FailBeforeLoad, watch.processEnded(runStart));
}

TEST(WebProcessWatch, ReloadsThreeTimesAMinuteAndFailsOnTheFourth) {
  WebProcessWatch watch;
  watch.pageLoaded();
  EXPECT_EQ(Outcome::Reload, watch.processEnded(runStart));
  EXPECT_EQ(Outcome::Reload, watch.processEnded(runStart + seconds(1)));
  EXPECT_EQ(Outcome::Reload, watch.processEnded(runStart + seconds(59)));
  // At 59.999 s the end at 0 s still counts, which makes four within the minute.
  EXPECT_EQ(Outcome::FailTooOften, watch.processEnded(runStart + seconds(59) + std::chrono::milliseconds(999)));
}

TEST(WebProcessWatch, ForgetsEndsOlderThanAMinute) {
  WebProcessWatch watch;
  watch.pageLoaded();
  for (int minute = 0; minute < 10; ++minute) {
    // The count slides with each end: at 60 s the one at 0 s has dropped out, leaving those at 1,
    // 2 and 60 s.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Outcome::Reload, watch.processEnded(runStart + seconds(60 * minute + i)));
  }
  // Exactly a minute after the first of three, that one no longer counts.
  WebProcessWatch edge;
  edge.pageLoaded();
  for (int s : {0, 30, 40}) edge.processEnded(runStart + seconds(s));
  EXPECT_EQ(Outcome::Reload, edge.processEnded(runStart + seconds(60)));
}

}  // namespace
}  // namespace platform
