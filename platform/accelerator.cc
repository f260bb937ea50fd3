/*
 * Turns shortcut text into modifier bits and a GDK key name. parseAccelerator() cuts the text at
 * each "+", lower-cases the word and looks it up: as a modifier if a "+" follows, as the key if
 * none does. The tables hold lower-case words, so the helpers rely on that conversion. For
 * "CmdOrControl+Q", "cmdorcontrol" sets the Control bit and "q" becomes the key.
 */
#include "platform/accelerator.h"

#include <array>
#include <utility>

#include "platform/ascii.h"

namespace platform {
namespace {

std::optional<unsigned> modifierBit(std::string_view lowerWord) {
  // The array size must match the rows: too small fails to compile, too large leaves blank entries
  // at the end.
  static constexpr std::array<std::pair<std::string_view, unsigned>, 13> kModifiers{{
      {"cmdorcontrol", Accelerator::Control},
      {"commandorcontrol", Accelerator::Control},
      {"cmdorctrl", Accelerator::Control},
      {"commandorctrl", Accelerator::Control},
      {"control", Accelerator::Control},
      {"ctrl", Accelerator::Control},
      {"shift", Accelerator::Shift},
      {"alt", Accelerator::Alt},
      {"option", Accelerator::Alt},
      {"super", Accelerator::Super},
      {"meta", Accelerator::Super},
      {"cmd", Accelerator::Super},
      {"command", Accelerator::Super},
  }};
  for (const auto& [word, bit] : kModifiers)
    if (word == lowerWord) return bit;
  return std::nullopt;
}

std::optional<std::string> functionKey(std::string_view lowerWord) {
  // Refusing a leading zero rules out "f05", and the three-character limit keeps the number at 99
  // or less, so it can't overflow.
  if (lowerWord.size() < 2 || lowerWord.size() > 3 || lowerWord[0] != 'f' || lowerWord[1] == '0') return std::nullopt;
  unsigned number = 0;
  for (char c : lowerWord.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "f12" the number goes from 0 to 1, then 1 * 10 + 2 = 12.
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number < 1 || number > 24) return std::nullopt;
  return "F" + std::to_string(number);
}

std::optional<std::string> keyName(std::string_view lowerWord) {
  // Letters and digits are their own key names; other single characters, such as ",", fall through
  // to the table.
  if (lowerWord.size() == 1) {
    char c = lowerWord[0];
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, c);
  }
  if (auto function = functionKey(lowerWord)) return function;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 35> kKeys{{
      {"enter", "Return"},
      {"return", "Return"},
      {"space", "space"},
      {"tab", "Tab"},
      {"esc", "Escape"},
      {"escape", "Escape"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
      {"arrowup", "Up"},
      {"arrowdown", "Down"},
      {"arrowleft", "Left"},
      {"arrowright", "Right"},
      {"plus", "plus"},
      {"minus", "minus"},
      {",", "comma"},
      {".", "period"},
      {"/", "slash"},
      {"=", "equal"},
      {"-", "minus"},
      {";", "semicolon"},
      {"'", "apostrophe"},
      {"`", "grave"},
      {"[", "bracketleft"},
      {"]", "bracketright"},
      {"\\", "backslash"},
      {"del", "Delete"},
  }};
  for (const auto& [word, name] : kKeys)
    if (word == lowerWord) return std::string(name);
  return std::nullopt;
}

}  // namespace

std::optional<Accelerator> parseAccelerator(std::string_view text) {
  Accelerator accelerator;
  std::size_t at = 0;
  for (;;) {
    std::size_t plus = text.find('+', at);
    std::string word = asciiLowerCase(text.substr(at, plus == std::string_view::npos ? text.npos : plus - at));
    // After "Ctrl+", `at` is 5, the text's length, so substr yields an empty word, which is
    // refused here.
    if (word.empty()) return std::nullopt;
    // No further "+" means this is the last word, so "Ctrl+Shift" fails: "shift" is no key.
    if (plus == std::string_view::npos) {
      auto key = keyName(word);
      if (!key) return std::nullopt;
      accelerator.key = std::move(*key);
      return accelerator;
    }
    auto bit = modifierBit(word);
    if (!bit) return std::nullopt;
    // Control (1) and Shift (2) combine to 3; OR leaves a bit that is already set unchanged.
    accelerator.modifiers |= *bit;
    at = plus + 1;
  }
}

}  // namespace platform
