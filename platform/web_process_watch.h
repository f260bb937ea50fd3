#pragma once
// What a window does when the web process that draws its page ends.

#include <chrono>
#include <cstddef>
#include <deque>

namespace platform {

/// A page whose process ends is loaded again from its start, unless it never
/// finished loading (the process cannot run it) or the process keeps ending:
/// then the window would never answer again, and the run ends as a failure.
class WebProcessWatch {
 public:
  using Clock = std::chrono::steady_clock;
  /// More ends than this within kWindow fail the run.
  static constexpr std::size_t kMaxEnds = 3;
  static constexpr Clock::duration kWindow = std::chrono::seconds(60);

  enum class Outcome { Reload, FailBeforeLoad, FailTooOften };

  /// The page finished loading; from now on an end is answered with a reload.
  void pageLoaded() noexcept { loaded_ = true; }
  /// The process ended at `now`.
  Outcome processEnded(Clock::time_point now);

 private:
  bool loaded_ = false;
  std::deque<Clock::time_point> ends_;
};

}  // namespace platform
