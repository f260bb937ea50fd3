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

TEST(ScaledContent, GrowsWithTheScaleWhereItFits) {
  const PixelSize screen{1280, 1024};
  const struct {
    double scale;
    double chrome;
    PixelSize room;
    PixelSize size;
  } cases[] = {
      {1.0, 25, screen, {600, 600}},     {1.25, 29, screen, {750, 750}}, {1.5, 33, screen, {900, 900}},
      {0.8, 22, screen, {480, 480}},     {1.1, 27, screen, {660, 660}},  {1.001, 25, screen, {601, 601}},  // rounded
      {1.5, 33, {900, 900}, {900, 900}},  // exactly the room
      {1.5, 0, screen, {900, 900}},       // no menu bar
      {2.0, 41, {0, 0}, {1200, 1200}},    // no work area known: no limit
      {0.0, 25, screen, {600, 600}},      // no usable scale: as at 1
      {-1.0, 25, screen, {600, 600}},
  };
  for (const auto& c : cases) {
    const ScaledContent content = scaledContent(600.0, 600.0, c.chrome, c.scale, c.room);
    EXPECT_EQ(content, (ScaledContent{c.size, 1.0}))
        << c.scale << " in " << c.room.width << "x" << c.room.height << ": " << content.size.width << "x"
        << content.size.height << " at " << content.pageZoom;
  }
}

// Where the scaled window does not fit, it takes the largest size of its shape that
// does, and the page is zoomed down with it: the view holds as many CSS pixels as at
// the full scale (600 wide, 600 less the menu bar's height over the scale high), so
// the window is a little taller than wide by the menu bar, which keeps its height.
TEST(ScaledContent, ZoomsThePageDownWithTheWindowWhereItDoesNotFit) {
  const struct {
    const char* where;
    double scale;
    double chrome;
    PixelSize room;
    PixelSize size;
  } cases[] = {
      // Work areas less openbox's frame (2 wide, 21 high) and menu bars as measured.
      {"1366 x 768 at 1.5", 1.5, 33, {1364, 747}, {741, 747}},
      {"1280 x 720 at 1.25", 1.25, 29, {1278, 699}, {696, 699}},
      {"1366 x 736 at 1.25", 1.25, 29, {1364, 715}, {713, 715}},
      {"1366 x 768 at 2", 2.0, 41, {1364, 747}, {730, 747}},
      {"1024 x 600 at 3", 3.0, 57, {1022, 579}, {539, 579}},
      {"narrow: the width decides", 1.5, 33, {800, 1024}, {800, 804}},
      {"a width cut, not rounded", 1.5, 33, {1000, 700}, {692, 700}},
      {"even at 1", 1.0, 25, {500, 1024}, {500, 505}},
      {"no menu bar", 1.5, 0, {1364, 747}, {747, 747}},
  };
  for (const auto& c : cases) {
    const ScaledContent content = scaledContent(600.0, 600.0, c.chrome, c.scale, c.room);
    EXPECT_EQ(content.size, c.size) << c.where << ": " << content.size.width << "x" << content.size.height;
    const double zoom = content.pageZoom * c.scale;
    EXPECT_LT(content.pageZoom, 1.0) << c.where;
    EXPECT_DOUBLE_EQ(content.size.width / zoom, 600.0) << c.where << ": the page's width in CSS px";
    EXPECT_LE(content.size.height, c.room.height) << c.where;
    // The page's height in the view: the height at the full scale, and at most a pixel more.
    const double pageHeight = (content.size.height - c.chrome) / zoom;
    EXPECT_GE(pageHeight, 600.0 - c.chrome / c.scale - 1e-9) << c.where;
    EXPECT_LT(pageHeight, 600.0 - c.chrome / c.scale + 1.0 / zoom) << c.where;
  }
}

TEST(ScaledContent, LeavesThePageATenthOfTheScaleInARoomTooSmall) {
  const ScaledContent content = scaledContent(600.0, 600.0, 33, 1.5, {1364, 20});
  EXPECT_DOUBLE_EQ(content.pageZoom, 0.1);
  EXPECT_EQ(content.size, (PixelSize{90, 20}));
}

}  // namespace
}  // namespace platform
