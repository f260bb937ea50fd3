#pragma once
// When a window's status is presented to a screen reader.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A status is presented once no new one has come for kSettle: a burst of
/// changes (a typist's keys) is heard once, as its last status, after the key
/// echo. The first status is where the window starts, not a change: it is
/// never presented.
class StatusSettling {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kSettle = std::chrono::milliseconds(700);

  /// The status is `text` from `now` on. Returns when it settles, or nothing
  /// for the first status.
  std::optional<Clock::time_point> changed(std::string_view text, Clock::time_point now);
  /// The status to present at `now`, once: the latest, if it has settled.
  std::optional<std::string> settled(Clock::time_point now);
  /// When the status waiting to be presented settles; nothing when none waits.
  std::optional<Clock::time_point> due() const { return due_; }

 private:
  bool started_ = false;
  std::string text_;
  std::optional<Clock::time_point> due_;
};

}  // namespace platform
