#pragma once
// The content responder: answers a request under the private scheme from the
// packaged content store. Pure: no engine types, no state between requests.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/content/content_store.h"

namespace zevrin::content {

/// Header name and value pairs, in order.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string url;
  std::string method = "GET";
  HeaderList headers;
  std::vector<std::uint8_t> body;
};

struct Response {
  unsigned status = 200;
  HeaderList headers;
  std::vector<std::uint8_t> body;
};

/// Answers `request` from `store`. The path after `origin` (cut at the first
/// "?" or "#", one trailing "/" dropped, percent-decoded as lossy UTF-8, its
/// first character dropped) is tried as is, with ".html", with "/index.html",
/// and finally "index.html" is served; each candidate gets a leading "/"
/// unless it has one, and nothing else is normalised (case, ".", "..", "//").
/// A URL outside `origin` gets the start page. The answer has status 200 and
/// exactly the headers "access-control-allow-origin" (`origin`) and
/// "content-type"; if even the start page is missing it is status 500,
/// "content-type" "text/plain", the origin header and the text
/// "asset not found: " followed by the path. Method, headers and body of the
/// request play no part.
Response serveRequest(const Store& store, const Request& request, std::string_view origin);

}  // namespace zevrin::content
