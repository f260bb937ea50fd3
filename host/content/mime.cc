/*
 * Picks a content type from a file's bytes first and from its path's extension second.
 */
#include "host/content/mime.h"

#include <utility>

#include "host/content/sniff.h"

namespace zevrin::content {
namespace {

using namespace std::string_view_literals;

// The views point at string literals, so a returned type stays valid after the call.
constexpr std::pair<std::string_view, std::string_view> kExtensionTypes[] = {
    {"css"sv, "text/css"sv},
    {"less"sv, "text/css"sv},
    {"sass"sv, "text/css"sv},
    {"styl"sv, "text/css"sv},
    {"csv"sv, "text/csv"sv},
    {"html"sv, "text/html"sv},
    {"ico"sv, "image/vnd.microsoft.icon"sv},
    {"js"sv, "text/javascript"sv},
    {"mjs"sv, "text/javascript"sv},
    {"json"sv, "application/json"sv},
    {"jsonld"sv, "application/ld+json"sv},
    {"mp4"sv, "video/mp4"sv},
    {"bin"sv, "application/octet-stream"sv},
    {"rtf"sv, "application/rtf"sv},
    {"svg"sv, "image/svg+xml"sv},
    {"txt"sv, "text/plain"sv},
};

constexpr std::string_view kFallbackType = "text/html"sv;

}  // namespace

std::string_view mimeTypeForPath(std::string_view requestPath) {
  const std::size_t dot = requestPath.rfind('.');
  // "js/app.min.js" gives "js". A dot in a directory counts too: "a.b/c" gives "b/c", which
  // matches no entry and falls back.
  const std::string_view extension = dot == std::string_view::npos ? requestPath : requestPath.substr(dot + 1);
  for (const auto& [known, type] : kExtensionTypes) {
    if (known == extension) return type;
  }
  return kFallbackType;
}

std::string_view chooseMimeType(std::span<const std::uint8_t> body, std::string_view requestPath) {
  if (!requestPath.ends_with(".svg")) {
    // A "text/plain" result is too general to settle the type, so the extension decides:
    // "js/app.js" then becomes "text/javascript".
    const auto sniffed = sniffContentType(body);
    if (sniffed && *sniffed != "text/plain") return *sniffed;
  }
  return mimeTypeForPath(requestPath);
}

}  // namespace zevrin::content
