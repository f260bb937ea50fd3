/*
 * Builds a menu item, moving its strings in and keeping whatever parseAccelerator makes of the
 * accelerator text.
 */
#include "platform/menu.h"

#include <utility>

namespace platform {

MenuItem makeMenuItem(std::string id, std::string text, bool enabled, std::string_view acceleratorText) {
  return MenuItem{std::move(id), std::move(text), enabled, parseAccelerator(acceleratorText)};
}

}  // namespace platform
