#pragma once
// Reading bytes as UTF-8 text the way browsers do: every ill-formed sequence
// becomes U+FFFD.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zevrin::content {

/// Appends `bytes` to `out` as well-formed UTF-8. Each maximal subpart of an
/// ill-formed sequence (the longest run that starts like a valid sequence but
/// cannot be completed, or else one byte) is replaced by one U+FFFD, as in the
/// WHATWG Encoding standard's UTF-8 decoder. Overlong forms, surrogates
/// (ED A0..BF) and code points above U+10FFFF are ill-formed.
void appendUtf8Lossy(std::string& out, std::span<const std::uint8_t> bytes);

/// The bytes as well-formed UTF-8 text; valid input comes back unchanged.
std::string utf8Lossy(std::span<const std::uint8_t> bytes);

/// Length in bytes of the well-formed UTF-8 prefix of `bytes`.
std::size_t validUtf8Prefix(std::span<const std::uint8_t> bytes);

/// Length in bytes of the first character of well-formed UTF-8 text (0 when
/// the text is empty).
std::size_t firstCharacterLength(std::string_view text);

}  // namespace zevrin::content
