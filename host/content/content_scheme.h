#pragma once
// Binds the content responder to a web view's context as the "app" scheme.

#include "host/content/content_store.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace zevrin::content {

/// Marks kContentScheme as a secure scheme in `context` (pages under it are
/// secure contexts) and answers every request of it from `store` with
/// serveRequest under kContentOrigin. Call once per context, before the first
/// load; `store` must outlive the context. Requests are answered on the main
/// thread before the handler returns.
void registerContentScheme(WebKitWebContext* context, const Store& store);

}  // namespace zevrin::content
