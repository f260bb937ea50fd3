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
  // The politeness is an AtkLive passed as a plain int (ATK 2.56 declares the
  // parameter so); a build against an older ATK has no constant for it.
  constexpr gint kAtkLivePolite = 1;
  GSignalQuery query;
  g_signal_query(id, &query);
  if (query.n_params != 2 || G_TYPE_FUNDAMENTAL(query.param_types[1]) != G_TYPE_INT) return {};
  return {id, kAtkLivePolite};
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
