#include "platform/atk_announcement.h"

namespace platform {
namespace {

struct Signal {
  guint id = 0;
  bool withPoliteness = false;  // "notification" also takes an AtkLive
  gint polite = 0;
};

// The newer signal replaces the older: a screen reader that hears both is told
// once, by the one its ATK bridge forwards.
Signal lookUp() {
  Signal signal;
  if (guint id = g_signal_lookup("notification", ATK_TYPE_OBJECT)) {
    // AtkLive came with the signal: its type exists wherever the signal does,
    // and a build against an older ATK has no constant for its values.
    auto* live = static_cast<GEnumClass*>(g_type_class_ref(g_type_from_name("AtkLive")));
    const GEnumValue* polite = live ? g_enum_get_value_by_nick(live, "polite") : nullptr;
    if (polite) signal = {id, true, polite->value};
    if (live) g_type_class_unref(live);
    if (polite) return signal;
  }
  signal.id = g_signal_lookup("announcement", ATK_TYPE_OBJECT);
  return signal;
}

}  // namespace

void announce(AtkObject* object, const char* text) {
  static const Signal signal = lookUp();
  if (!signal.id) return;
  if (signal.withPoliteness)
    g_signal_emit(object, signal.id, 0, text, signal.polite);
  else
    g_signal_emit(object, signal.id, 0, text);
}

}  // namespace platform
