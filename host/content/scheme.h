#pragma once
// The private URI scheme the packaged content is served under.

#include <string_view>

namespace zevrin::content {

inline constexpr std::string_view kContentScheme = "app";
/// The start URL's scheme, "://" and host; the origin of every packaged page.
inline constexpr std::string_view kContentOrigin = "app://localhost";

}  // namespace zevrin::content
