#include "platform/window_size.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kXftDpiAtScale1 = 96.0 * 1024.0;
// The least zoom, as a share of the scale, that a room too small for the page leaves it.
constexpr double kLeastZoom = 0.1;

int pixels(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

double textScaleFromXftDpi(int xftDpi) { return xftDpi > 0 ? xftDpi / kXftDpiAtScale1 : 1.0; }

ScaledContent scaledContent(double width, double height, double chrome, double scale, PixelSize room) {
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  chrome = std::max(chrome, 0.0);
  // The page's height in CSS pixels in a window at the full scale; the chrome keeps its height at any zoom.
  const double pageHeight = std::max(height - chrome / scale, 0.0);
  double zoom = scale;  // of the page, the engine's and the view's together
  if (room.width > 0) zoom = std::min(zoom, room.width / width);
  if (room.height > 0 && pageHeight > 0) zoom = std::min(zoom, (room.height - chrome) / pageHeight);
  if (zoom >= scale) return {{pixels(width * scale), pixels(height * scale)}, 1.0};

  zoom = std::max(zoom, kLeastZoom * scale);
  // Cut, not rounded, so that the zoom taken from it stays within the room.
  const int contentWidth = std::max(static_cast<int>(std::floor(width * zoom + 1e-9)), 1);
  zoom = contentWidth / width;
  // Rounded up, as far as the room allows: the view gives the page no less height than it asks.
  int contentHeight = static_cast<int>(std::ceil(pageHeight * zoom + chrome - 1e-9));
  if (room.height > 0) contentHeight = std::min(contentHeight, std::max(room.height, 1));
  return {{contentWidth, contentHeight}, zoom / scale};
}

}  // namespace platform
