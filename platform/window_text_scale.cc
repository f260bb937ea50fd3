// A window's size follows the desktop's text scale. The engine zooms its page
// by that scale, so a window that kept the size its page was laid out for at
// scale 1 would show a narrower page that no longer fits: 600 × 600 at 1.25
// shows a 480 CSS px page whose end lies below the window's edge. Where the
// monitor has no room for the scaled window, the view zooms the page down with
// the window it gets (the engine multiplies the view's zoom level with its own),
// so that the page keeps its layout and shows whole, a little smaller.

#include "platform/window_text_scale.h"

#include <gdk/gdk.h>

#include "platform/app_impl.h"

namespace platform {
namespace {

double textScale(GtkSettings* settings) {
  int xftDpi = 0;
  g_object_get(settings, "gtk-xft-dpi", &xftDpi, nullptr);
  return textScaleFromXftDpi(xftDpi);
}

// The monitor's work area less what the window manager (or GTK, as client-side
// decorations) puts around the content, known once the window has been mapped.
PixelSize roomFor(const WindowHandle& handle) {
  GtkWidget* widget = GTK_WIDGET(handle.window.get());
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* surface = gtk_widget_get_window(widget);
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width - handle.textScale.decorations.width, area.height - handle.textScale.decorations.height};
}

// The height of the menu bar above the view, at the text scale now in force.
double chromeHeight(const WindowHandle& handle) {
  GtkWidget* bar = handle.menuBar.bar;
  if (!bar || !gtk_widget_get_visible(bar)) return 0;
  int natural = 0;
  gtk_widget_get_preferred_height(bar, nullptr, &natural);
  return natural;
}

ScaledContent fitFor(const WindowHandle& handle) {
  const WindowTextScale& scale = handle.textScale;
  return scaledContent(scale.width, scale.height, chromeHeight(handle), textScale(scale.settings), roomFor(handle));
}

// Whether a fixed-size window has its content's request and its page's zoom for `fit`.
bool hasFit(const WindowHandle& handle, const ScaledContent& fit) {
  int width = 0, height = 0;
  gtk_widget_get_size_request(GTK_WIDGET(handle.box), &width, &height);
  return width == fit.size.width && height == fit.size.height &&
         webkit_web_view_get_zoom_level(handle.webView.get()) == fit.pageZoom;
}

void fitWindow(WindowHandle& handle) {
  const ScaledContent fit = fitFor(handle);
  const PixelSize size = fit.size;
  GtkWindow* window = handle.window.get();
  // One the user sizes is left at the engine's zoom.
  if (!handle.textScale.fixedSize) {
    gtk_window_set_default_size(window, size.width, size.height);
    return;
  }
  if (hasFit(handle, fit)) return;
  // Set before the window takes its size, so that the page is laid out (and its
  // first frames' picture taken) at the zoom that goes with it.
  webkit_web_view_set_zoom_level(handle.webView.get(), fit.pageZoom);
  // A window that cannot be resized takes its size from its content's request. The request
  // is the content's, so that client-side decorations (Wayland) come around it, as an X11
  // window manager's frame does, instead of being cut from it.
  GtkWidget* content = GTK_WIDGET(handle.box);
  int width = 0, height = 0;
  gtk_widget_get_size_request(content, &width, &height);
  if (width == size.width && height == size.height) return;
  gtk_widget_set_size_request(content, size.width, size.height);
  gtk_window_set_default_size(window, size.width, size.height);
  // It grows with a larger request on its own, but keeps a larger size until asked for less.
  if (size.width < width || size.height < height) gtk_window_resize(window, 1, 1);
}

void onTextScaleChanged(GObject*, GParamSpec*, gpointer data) { fitWindow(*static_cast<WindowHandle*>(data)); }

gboolean fitOnFrame(GtkWidget*, GdkFrameClock*, gpointer data) {
  fitWindow(*static_cast<WindowHandle*>(data));
  return G_SOURCE_REMOVE;
}

// The menu bar takes its height at a new scale only once its style has been
// updated, after the scale's notification, as the window is laid out again. A
// window asked for less from within its layout keeps the size it is being given:
// it is fitted on the next frame, before that frame's layout. The frame's callback
// is dropped as the window is destroyed, with its handle, before another frame.
void onAllocated(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto& handle = *static_cast<WindowHandle*>(data);
  if (hasFit(handle, fitFor(handle))) return;
  gtk_widget_add_tick_callback(widget, fitOnFrame, &handle, nullptr);
}

// Mapped, the window has its frame. Measured then, while the window has the
// size it asked for: during a later resize the frame and the content are seen
// at different moments.
gboolean onMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& handle = *static_cast<WindowHandle*>(data);
  GdkWindow* surface = gtk_widget_get_window(widget);
  GdkRectangle frame;
  gdk_window_get_frame_extents(surface, &frame);
  handle.textScale.decorations = {frame.width - gdk_window_get_width(surface),
                                  frame.height - gdk_window_get_height(surface)};
  fitWindow(handle);
  return FALSE;
}

}  // namespace

WindowTextScale::~WindowTextScale() {
  if (handler) g_signal_handler_disconnect(settings, handler);
}

void followTextScale(WindowHandle& handle, double width, double height, bool fixedSize) {
  GtkWidget* window = GTK_WIDGET(handle.window.get());
  WindowTextScale& scale = handle.textScale;
  scale.width = width;
  scale.height = height;
  scale.fixedSize = fixedSize;
  scale.settings = gtk_widget_get_settings(window);
  fitWindow(handle);
  if (!fixedSize) return;
  scale.handler = g_signal_connect(scale.settings, "notify::gtk-xft-dpi", G_CALLBACK(onTextScaleChanged), &handle);
  g_signal_connect(window, "map-event", G_CALLBACK(onMapped), &handle);
  g_signal_connect_after(window, "size-allocate", G_CALLBACK(onAllocated), &handle);
}

}  // namespace platform
