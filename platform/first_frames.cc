// A window's first frames show its page. The engine paints a view only once its
// window is on screen, so a window mapped as its page finishes loading would
// show its menu bar over an empty page area until the view has painted, for a
// moment or, on a busy machine, for a good while. It does take a picture of a
// view whose window is realized but not yet mapped: that picture lies beneath
// the view from the window's mapping on, where it shows until the view paints
// over it, and is taken away once the page has drawn its frames on screen.

#include <utility>

#include "platform/app_impl.h"
#include "platform/engine_ptr.h"
#include "platform/minimum_size_bin.h"

namespace platform {
namespace {

// Two animation frames of the page: the first has been drawn, and handed to
// the view, before the second begins. Run apart from the page's own scripts.
constexpr char kTwoFrames[] =
    "await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));";
constexpr char kWorld[] = "platform-first-frames";
constexpr char kInterfaceSchema[] = "org.gnome.desktop.interface";

bool cancelled(const GError* error) { return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

void onPagePainted(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  auto value = GObjectPtr<JSCValue>::adopt(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  const GErrorPtr error(raw);
  if (cancelled(error.get())) return;  // the window is gone
  // Painted, or the page went away meanwhile: the view shows what it has either way.
  auto& window = *static_cast<WindowHandle*>(data);
  minimumSizeBinSetPicture(window.viewRoom, nullptr);
  window.firstFrames.reset();
}

void onPictureTaken(GObject* view, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  const CairoSurfacePtr picture(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  const GErrorPtr error(raw);
  if (cancelled(error.get())) return;
  auto& window = *static_cast<WindowHandle*>(data);
  if (picture) minimumSizeBinSetPicture(window.viewRoom, picture.get());
  gtk_widget_show(GTK_WIDGET(window.window.get()));
  if (!picture) {
    window.firstFrames.reset();
    return;
  }
  webkit_web_view_call_async_javascript_function(window.webView.get(), kTwoFrames, -1, nullptr, kWorld, nullptr,
                                                 window.firstFrames.get(), onPagePainted, &window);
}

// Whether the desktop has its assistive technologies on (the switch a screen
// reader turns on; GNOME's org.gnome.desktop.interface toolkit-accessibility).
// Without the schema, as on a desktop that has none of GNOME's settings, they count
// as off.
bool assistiveTechnologiesOn() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE);
  if (!schema) return false;
  const bool has = g_settings_schema_has_key(schema, "toolkit-accessibility");
  g_settings_schema_unref(schema);
  if (!has) return false;
  auto settings = GObjectPtr<GSettings>::adopt(g_settings_new(kInterfaceSchema));
  return g_settings_get_boolean(settings.get(), "toolkit-accessibility");
}

}  // namespace

void showWindow(WindowHandle& window) {
  if (window.showTimer == 0) return;
  g_source_remove(std::exchange(window.showTimer, 0));
  // With a screen reader listening, the window is shown as the page loads, without
  // the picture: taken first, it has the engine tell the screen reader of the
  // page's focused field before the window is activated, and Orca then names the
  // field alone and never the window (seen in most starts with Orca 43).
  if (assistiveTechnologiesOn()) {
    gtk_widget_show(GTK_WIDGET(window.window.get()));
    return;
  }
  // Realized, the window gives the view its size, which the picture is taken at.
  gtk_widget_realize(GTK_WIDGET(window.window.get()));
  window.firstFrames = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  webkit_web_view_get_snapshot(window.webView.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               window.firstFrames.get(), onPictureTaken, &window);
}

}  // namespace platform
