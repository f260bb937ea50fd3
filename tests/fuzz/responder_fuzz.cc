// Feeds arbitrary URL bytes to the content responder over the packaged store.
// Every answer must be status 200 with exactly "access-control-allow-origin"
// then "content-type" and a non-empty body, or the 500 answer ("content-type"
// "text/plain", the origin header, "asset not found: " and the path).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/content/packaged_store.h"
#include "host/content/responder.h"
#include "host/content/scheme.h"

namespace {

using zevrin::content::Response;

void check(bool condition) {
  if (!condition) std::abort();
}

bool isOkAnswer(const Response& response) {
  return response.status == 200 && response.headers.size() == 2 &&
         response.headers[0].first == "access-control-allow-origin" &&
         response.headers[0].second == zevrin::content::kContentOrigin && response.headers[1].first == "content-type" &&
         !response.headers[1].second.empty() && !response.body.empty();
}

bool isNotFoundAnswer(const Response& response) {
  constexpr std::string_view kPrefix = "asset not found: ";
  const std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
  return response.status == 500 && response.headers.size() == 2 && response.headers[0].first == "content-type" &&
         response.headers[0].second == "text/plain" && response.headers[1].first == "access-control-allow-origin" &&
         response.headers[1].second == zevrin::content::kContentOrigin && body.starts_with(kPrefix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zevrin::content::Request request;
  request.url.assign(reinterpret_cast<const char*>(data), size);
  const Response response =
      zevrin::content::serveRequest(zevrin::content::packagedStore(), request, zevrin::content::kContentOrigin);
  check(isOkAnswer(response) || isNotFoundAnswer(response));
  return 0;
}
