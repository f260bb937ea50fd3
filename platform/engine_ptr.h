#pragma once
// Owning holders for the web engine's and libsoup's reference-counted boxed
// types, which are not GObjects (those are in gobject_ptr.h).

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace platform {

struct SoupHeadersUnref {
  void operator()(SoupMessageHeaders* headers) const noexcept { soup_message_headers_unref(headers); }
};
using SoupHeadersPtr = std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref>;

/// For the shared_ptr that every copy of a page call's reply holds (bridge_glue.cc).
struct ScriptMessageReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const noexcept { webkit_script_message_reply_unref(reply); }
};

}  // namespace platform
