#pragma once
// Binds the content responder to a web view's context as the "app" scheme.

#include <string>

#include "host/content/content_store.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace zevrin::content {

/// Marks "app" as a secure scheme in `context` (pages under it are secure
/// contexts) and answers every "app" request of the context from `store`
/// with serveRequest under `origin` (e.g. "app://localhost"). Call once per
/// context, before the first load; the handler keeps the origin and a
/// reference to `store` (which must outlive the context) until the context
/// drops the handler. Requests are answered on the main thread before the
/// handler returns.
void registerContentScheme(WebKitWebContext* context, std::string origin, const Store& store);

}  // namespace zevrin::content
