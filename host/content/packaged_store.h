#pragma once
// The content and the default window icon packed into the executable when it
// was built (pack_content generates the definitions).

#include <cstdint>
#include <span>

#include "host/content/content_store.h"

namespace zevrin::content {

/// The store of the eight page files; lives for the whole process.
const Store& packagedStore();

inline constexpr int kDefaultWindowIconWidth = 64;
inline constexpr int kDefaultWindowIconHeight = 64;

/// The default window icon as 8-bit RGBA (not premultiplied), 4 bytes per
/// pixel, rows from the top with no padding: kDefaultWindowIconWidth *
/// kDefaultWindowIconHeight * 4 = 16,384 bytes, lives for the whole process.
std::span<const std::uint8_t> defaultWindowIconPixels();

}  // namespace zevrin::content
