#pragma once
// How a window comes to the screen: once its page has loaded, so that its
// first frame is the page and not a blank surface, or after kShowAnywayMs all
// the same.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gobject_ptr.h"

namespace platform {

class WindowShowing {
 public:
  enum class State {
    /// Not to be shown: the window's settings keep it hidden.
    Hidden,
    /// Its page is loading; shown after kShowAnywayMs whatever comes.
    WaitingForPage,
    /// Realized, not mapped: a picture of the page is being taken.
    TakingPicture,
    /// Mapped, its first frame the picture alone, then the picture beneath the
    /// view until the page has drawn its frames.
    Painting,
    /// Mapped, the view not yet: with the desktop's assistive technologies on,
    /// the view is mapped once the window is active, or after kShowAnywayMs.
    WaitingForActivation,
    /// Mapped, the view showing the page (or, shown anyway, what it has).
    Shown,
  };

  /// `room` is the view's room (view_room.h), where the picture lies; all three
  /// are the window's own and outlive this.
  WindowShowing(GtkWindow* window, WebKitWebView* view, GtkWidget* room);
  ~WindowShowing();
  WindowShowing(const WindowShowing&) = delete;
  WindowShowing& operator=(const WindowShowing&) = delete;

  /// The window is to be shown: it waits for its page.
  void showWhenLoaded();

  /// Its page has finished loading (every load, reloads too): a window waiting
  /// for it is shown, its first frames a picture of the page; with the desktop's
  /// assistive technologies on, shown at once, without the picture, and its view
  /// mapped once the window is active.
  void onPageLoaded();

  /// Brings the window back to the user (a later start's activation): restored,
  /// raised and focused with the activation's startup id or timestamp. A window
  /// still waiting for its page is presented so once it is shown.
  void present();

  State state() const { return state_; }

  static constexpr guint kShowAnywayMs = 3000;

 private:
  void show(State shown);
  void takePicture();
  static void onPictureTaken(GObject* view, GAsyncResult* result, gpointer self);
  static void onFirstFrame(WindowShowing* self);
  static void onPagePainted(GObject* view, GAsyncResult* result, gpointer self);
  void showViewWhenActive();
  void showView();
  /// The view kept from the screen, then put back with the keyboard focus it had.
  void keepViewOff();
  void putViewOn();

  GtkWindow* window_;
  WebKitWebView* view_;
  GtkWidget* room_;
  State state_ = State::Hidden;
  guint showAnywayTimer_ = 0;
  /// Cancels the picture and the wait for the page's frames with the window.
  GObjectPtr<GCancellable> firstFrames_;
  bool presentWhenShown_ = false;
  /// While the view waits for the window's activation: the handler that sees it
  /// come, and the timer that shows the view all the same.
  gulong activeHandler_ = 0;
  guint showViewAnywayTimer_ = 0;
  bool refocusView_ = false;
  /// While the picture's frame, the first, is drawn: the window's frame clock,
  /// and the handler that maps the view after it.
  GObjectPtr<GdkFrameClock> firstFrameClock_;
  gulong firstFrameHandler_ = 0;
};

}  // namespace platform
