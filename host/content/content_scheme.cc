#include "host/content/content_scheme.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "host/content/request_check.h"
#include "host/content/responder.h"
#include "host/content/scheme.h"
#include "platform/ascii.h"
#include "platform/gobject_ptr.h"

namespace zevrin::content {
namespace {

using platform::GBytesPtr;
using platform::GErrorPtr;
using platform::GObjectPtr;

struct SoupHeadersUnref {
  void operator()(SoupMessageHeaders* headers) const noexcept {
    soup_message_headers_unref(headers);
  }
};
using SoupHeadersPtr = std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref>;

// What the context keeps for the scheme's lifetime.
struct SchemeHandler {
  std::string origin;
  const Store* store;
};

// One answered request on its way to the engine.
struct Completion {
  GObjectPtr<WebKitURISchemeRequest> request;
  Response response;
};

void failRequest(WebKitURISchemeRequest* request, GQuark domain, const char* message) {
  const GErrorPtr error(g_error_new_literal(domain, 0, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void collectHeader(const char* name, const char* value, gpointer userData) {
  static_cast<HeaderList*>(userData)->emplace_back(name, value);
}

// HTTP header values the engine accepts as text: visible ASCII, space, tab.
bool isHeaderText(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= ' ' && c < '\x7F'); });
}

gboolean finishRequest(gpointer data) {
  const auto& completion = *static_cast<const Completion*>(data);
  const Response& answer = completion.response;

  const GBytesPtr bytes(g_bytes_new(answer.body.data(), answer.body.size()));
  const auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);

  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : answer.headers) {
    const std::string lowerName = platform::asciiLowerCase(name);
    const bool text = isHeaderText(value);
    if (lowerName == "content-type" && text) {
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
    soup_message_headers_append(headers.get(), lowerName.c_str(), text ? value.c_str() : "");
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(completion.request.get(), response.get());
  return G_SOURCE_REMOVE;
}

void deleteCompletion(gpointer data) { delete static_cast<Completion*>(data); }

void handleRequest(WebKitURISchemeRequest* request, gpointer userData) {
  const auto& handler = *static_cast<const SchemeHandler*>(userData);

  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri) {
    failRequest(request, G_FILE_ERROR, "Could not get uri.");
    return;
  }
  Request record;
  record.url = uri;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) {
    record.method = method;
  }
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(headers, collectHeader, &record.headers);
  }
  // The body plays no part in the answer, and a page can send one of any
  // size: it is never read.
  if (!canFormRequest(record.url, record.method)) {
    failRequest(request, G_URI_ERROR, "Internal server error: could not create request.");
    return;
  }

  auto completion = std::make_unique<Completion>(
      Completion{GObjectPtr<WebKitURISchemeRequest>::retain(request),
                 serveRequest(*handler.store, record, handler.origin)});
  // On the main thread, which owns the default context, this runs at once.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT_IDLE, finishRequest,
                             completion.release(), deleteCompletion);
}

void deleteHandler(gpointer data) { delete static_cast<SchemeHandler*>(data); }

}  // namespace

void registerContentScheme(WebKitWebContext* context, std::string origin, const Store& store) {
  const std::string scheme(kContentScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  auto handler = std::make_unique<SchemeHandler>(SchemeHandler{std::move(origin), &store});
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), handleRequest,
                                         handler.release(), deleteHandler);
}

}  // namespace zevrin::content
