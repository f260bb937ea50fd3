/*
 * Checks the parser that turns shortcut text such as "Ctrl+Shift+Q" into a set of modifier bits
 * and a key name. The key names are then looked up in GDK, since a name GDK does not know could
 * not be installed as a shortcut. Together the tests fix which words are accepted, which key each
 * one gives and which texts yield no result.
 */
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/accelerator.h"

namespace platform {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Accelerator, outside the unnamed one.
void PrintTo(const Accelerator& accelerator, std::ostream* out) {
  *out << "{modifiers " << accelerator.modifiers << ", key \"" << accelerator.key << "\"}";
}

namespace {

// Each modifier is a bit, so the expected combinations below are built with a bitwise or.
constexpr unsigned kCtrl = Accelerator::Control;
constexpr unsigned kShift = Accelerator::Shift;
constexpr unsigned kAlt = Accelerator::Alt;
constexpr unsigned kSuper = Accelerator::Super;

TEST(Accelerator, ParsesModifierWords) {
  struct Case {
    const char* text;
    unsigned modifiers;
  };
  // The words starting with CmdOr or CommandOr mean Control, while plain Cmd and Command mean
  // Super, so "CmdOrControl+Cmd+Q" sets both bits. Order and letter case make no difference, and
  // "Ctrl+Control+Q" sets the one bit once.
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
    // The key is lower case even for "Q": an upper-case letter does not imply Shift, which has to
    // be written out.
    EXPECT_EQ("q", parsed->key) << c.text;
  }
}

// The key words that the header promises, in their documented spelling.
constexpr const char* kNamedKeys[] = {
    "Enter", "Return", "Space",   "Tab",       "Esc",       "Escape",     "Backspace", "Delete",
    "Del",   "Insert", "Home",    "End",       "PageUp",    "PageDown",   "Up",        "Down",
    "Left",  "Right",  "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Plus",      "Minus",
};

// Changes ASCII letters only and does not depend on the locale.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

/// The keyval that GTK will install for the parsed key, or GDK_KEY_VoidSymbol when
/// the parser gave a name GDK does not know.
guint keyvalOf(const std::string& word) {
  auto parsed = parseAccelerator("Ctrl+" + word);
  // GDK also returns VoidSymbol for an unknown name, so a refused word and a useless name look
  // alike to callers.
  return parsed ? gdk_keyval_from_name(parsed->key.c_str()) : GDK_KEY_VoidSymbol;
}

TEST(Accelerator, GivesOnlyKeyNamesGdkKnows) {
  // Every spelling a shortcut's key could come in: the named keys in two cases,
  // every printable ASCII character, F0 to F25.
  std::set<std::string> spellings;
  // The set drops duplicates, which keeps the final count exact.
  for (const char* word : kNamedKeys) spellings.insert({word, upper(word)});
  for (int c = 0x21; c < 0x7f; ++c) spellings.emplace(1, static_cast<char>(c));
  for (int n = 0; n <= 25; ++n) spellings.insert("F" + std::to_string(n));
  // Of the 168 distinct spellings 145 must parse: 48 named, 52 letters, 10 digits, 11 punctuation
  // characters and 24 function keys. The 23 refused are the other 21 punctuation characters, F0
  // and F25. Without this count, a parser that refused everything would pass.
  std::size_t parsed = 0;
  for (const std::string& spelling : spellings) {
    auto accelerator = parseAccelerator("Ctrl+" + spelling);
    // A refusal is no failure here; the total at the end shows whether the right number was
    // accepted.
    if (!accelerator) continue;
    ++parsed;
    EXPECT_NE(GDK_KEY_VoidSymbol, gdk_keyval_from_name(accelerator->key.c_str()))
        << spelling << " gives \"" << accelerator->key << '"';
  }
  // The named keys in two cases, 52 letters, 10 digits, 11 characters and F1 to F24.
  EXPECT_EQ(2 * std::size(kNamedKeys) + 52 + 10 + 11 + 24, parsed);
}

TEST(Accelerator, GivesTheKeyItsWordNames) {
  // A character stands for its own key; letters in either case for the unshifted one.
  for (const char* characters : {"abcxyz", "ABCXYZ", "0189", ",./=-;'`[]\\"}) {
    for (const char* c = characters; *c; ++c) {
      const std::string word(1, *c);
      // Upper-case letters are mapped to lower case first, so 'Q' is expected to give the code of
      // 'q'; other characters are expected as themselves.
      EXPECT_EQ(static_cast<guint32>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c),
                gdk_keyval_to_unicode(keyvalOf(word)))
          << word;
    }
  }
  // This relies on GDK numbering F1 to F24 consecutively, so F5 is GDK_KEY_F1 + 4.
  for (int n = 1; n <= 24; ++n) EXPECT_EQ(GDK_KEY_F1 + guint(n - 1), keyvalOf("F" + std::to_string(n))) << n;
  // Each alias is the key of the word beside it.
  const std::pair<const char*, const char*> aliases[] = {
      {"Enter", "Return"},   {"Esc", "Escape"},     {"Del", "Delete"},       {"ArrowUp", "Up"},
      {"ArrowDown", "Down"}, {"ArrowLeft", "Left"}, {"ArrowRight", "Right"}, {"Minus", "-"},
  };
  for (const auto& [alias, word] : aliases) EXPECT_EQ(keyvalOf(word), keyvalOf(alias)) << alias;
  EXPECT_EQ(GDK_KEY_plus, keyvalOf("Plus"));
  EXPECT_EQ(GDK_KEY_space, keyvalOf("Space"));
  EXPECT_EQ(GDK_KEY_Page_Up, keyvalOf("PageUp"));
  EXPECT_EQ(GDK_KEY_BackSpace, keyvalOf("Backspace"));
}

TEST(Accelerator, ReadsABareKeyAsTheSameKey) {
  // Modifiers are left out of this comparison because they differ by design; the line after the
  // loop checks that a bare key has none.
  for (const char* word : {"Q", "F5", "Enter", "PageDown", ","})
    EXPECT_EQ(parseAccelerator(std::string("Ctrl+") + word)->key, parseAccelerator(word)->key) << word;
  EXPECT_EQ(0u, parseAccelerator("Q")->modifiers);
}

TEST(Accelerator, RefusesBadText) {
  // A text needs exactly one key, in last place, with known modifiers before it and no empty
  // parts. Spaces are not trimmed, and function keys take no leading zero. "Ctrl++" is refused
  // because '+' is the separator; that key is written as "Plus".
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
