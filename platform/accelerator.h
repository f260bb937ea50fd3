#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A keyboard shortcut: modifier bits and one key by its GDK key name ("q",
/// "F5", "Return", "plus", "Page_Up"), ready for gdk_keyval_from_name.
struct Accelerator {
  static constexpr unsigned Control = 1u << 0;
  static constexpr unsigned Shift = 1u << 1;
  static constexpr unsigned Alt = 1u << 2;
  static constexpr unsigned Super = 1u << 3;

  unsigned modifiers = 0;
  std::string key;

  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

/// Parses accelerator text such as "CmdOrControl+Q" or "Shift+Alt+F5": words
/// joined by "+", every word but the last a modifier, the last the key, all
/// compared without regard to ASCII letter case and with no spaces allowed.
/// Modifiers: CmdOrControl, CommandOrControl, CmdOrCtrl, CommandOrCtrl, Control
/// and Ctrl give Control; Shift; Alt and Option give Alt; Super, Meta, Cmd and
/// Command give Super. A repeated modifier counts once.
/// Keys: a letter (its lower-case GDK name), a digit, F1 to F24, Enter or
/// Return, Space, Tab, Esc or Escape, Backspace, Delete or Del, Insert, Home, End,
/// PageUp, PageDown, Up, Down, Left and Right (also ArrowUp and so on), Plus,
/// Minus, and the characters , . / = - ; ' ` [ ] \.
/// Nothing for empty text, a missing or unknown key, two keys, a modifier in
/// last place, or an empty word ("Ctrl+", "+Q", "Ctrl++"): the "+" key is
/// written "Plus".
std::optional<Accelerator> parseAccelerator(std::string_view text);

}  // namespace platform
