/*
 * Each change after the first moves the deadline to 700 ms past itself; settled() hands out the
 * latest text once and clears the deadline.
 */
#include "platform/status_settling.h"

namespace platform {

std::optional<StatusSettling::Clock::time_point> StatusSettling::changed(std::string_view text, Clock::time_point now) {
  text_.assign(text);
  if (!started_) {
    started_ = true;
    return std::nullopt;
  }
  due_ = now + kSettle;
  return due_;
}

std::optional<std::string> StatusSettling::settled(Clock::time_point now) {
  if (!due_ || now < *due_) return std::nullopt;
  due_.reset();
  return text_;
}

}  // namespace platform
