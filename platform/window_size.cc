#include "platform/window_size.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kXftDpiAtScale1 = 96.0 * 1024.0;

int fit(double wanted, int room) {
  const int pixels = static_cast<int>(std::lround(wanted));
  return room > 0 ? std::min(pixels, room) : pixels;
}

}  // namespace

double textScaleFromXftDpi(int xftDpi) { return xftDpi > 0 ? xftDpi / kXftDpiAtScale1 : 1.0; }

PixelSize scaledContentSize(double width, double height, double scale, PixelSize room) {
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  return {fit(width * scale, room.width), fit(height * scale, room.height)};
}

}  // namespace platform
