#pragma once
// The size of a window whose content is laid out in a web view: the engine
// zooms a page by the desktop's text scale, so a window sized for its page at
// scale 1 takes that size times the scale, as far as its monitor has room.

namespace platform {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

/// The desktop's text scale from GTK's gtk-xft-dpi (1/1024 dpi, 96 dpi being
/// scale 1); 1 when the setting is unset (0 or less).
double textScaleFromXftDpi(int xftDpi);

/// The content size for a window whose content is `width` × `height` at text
/// scale 1, under text scale `scale`: each side rounded to whole pixels and no
/// larger than `room`, the monitor's work area less the window's decorations
/// (a side of `room` at 0 or less sets no limit).
PixelSize scaledContentSize(double width, double height, double scale, PixelSize room);

}  // namespace platform
