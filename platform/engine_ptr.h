#pragma once
// Owning holders for the web engine's and libsoup's reference-counted boxed
// types, and the cairo surfaces the engine's snapshots come as, which are not
// GObjects (those are in gobject_ptr.h).

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace platform {

struct SoupHeadersUnref {
  void operator()(SoupMessageHeaders* headers) const noexcept { soup_message_headers_unref(headers); }
};
using SoupHeadersPtr = std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref>;

struct CairoSurfaceDestroy {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;

struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const noexcept { webkit_user_script_unref(script); }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

/// For the shared_ptr that every copy of a page call's reply holds (bridge_glue.cc).
struct ScriptMessageReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const noexcept { webkit_script_message_reply_unref(reply); }
};

}  // namespace platform
