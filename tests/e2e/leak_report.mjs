// Reads LeakSanitizer reports: which leaks were allocated on behalf of the
// program's own code, as opposed to the libraries' own process-lifetime data.

import {sourceDir} from "./paths.mjs";

// Frames that only carry an allocation on to its real requester: the
// allocator itself and the constructors that libraries run for their callers.
const carrier =
    /\b(malloc|calloc|realloc|operator new|__interceptor_\w+|g_malloc\w*|g_realloc\w*|g_try_malloc\w*|g_slice_\w+|g_strdup\w*|g_strndup|g_memdup2?|g_type_create_instance|g_object_new\w*|g_closure_new_simple|g_cclosure_new\w*|g_signal_connect_data|\w+_new(_\w+)?)\b/;
const ours = new RegExp(`${sourceDir}/(platform|host)/`);

/// The leak reports whose first frame past the carriers is in the program's own code.
export function leaksOfOurCode(report) {
  const blocks = report.split(/\n(?=(?:Direct|Indirect) leak of )/).filter((block) => / leak of /.test(block));
  return blocks.filter((block) => {
    const frames = block.split("\n").filter((line) => /^\s+#\d+ /.test(line));
    const requester = frames.find((frame) => !carrier.test(frame));
    return requester !== undefined && ours.test(requester);
  });
}
