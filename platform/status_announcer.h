#pragma once
// A window's status as a screen reader hears it.

#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace platform {

/// Two labels laid over a window's content, invisible and letting the mouse
/// through: a status bar that holds the latest status (a screen reader's
/// status-bar command reads it), and a notice that presents the status once it
/// has settled. The web engine tells screen readers of no change of text in a
/// page, so a page's status reaches them only this way.
class StatusAnnouncer {
 public:
  /// Adds the labels to `overlay`, which owns them, inside `window`.
  StatusAnnouncer(GtkWindow* window, GtkOverlay* overlay);
  ~StatusAnnouncer();
  StatusAnnouncer(const StatusAnnouncer&) = delete;
  StatusAnnouncer& operator=(const StatusAnnouncer&) = delete;

  /// Makes `text` the status at once, and presents it once no new status has
  /// come for kSettleMs: a burst of changes (a typist's keys) is heard once, as
  /// its last status, after the key echo. The first status is where the window
  /// starts, not a change: it is not presented.
  void setStatus(std::string_view text);

  /// Presents `text` now, apart from the status (what the user has just
  /// reached); in a window that is not active yet (at start), once it is, as a
  /// screen reader hears only the active window.
  void presentNow(std::string_view text);

  static constexpr guint kSettleMs = 700;
  /// How long a presented notice stays showing before it is hidden and emptied,
  /// so that nothing later reads it as the current status.
  static constexpr guint kNoticeMs = 2000;

 private:
  void present(const std::string& text);
  static void stop(guint& timer);
  static void onActiveChanged(GtkWindow* window, GParamSpec*, gpointer self);

  GtkWindow* window_;
  GtkWidget* status_;
  GtkWidget* notice_;
  std::string settling_;
  bool started_ = false;
  std::string waiting_;  // for the window to become active; empty when nothing waits
  guint settleTimer_ = 0;
  guint clearTimer_ = 0;
};

}  // namespace platform
