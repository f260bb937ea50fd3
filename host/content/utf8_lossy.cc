#include "host/content/utf8_lossy.h"

#include <cstddef>

namespace zevrin::content {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What a lead byte demands of the rest of its sequence: how many continuation
// bytes follow and the range the first of them must fall in (the later ones
// are always 80..BF). The narrowed ranges rule out overlongs (E0, F0),
// surrogates (ED) and values past U+10FFFF (F4).
struct LeadRule {
  std::uint8_t continuations;  // 0 for a byte that can start no sequence
  std::uint8_t firstLow;
  std::uint8_t firstHigh;
};

constexpr LeadRule leadRule(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

// Length of the sequence starting at `position`: positive when it is one
// well-formed character, negative (minus the maximal subpart's length) when
// it is ill-formed.
std::ptrdiff_t scanSequence(std::span<const std::uint8_t> bytes, std::size_t position) {
  const std::uint8_t lead = bytes[position];
  if (lead < 0x80) return 1;
  const LeadRule rule = leadRule(lead);
  if (rule.continuations == 0) return -1;
  std::size_t length = 1;
  for (std::size_t i = 0; i < rule.continuations; ++i) {
    const std::size_t at = position + length;
    if (at >= bytes.size()) return -static_cast<std::ptrdiff_t>(length);
    const std::uint8_t low = i == 0 ? rule.firstLow : 0x80;
    const std::uint8_t high = i == 0 ? rule.firstHigh : 0xBF;
    if (bytes[at] < low || bytes[at] > high) return -static_cast<std::ptrdiff_t>(length);
    ++length;
  }
  return static_cast<std::ptrdiff_t>(length);
}

}  // namespace

std::size_t validUtf8Prefix(std::span<const std::uint8_t> bytes) {
  std::size_t position = 0;
  while (position < bytes.size()) {
    // ASCII runs are by far the common case in page text.
    if (bytes[position] < 0x80) {
      ++position;
      continue;
    }
    const std::ptrdiff_t length = scanSequence(bytes, position);
    if (length < 0) break;
    position += static_cast<std::size_t>(length);
  }
  return position;
}

void appendUtf8Lossy(std::string& out, std::span<const std::uint8_t> bytes) {
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t valid = validUtf8Prefix(bytes.subspan(position));
    out.append(reinterpret_cast<const char*>(bytes.data() + position), valid);
    position += valid;
    if (position == bytes.size()) break;
    out.append(kReplacement);
    position += static_cast<std::size_t>(-scanSequence(bytes, position));
  }
}

std::string utf8Lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  appendUtf8Lossy(out, bytes);
  return out;
}

std::size_t firstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<std::uint8_t>(text.front());
  const std::size_t length = lead < 0x80 ? 1 : 1 + leadRule(lead).continuations;
  return length <= text.size() ? length : text.size();
}

}  // namespace zevrin::content
