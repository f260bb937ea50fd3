#pragma once
// The size of a window whose content is laid out in a web view: the engine
// zooms a page by the desktop's text scale, so a window sized for its page at
// scale 1 takes that size times the scale, as far as its monitor has room; where
// it has less, the page is zoomed down with the window, so that it keeps its
// layout and shows whole.

namespace platform {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

/// The desktop's text scale from GTK's gtk-xft-dpi (1/1024 dpi, 96 dpi being
/// scale 1); 1 when the setting is unset (0 or less).
double textScaleFromXftDpi(int xftDpi);

/// A window's content at a text scale, and the zoom its web view puts on top of
/// the engine's own zoom by the scale (1: the page as the engine zooms it).
struct ScaledContent {
  PixelSize size;
  double pageZoom = 1.0;
  bool operator==(const ScaledContent&) const = default;
};

/// The content for a window whose content is `width` × `height` at text scale 1,
/// under text scale `scale`, where `chrome` is the height (in pixels, at that
/// scale) of what lies above the web view in the content, such as a menu bar,
/// whose text follows the scale and which the page's zoom leaves as it is.
///
/// Where it fits in `room`, the monitor's work area less the window's decorations
/// (a side of `room` at 0 or less sets no limit), that is `width` × `height`
/// times the scale, each side rounded, with the page as the engine zooms it.
/// Where it does not, the content is the largest of the same shape that fits, and
/// the page is zoomed down with it: the view then holds the page that a window at
/// the full scale would show (as many CSS pixels each way), a little smaller.
/// The width is then cut to whole pixels and the zoom taken from it, so that the
/// page's width in CSS pixels stays `width`, and the height rounded up within the
/// room; a room too small for any page still leaves it a tenth of the scale. A
/// scale that is not a positive number counts as 1.
ScaledContent scaledContent(double width, double height, double chrome, double scale, PixelSize room);

}  // namespace platform
