/*
 * Maps a URL to an entry of the content store and wraps the bytes in a response. serveRequest has
 * the URL reduced to a path, and findContent tries that path and its fallbacks in order. The bytes
 * found become the body, from which the content type is then chosen. The 500 answer is built only
 * when the last fallback, the start page, is missing as well.
 */
#include "host/content/responder.h"

#include <array>
#include <optional>
#include <span>

#include "host/content/mime.h"
#include "host/content/percent_decode.h"
#include "host/content/utf8_lossy.h"

namespace zevrin::content {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kOriginHeader = "access-control-allow-origin"sv;
constexpr std::string_view kTypeHeader = "content-type"sv;
constexpr std::string_view kStartPage = "index.html"sv;

// The path the responder works on: "js/app.js" for app://localhost/js/app.js.
std::string requestPathOf(std::string_view url, std::string_view origin) {
  // Cutting comes before decoding, so an escaped "%3F" or "%23" stays part of the path instead of
  // ending it.
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view rawPath = url.starts_with(origin) ? url.substr(origin.size()) : ""sv;
  if (rawPath.ends_with('/')) rawPath.remove_suffix(1);
  std::string decoded = percentDecodeLossy(rawPath);
  if (decoded.empty()) return std::string(kStartPage);
  decoded.erase(0, firstCharacterLength(decoded));
  return decoded;
}

std::string contentKeyOf(std::string candidate) {
  if (!candidate.starts_with('/')) candidate.insert(candidate.begin(), '/');
  return candidate;
}

struct Hit {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

std::optional<Hit> findContent(const Store& store, const std::string& requestPath) {
  // For "about" the keys tried are "/about", "/about.html", "/about/index.html" and "/index.html",
  // and the first one present wins.
  const std::array candidates = {requestPath, requestPath + ".html", requestPath + "/index.html",
                                 std::string(kStartPage)};
  for (const std::string& candidate : candidates) {
    std::string key = contentKeyOf(candidate);
    if (auto bytes = store.lookup(key)) return Hit{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

// Pages are served as text; the packaged ones are valid UTF-8 and come back
// unchanged without a copy.
std::vector<std::uint8_t> asPageText(std::vector<std::uint8_t> bytes) {
  if (validUtf8Prefix(bytes) == bytes.size()) return bytes;
  const std::string text = utf8Lossy(bytes);
  return {text.begin(), text.end()};
}

}  // namespace

Response serveRequest(const Store& store, const Request& request, std::string_view origin) {
  const std::string requestPath = requestPathOf(request.url, origin);

  std::optional<Hit> hit = findContent(store, requestPath);
  if (!hit) {
    const std::string message = "asset not found: " + requestPath;
    Response notFound{500,
                      {{std::string(kTypeHeader), "text/plain"}, {std::string(kOriginHeader), std::string(origin)}},
                      {message.begin(), message.end()}};
    return notFound;
  }

  Response response;
  response.headers.emplace_back(kOriginHeader, origin);
  // The matched key decides here, not the requested path: "about" found as "/about.html" is still
  // treated as page text.
  response.body = hit->key.ends_with(".html") ? asPageText(std::move(hit->bytes)) : std::move(hit->bytes);
  // The body must be set by now, since the choice is given its final bytes. The path passed along
  // is the requested one, not the key that matched.
  response.headers.emplace_back(kTypeHeader, chooseMimeType(response.body, requestPath));
  return response;
}

}  // namespace zevrin::content
