#include "platform/window_size.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TextScale, IsXftDpiOverNinetySixDpi) {
  const struct {
    int xftDpi;
    double scale;
  } cases[] = {
      {98304, 1.0}, {122880, 1.25}, {147456, 1.5}, {196608, 2.0}, {0, 1.0}, {-1, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(textScaleFromXftDpi(c.xftDpi), c.scale) << c.xftDpi;
}

TEST(ScaledContentSize, GrowsWithTheScaleWithinTheRoom) {
  const PixelSize screen{1280, 1024};
  const struct {
    double scale;
    PixelSize room;
    PixelSize size;
  } cases[] = {
      {1.0, screen, {600, 600}},      {1.25, screen, {750, 750}}, {1.5, screen, {900, 900}},
      {0.8, screen, {480, 480}},      {1.1, screen, {660, 660}},  {1.001, screen, {601, 601}},  // rounded, not cut
      {1.5, {800, 676}, {800, 676}},   // too small both ways: the largest that fits
      {1.5, {1280, 676}, {900, 676}},  // one side alone
      {1.0, {500, 1024}, {500, 600}},  // even at scale 1
      {2.0, {0, 0}, {1200, 1200}},     // no work area known: no limit
      {0.0, screen, {600, 600}},       // no usable scale: as at 1
      {-1.0, screen, {600, 600}},
  };
  for (const auto& c : cases) {
    const PixelSize size = scaledContentSize(600.0, 600.0, c.scale, c.room);
    EXPECT_EQ(size, c.size) << c.scale << " in " << c.room.width << "x" << c.room.height << ": " << size.width << "x"
                            << size.height;
  }
}

}  // namespace
}  // namespace platform
