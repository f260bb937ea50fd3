#include "platform/atk_announcement.h"

namespace platform {
namespace {

// The politeness is an AtkLive passed as a plain int (ATK 2.56 declares the
// parameter so); a build against an older ATK has no constant for it.
constexpr gint kAtkLivePolite = 1;

// ATK's "notification" signal (text, politeness), or 0 where this ATK has none.
guint lookUp() {
  guint id = g_signal_lookup("notification", ATK_TYPE_OBJECT);
  if (!id) return 0;
  GSignalQuery query;
  g_signal_query(id, &query);
  return query.n_params == 2 && G_TYPE_FUNDAMENTAL(query.param_types[1]) == G_TYPE_INT ? id : 0;
}

guint notification() {
  static const guint id = lookUp();
  return id;
}

}  // namespace

bool canAnnounce() { return notification() != 0; }

void announce(AtkObject* object, const char* text) {
  if (canAnnounce()) g_signal_emit(object, notification(), 0, text, kAtkLivePolite);
}

}  // namespace platform
