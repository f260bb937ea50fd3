#include "platform/atk_announcement.h"

namespace platform {
namespace {

struct Notification {
  guint id = 0;
  gint polite = 0;
};

Notification lookUp() {
  guint id = g_signal_lookup("notification", ATK_TYPE_OBJECT);
  if (!id) return {};
  // The politeness is an AtkLive, which came with the signal: a build against
  // an older ATK has no constant for its values, so they are read from the
  // signal's own parameter type (registered with it, unlike a lookup by name).
  GSignalQuery query;
  g_signal_query(id, &query);
  if (query.n_params != 2 || !G_TYPE_IS_ENUM(query.param_types[1])) return {};
  auto* live = static_cast<GEnumClass*>(g_type_class_ref(query.param_types[1]));
  const GEnumValue* polite = g_enum_get_value_by_nick(live, "polite");
  Notification found = polite ? Notification{id, polite->value} : Notification{};
  g_type_class_unref(live);
  return found;
}

const Notification& notification() {
  static const Notification found = lookUp();
  return found;
}

}  // namespace

bool canAnnounce() { return notification().id != 0; }

void announce(AtkObject* object, const char* text) {
  if (canAnnounce()) g_signal_emit(object, notification().id, 0, text, notification().polite);
}

}  // namespace platform
