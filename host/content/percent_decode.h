#pragma once
// Percent-decoding of URL paths into text.

#include <string>
#include <string_view>

namespace zevrin::content {

/// Replaces each "%" followed by two hexadecimal digits (either case) with
/// that byte; any other "%" stays as it is ("%zz", a trailing "%4"). The bytes
/// are then read as UTF-8, each ill-formed sequence becoming U+FFFD, so the
/// result is always well-formed UTF-8.
std::string percentDecodeLossy(std::string_view encoded);

}  // namespace zevrin::content
