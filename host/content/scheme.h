#pragma once
// The private URI scheme the packaged content is served under.

#include <string_view>

namespace zevrin::content {

inline constexpr std::string_view kContentScheme = "app";
inline constexpr std::string_view kContentHost = "localhost";
/// The start URL's scheme, "://" and host; the origin of every packaged page.
inline constexpr std::string_view kContentOrigin = "app://localhost";
static_assert(kContentOrigin.substr(0, kContentScheme.size()) == kContentScheme &&
              kContentOrigin.substr(kContentScheme.size(), 3) == "://" &&
              kContentOrigin.substr(kContentScheme.size() + 3) == kContentHost);

}  // namespace zevrin::content
