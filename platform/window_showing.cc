// A window mapped before its page has drawn shows a blank surface first (GTK's
// grey, then the engine's white) for up to a second or more, so it is shown
// once its page has loaded. But the engine paints a view only once its window
// is on screen: a window mapped then would show its menu bar over an empty page
// area until the view has painted, for a moment or, on a busy machine, for a
// good while. The engine does take a picture of a view whose window is realized
// but not yet mapped: that picture lies beneath the view from the window's
// mapping on, where it shows until the view paints over it, and is taken away
// once the page has drawn its frames on screen.

#include "platform/window_showing.h"

#include <utility>

#include "platform/engine_ptr.h"
#include "platform/view_room.h"

namespace platform {
namespace {

// Two animation frames of the page: the first has been drawn, and handed to
// the view, before the second begins. Run apart from the page's own scripts.
constexpr char kTwoFrames[] =
    "await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));";
constexpr char kWorld[] = "platform-first-frames";
constexpr char kInterfaceSchema[] = "org.gnome.desktop.interface";

bool cancelled(const GError* error) { return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// Whether the desktop has its assistive technologies on (the switch a screen
// reader turns on; GNOME's org.gnome.desktop.interface toolkit-accessibility).
// Without the schema, as on a desktop that has none of GNOME's settings, they count
// as off.
bool assistiveTechnologiesOn() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchemaPtr schema(g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE));
  if (!schema || !g_settings_schema_has_key(schema.get(), "toolkit-accessibility")) return false;
  auto settings = GObjectPtr<GSettings>::adopt(g_settings_new(kInterfaceSchema));
  return g_settings_get_boolean(settings.get(), "toolkit-accessibility");
}

}  // namespace

WindowShowing::WindowShowing(GtkWindow* window, WebKitWebView* view, GtkWidget* room)
    : window_(window), view_(view), room_(room) {}

WindowShowing::~WindowShowing() {
  if (firstFrameHandler_) g_signal_handler_disconnect(firstFrameClock_.get(), firstFrameHandler_);
  if (showAnywayTimer_) g_source_remove(showAnywayTimer_);
  if (showViewAnywayTimer_) g_source_remove(showViewAnywayTimer_);
  if (activeHandler_) g_signal_handler_disconnect(window_, activeHandler_);
  if (firstFrames_) g_cancellable_cancel(firstFrames_.get());
}

void WindowShowing::showWhenLoaded() {
  if (state_ != State::Hidden) return;
  state_ = State::WaitingForPage;
  // Realized, the window gives the view its size, so that the page is laid out
  // at the size of its picture while it loads, not once more after the load
  // (20 ms before the window could be shown). Not with a screen reader
  // listening: the page is kept from rendering until the window is active.
  if (!assistiveTechnologiesOn()) gtk_widget_realize(GTK_WIDGET(window_));
  showAnywayTimer_ = g_timeout_add(
      kShowAnywayMs,
      [](gpointer data) -> gboolean {
        auto& self = *static_cast<WindowShowing*>(data);
        self.showAnywayTimer_ = 0;
        self.show(State::Shown);
        return G_SOURCE_REMOVE;
      },
      this);
}

void WindowShowing::onPageLoaded() {
  if (state_ != State::WaitingForPage) return;
  g_source_remove(std::exchange(showAnywayTimer_, 0));
  // With a screen reader listening the picture is left out, and the view is
  // mapped only once the window is active. The engine tells the screen reader
  // of the page's focused field as soon as it renders the page (taking the
  // picture does; so does a mapped view, focused or not, in a window the window
  // manager has not yet activated), and Orca 43, told of the field before the
  // window's activation, names the field alone and never the window.
  if (assistiveTechnologiesOn()) {
    showViewWhenActive();
    return;
  }
  takePicture();
}

// Kept from the screen, the view loses the keyboard focus, which it takes again once shown.
void WindowShowing::keepViewOff() {
  refocusView_ = gtk_window_get_focus(window_) == GTK_WIDGET(view_);
  gtk_widget_set_child_visible(GTK_WIDGET(view_), FALSE);
}

void WindowShowing::putViewOn() {
  gtk_widget_set_child_visible(GTK_WIDGET(view_), TRUE);
  if (std::exchange(refocusView_, false)) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void WindowShowing::showViewWhenActive() {
  keepViewOff();
  show(State::WaitingForActivation);
  if (gtk_window_is_active(window_)) {
    showView();
    return;
  }
  activeHandler_ = g_signal_connect_swapped(window_, "notify::is-active", G_CALLBACK(+[](WindowShowing* self) {
                                              if (gtk_window_is_active(self->window_)) self->showView();
                                            }),
                                            this);
  // A window manager that does not activate a new window still gets its page shown.
  showViewAnywayTimer_ = g_timeout_add(
      kShowAnywayMs,
      [](gpointer data) -> gboolean {
        auto& self = *static_cast<WindowShowing*>(data);
        self.showViewAnywayTimer_ = 0;
        self.showView();
        return G_SOURCE_REMOVE;
      },
      this);
}

void WindowShowing::showView() {
  if (activeHandler_) g_signal_handler_disconnect(window_, std::exchange(activeHandler_, 0));
  if (showViewAnywayTimer_) g_source_remove(std::exchange(showViewAnywayTimer_, 0));
  state_ = State::Shown;
  putViewOn();
}

void WindowShowing::present() {
  if (state_ == State::Painting || state_ == State::WaitingForActivation || state_ == State::Shown) {
    // GDK_CURRENT_TIME stands for the time of the activating start's startup id,
    // which GTK has taken from the activation (the user's last event without one).
    gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  } else {
    presentWhenShown_ = true;
  }
}

void WindowShowing::show(State shown) {
  state_ = shown;
  gtk_widget_show(GTK_WIDGET(window_));
  if (std::exchange(presentWhenShown_, false)) gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
}

void WindowShowing::takePicture() {
  state_ = State::TakingPicture;
  // Realized (already, unless assistive technologies were on as the page began
  // to load), the window gives the view its size, which the picture is taken at.
  gtk_widget_realize(GTK_WIDGET(window_));
  firstFrames_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, firstFrames_.get(),
                               onPictureTaken, this);
}

void WindowShowing::onPictureTaken(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  const CairoSurfacePtr picture(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  const GErrorPtr error(raw);
  if (cancelled(error.get())) return;  // the window is gone
  auto& self = *static_cast<WindowShowing*>(data);
  if (!picture) {
    self.firstFrames_.reset();
    self.show(State::Shown);
    return;
  }
  viewRoomSetPicture(self.room_, picture.get());
  // The first frame is the picture alone: a mapped view would have it wait for
  // the page to paint once more (the engine holds a view's first frame until
  // its web process has drawn it) and then draw both. The view comes with the
  // next frame, the picture still beneath it.
  self.keepViewOff();
  self.show(State::Painting);
  self.firstFrameClock_ = GObjectPtr<GdkFrameClock>::retain(gtk_widget_get_frame_clock(GTK_WIDGET(self.window_)));
  self.firstFrameHandler_ =
      g_signal_connect_swapped(self.firstFrameClock_.get(), "after-paint", G_CALLBACK(onFirstFrame), &self);
}

void WindowShowing::onFirstFrame(WindowShowing* self) {
  g_signal_handler_disconnect(self->firstFrameClock_.get(), std::exchange(self->firstFrameHandler_, 0));
  self->firstFrameClock_.reset();
  self->putViewOn();
  webkit_web_view_call_async_javascript_function(self->view_, kTwoFrames, -1, nullptr, kWorld, nullptr,
                                                 self->firstFrames_.get(), onPagePainted, self);
}

void WindowShowing::onPagePainted(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  auto value = GObjectPtr<JSCValue>::adopt(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  const GErrorPtr error(raw);
  if (cancelled(error.get())) return;  // the window is gone
  // Painted, or the page went away meanwhile: the view shows what it has either way.
  auto& self = *static_cast<WindowShowing*>(data);
  viewRoomSetPicture(self.room_, nullptr);
  self.firstFrames_.reset();
  self.state_ = State::Shown;
}

}  // namespace platform
