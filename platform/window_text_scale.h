#pragma once
// A window's size at the desktop's text scale (window_text_scale.cc).

#include <gtk/gtk.h>

#include "platform/window_size.h"

namespace platform {

struct WindowHandle;

/// What a window's size at the text scale is worked out from.
struct WindowTextScale {
  WindowTextScale() = default;
  /// Stops following the display's settings.
  ~WindowTextScale();
  WindowTextScale(const WindowTextScale&) = delete;
  WindowTextScale& operator=(const WindowTextScale&) = delete;

  /// The content's size at text scale 1.
  double width = 0, height = 0;
  /// The user cannot resize the window: it follows the scale as it changes.
  bool fixedSize = false;
  /// What the window manager's frame (or client-side decorations) adds around the content.
  PixelSize decorations;
  GtkSettings* settings = nullptr;  // the display's, which outlives the window
  gulong handler = 0;
};

/// Sizes the window, whose web view exists, for the desktop's text scale within
/// its monitor's work area, from a content of `width` × `height` at scale 1, and
/// keeps a window the user cannot resize so as the scale changes.
void followTextScale(WindowHandle& window, double width, double height, bool fixedSize);

}  // namespace platform
