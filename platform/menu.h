#pragma once
// The application-wide menu: plain data that the application builds once, and
// that the platform turns into a GTK menu bar in every window that shows it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accelerator.h"

namespace platform {

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  /// Nothing when the item has no accelerator or its text could not be parsed.
  std::optional<Accelerator> accelerator;
};

/// A normal item from its accelerator text ("CmdOrControl+Q"). Text that does not
/// parse leaves the item without an accelerator; that is not an error.
MenuItem makeMenuItem(std::string id, std::string text, bool enabled, std::string_view acceleratorText);

struct Submenu {
  std::string text;
  bool enabled = true;
  std::vector<MenuItem> items;
};

struct MenuBar {
  std::vector<Submenu> submenus;
};

/// What a menu-event listener receives: the id of the item that was activated.
struct MenuEvent {
  std::string id;
};

}  // namespace platform
