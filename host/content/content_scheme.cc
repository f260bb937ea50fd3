#include "host/content/content_scheme.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <string_view>

#include "host/content/request_check.h"
#include "host/content/responder.h"
#include "host/content/scheme.h"
#include "platform/ascii.h"
#include "platform/engine_ptr.h"
#include "platform/gobject_ptr.h"

namespace zevrin::content {
namespace {

using platform::GBytesPtr;
using platform::GErrorPtr;
using platform::GObjectPtr;

void failRequest(WebKitURISchemeRequest* request, GQuark domain, const char* message) {
  const GErrorPtr error(g_error_new_literal(domain, 0, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// HTTP header values the engine accepts as text: visible ASCII, space, tab.
bool isHeaderText(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= ' ' && c < '\x7F'); });
}

// One answered request on its way to the engine.
struct Completion {
  WebKitURISchemeRequest* request;
  const Response& answer;
};

gboolean finishRequest(gpointer data) {
  const auto& [request, answer] = *static_cast<const Completion*>(data);
  const GBytesPtr bytes(g_bytes_new(answer.body.data(), answer.body.size()));
  const auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);

  platform::SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : answer.headers) {
    const std::string lowerName = platform::asciiLowerCase(name);
    const bool text = isHeaderText(value);
    if (lowerName == "content-type" && text) webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    soup_message_headers_append(headers.get(), lowerName.c_str(), text ? value.c_str() : "");
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
  return G_SOURCE_REMOVE;
}

// The URL and the method are all the responder reads: headers and body play
// no part in the answer (and a page can send a body of any size), so neither
// is read.
void handleRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto& store = *static_cast<const Store*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri) return failRequest(request, G_FILE_ERROR, "Could not get uri.");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  Request record{uri, method ? method : "GET", {}, {}};
  // The engine calls scheme handlers on the main thread, which owns the
  // default context: the completion below runs at once, before this returns.
  if (!canFormRequest(record.url, record.method) || !g_main_context_is_owner(g_main_context_default()))
    return failRequest(request, G_URI_ERROR, "Internal server error: could not create request.");

  const Response answer = serveRequest(store, record, kContentOrigin);
  Completion completion{request, answer};
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT_IDLE, finishRequest, &completion, nullptr);
}

}  // namespace

void registerContentScheme(WebKitWebContext* context, const Store& store) {
  const std::string scheme(kContentScheme);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        scheme.c_str());
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), handleRequest, const_cast<Store*>(&store), nullptr);
}

}  // namespace zevrin::content
