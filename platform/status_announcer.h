#pragma once
// A window's status as a screen reader hears it.

#include <gtk/gtk.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/status_settling.h"

namespace platform {

/// Labels laid over a window's content, invisible and letting the mouse
/// through: a status bar that holds the latest status (a screen reader's
/// status-bar command reads it), and notices that present the status once it
/// has settled, or what the user has just reached. The web engine tells screen
/// readers of no change of text in a page, so a page's status reaches them only
/// this way.
class StatusAnnouncer {
 public:
  /// Adds the labels to `overlay`, which owns them, inside `window`.
  StatusAnnouncer(GtkWindow* window, GtkOverlay* overlay);
  ~StatusAnnouncer();
  StatusAnnouncer(const StatusAnnouncer&) = delete;
  StatusAnnouncer& operator=(const StatusAnnouncer&) = delete;

  /// Makes `text` the status at once, and presents it once it has settled
  /// (status_settling.h: a burst of changes is heard once, as its last status;
  /// the first status is not presented).
  void setStatus(std::string_view text);

  /// Presents `text` now, apart from the status (what the user has just
  /// reached); in a window that is not active yet (at start), once it is, as a
  /// screen reader hears only the active window.
  void presentNow(std::string_view text);

  /// How many notices take turns. A screen reader reads a notice's text when it
  /// handles the notice's showing, which on a busy machine comes seconds later,
  /// after newer presentations: each keeps its own text until its turn comes
  /// round again, so that a field reached and a total settling at the same
  /// moment are both heard, each as itself.
  static constexpr std::size_t kNotices = 4;

 private:
  void present(const std::string& text);
  void presentWhenSettled(StatusSettling::Clock::time_point due);
  static void stop(guint& timer);
  static void onActiveChanged(GtkWindow* window, GParamSpec*, gpointer self);

  GtkWindow* window_;
  GtkWidget* status_;
  std::array<GtkWidget*, kNotices> notices_;
  std::size_t next_ = 0;  // the notice whose turn is next
  StatusSettling settling_;
  std::string waiting_;  // for the window to become active; empty when nothing waits
  guint settleTimer_ = 0;
};

}  // namespace platform
