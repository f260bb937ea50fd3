#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/accelerator.h"

namespace platform {

void PrintTo(const Accelerator& accelerator, std::ostream* out) {
  *out << "{modifiers " << accelerator.modifiers << ", key \"" << accelerator.key << "\"}";
}

namespace {

constexpr unsigned kCtrl = Accelerator::Control;
constexpr unsigned kShift = Accelerator::Shift;
constexpr unsigned kAlt = Accelerator::Alt;
constexpr unsigned kSuper = Accelerator::Super;

TEST(Accelerator, ParsesModifierWords) {
  struct Case {
    const char* text;
    unsigned modifiers;
  };
  const Case cases[] = {
      {"CmdOrControl+Q", kCtrl},
      {"CommandOrControl+Q", kCtrl},
      {"CmdOrCtrl+Q", kCtrl},
      {"CommandOrCtrl+Q", kCtrl},
      {"Control+Q", kCtrl},
      {"Ctrl+Q", kCtrl},
      {"Shift+Q", kShift},
      {"Alt+Q", kAlt},
      {"Option+Q", kAlt},
      {"Super+Q", kSuper},
      {"Meta+Q", kSuper},
      {"Cmd+Q", kSuper},
      {"Command+Q", kSuper},
      {"cmdorcontrol+q", kCtrl},
      {"CMDORCONTROL+Q", kCtrl},
      {"cTrL+q", kCtrl},
      {"Q", 0},
      {"Ctrl+Shift+Q", kCtrl | kShift},
      {"Shift+Ctrl+Q", kCtrl | kShift},
      {"Ctrl+Alt+Shift+Super+Q", kCtrl | kAlt | kShift | kSuper},
      {"Ctrl+Control+Q", kCtrl},
      {"CmdOrControl+Cmd+Q", kCtrl | kSuper},
  };
  for (const auto& c : cases) {
    auto parsed = parseAccelerator(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(c.modifiers, parsed->modifiers) << c.text;
    EXPECT_EQ("q", parsed->key) << c.text;
  }
}

TEST(Accelerator, ParsesKeyNames) {
  struct Case {
    const char* word;
    const char* gdkName;
  };
  const Case cases[] = {
      {"Q", "q"},
      {"q", "q"},
      {"A", "a"},
      {"z", "z"},
      {"0", "0"},
      {"9", "9"},
      {"F1", "F1"},
      {"f5", "F5"},
      {"F", "f"},
      {"F12", "F12"},
      {"F24", "F24"},
      {"Enter", "Return"},
      {"Return", "Return"},
      {"Space", "space"},
      {"Tab", "Tab"},
      {"Esc", "Escape"},
      {"Escape", "Escape"},
      {"Backspace", "BackSpace"},
      {"Delete", "Delete"},
      {"Del", "Delete"},
      {"Insert", "Insert"},
      {"Home", "Home"},
      {"End", "End"},
      {"PageUp", "Page_Up"},
      {"PageDown", "Page_Down"},
      {"Up", "Up"},
      {"Down", "Down"},
      {"Left", "Left"},
      {"Right", "Right"},
      {"ArrowUp", "Up"},
      {"ArrowDown", "Down"},
      {"ArrowLeft", "Left"},
      {"ArrowRight", "Right"},
      {"Plus", "plus"},
      {"Minus", "minus"},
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
      {"PAGEUP", "Page_Up"},
      {"escape", "Escape"},
  };
  for (const auto& c : cases) {
    auto parsed = parseAccelerator(std::string("Ctrl+") + c.word);
    ASSERT_TRUE(parsed) << c.word;
    EXPECT_EQ((Accelerator{kCtrl, c.gdkName}), *parsed) << c.word;
    auto bare = parseAccelerator(c.word);
    ASSERT_TRUE(bare) << c.word;
    EXPECT_EQ(c.gdkName, bare->key) << c.word;
  }
}

TEST(Accelerator, RefusesBadText) {
  const char* cases[] = {
      "",         "+",       "++",          "Ctrl",    "Ctrl+Shift", "CmdOrControl", "Ctrl+",    "+Q",
      "Ctrl++",   "Ctrl+Q+", "Ctrl+A+B",    "Q+Ctrl",  "Q+W",        "Ctrl+Hyper+Q", "Ctrl+Foo", "Ctrl+QQ",
      "Ctrl + Q", " Ctrl+Q", "Ctrl+Q ",     "Ctrl+F0", "Ctrl+F25",   "Ctrl+F01",     "Ctrl+F1F", "Ctrl+F100",
      "Ctrl+é",   "Ctrl+\t", "Ctrl+Shift+", "CtrlQ",   "Ctrl-Q",     "Ctrl+Q\n",
  };
  for (const char* text : cases) EXPECT_EQ(std::nullopt, parseAccelerator(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace platform
