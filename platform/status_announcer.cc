#include "platform/status_announcer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/atk_announcement.h"

namespace platform {
namespace {

GtkWidget* invisibleLabel(GtkOverlay* overlay, AtkRole role) {
  GtkWidget* label = gtk_label_new("");
  atk_object_set_role(gtk_widget_get_accessible(label), role);
  // Screen readers read it; the eye and the mouse pass through.
  gtk_widget_set_opacity(label, 0);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_overlay_add_overlay(overlay, label);
  gtk_overlay_set_overlay_pass_through(overlay, label, TRUE);
  return label;
}

}  // namespace

StatusAnnouncer::StatusAnnouncer(GtkWindow* window, GtkOverlay* overlay)
    : window_(window), status_(invisibleLabel(overlay, ATK_ROLE_STATUSBAR)) {
  gtk_widget_show(status_);
  for (GtkWidget*& notice : notices_) {
    notice = invisibleLabel(overlay, ATK_ROLE_INFO_BAR);
    gtk_widget_set_no_show_all(notice, TRUE);
  }
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(onActiveChanged), this);
}

StatusAnnouncer::~StatusAnnouncer() {
  g_signal_handlers_disconnect_by_data(window_, this);
  stop(settleTimer_);
}

void StatusAnnouncer::onActiveChanged(GtkWindow* window, GParamSpec*, gpointer data) {
  auto& self = *static_cast<StatusAnnouncer*>(data);
  if (!gtk_window_is_active(window) || self.waiting_.empty()) return;
  self.present(std::exchange(self.waiting_, std::string()));
}

void StatusAnnouncer::stop(guint& timer) {
  if (timer) g_source_remove(std::exchange(timer, 0));
}

void StatusAnnouncer::setStatus(std::string_view text) {
  gtk_label_set_text(GTK_LABEL(status_), std::string(text).c_str());
  stop(settleTimer_);
  if (const auto due = settling_.changed(text, StatusSettling::Clock::now())) presentWhenSettled(*due);
}

void StatusAnnouncer::presentWhenSettled(StatusSettling::Clock::time_point due) {
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - StatusSettling::Clock::now());
  settleTimer_ = g_timeout_add(
      static_cast<guint>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)),
      [](gpointer data) -> gboolean {
        auto& self = *static_cast<StatusAnnouncer*>(data);
        self.settleTimer_ = 0;
        // The timer is set for the settling to the millisecond; should it come
        // before, it waits on.
        if (const auto text = self.settling_.settled(StatusSettling::Clock::now()))
          self.present(*text);
        else if (const auto later = self.settling_.due())
          self.presentWhenSettled(*later);
        return G_SOURCE_REMOVE;
      },
      this);
}

void StatusAnnouncer::presentNow(std::string_view text) {
  if (gtk_window_is_active(window_))
    present(std::string(text));
  else
    waiting_.assign(text);
}

void StatusAnnouncer::present(const std::string& text) {
  GtkWidget* notice = notices_[next_];
  GtkWidget* previous = notices_[(next_ + kNotices - 1) % kNotices];
  next_ = (next_ + 1) % kNotices;
  if (canAnnounce()) {
    // Announced by the window, whose events Orca 48 never drops as the second
    // of one kind within 0.1 s; the notice only holds the text, hidden, so that
    // its showing is not spoken as well.
    gtk_label_set_text(GTK_LABEL(notice), text.c_str());
    announce(gtk_widget_get_accessible(GTK_WIDGET(window_)), text.c_str());
    return;
  }
  // A notice is spoken as it comes to show: hidden first, then shown anew. The
  // one before it is hidden, its text kept for a screen reader still behind.
  gtk_widget_hide(notice);
  gtk_label_set_text(GTK_LABEL(notice), text.c_str());
  gtk_widget_show(notice);
  gtk_widget_hide(previous);
}

}  // namespace platform
