/*
 * Counts a page's process ends over a sliding 60 s window; the fourth inside it gives
 * FailTooOften.
 */
#include "platform/web_process_watch.h"

namespace platform {

WebProcessWatch::Outcome WebProcessWatch::processEnded(Clock::time_point now) {
  if (!loaded_) return Outcome::FailBeforeLoad;
  ends_.push_back(now);
  while (now - ends_.front() >= kWindow) ends_.pop_front();
  return ends_.size() > kMaxEnds ? Outcome::FailTooOften : Outcome::Reload;
}

}  // namespace platform
