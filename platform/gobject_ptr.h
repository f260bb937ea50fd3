#pragma once
// Owning holders for GLib and GObject references, so that every reference the
// program takes is released exactly once, next to where it was taken.

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <utility>

namespace platform {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};

/// Owns one strong reference to a GObject. `adopt` takes over a reference the
/// caller already holds (a "transfer full" return); `retain` takes a new one.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  static GObjectPtr retain(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }

  T* get() const noexcept { return ptr_.get(); }
  T* operator->() const noexcept { return ptr_.get(); }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  /// Hands the reference to a "transfer full" parameter.
  T* release() noexcept { return ptr_.release(); }
  void reset() noexcept { ptr_.reset(); }

 private:
  explicit GObjectPtr(T* object) : ptr_(object) {}
  std::unique_ptr<T, GObjectUnref> ptr_;
};

struct GFreeDeleter {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
/// Owns memory that GLib allocated with g_malloc (strings from g_strdup and friends).
template <typename T = char>
using GMallocPtr = std::unique_ptr<T, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GBytesDeleter {
  void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const noexcept { g_main_loop_unref(loop); }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

struct GMainContextUnref {
  void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

struct GSourceUnref {
  void operator()(GSource* source) const noexcept { g_source_unref(source); }
};
/// Owns a reference to a GSource; a source attached to a context stays there
/// until it is destroyed (g_source_destroy), whoever holds it.
using GSourcePtr = std::unique_ptr<GSource, GSourceUnref>;

struct GSettingsSchemaUnref {
  void operator()(GSettingsSchema* schema) const noexcept { g_settings_schema_unref(schema); }
};
using GSettingsSchemaPtr = std::unique_ptr<GSettingsSchema, GSettingsSchemaUnref>;

struct GChecksumFree {
  void operator()(GChecksum* checksum) const noexcept { g_checksum_free(checksum); }
};
using GChecksumPtr = std::unique_ptr<GChecksum, GChecksumFree>;

struct GStrvDeleter {
  void operator()(gchar** strings) const noexcept { g_strfreev(strings); }
};
/// Owns a NULL-terminated string array such as g_get_environ() returns.
using GStrvPtr = std::unique_ptr<gchar*[], GStrvDeleter>;

struct GObjectListDeleter {
  void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};
/// Owns a GList and a reference to each GObject in it.
using GObjectListPtr = std::unique_ptr<GList, GObjectListDeleter>;

}  // namespace platform
