#pragma once
// The content type a packaged file is served with.

#include <cstdint>
#include <span>
#include <string_view>

namespace zevrin::content {

/// The type for `body` served under `requestPath` (the path without its
/// leading character, e.g. "js/app.js"). Unless the path ends with ".svg",
/// a sniffed type other than "text/plain" wins; otherwise the text after the
/// path's last "." (the whole path when it has none) picks the type from a
/// fixed, case-sensitive table, and anything not in it is "text/html".
std::string_view chooseMimeType(std::span<const std::uint8_t> body, std::string_view requestPath);

/// The extension-table half of chooseMimeType alone.
std::string_view mimeTypeForPath(std::string_view requestPath);

}  // namespace zevrin::content
