#pragma once
// A text handed to screen readers to speak, apart from any object's showing.

#include <atk/atk.h>

namespace platform {

/// Whether the running ATK can hand screen readers a text to speak politely:
/// its "notification" signal (ATK 2.50 and later). The screen readers of its
/// time (Orca 48) speak it, and speak an info bar's showing only at times;
/// those of ATK 2.46's (Orca 43) speak an info bar's showing and no announced
/// text. Decided at run time, so that one build serves either.
bool canAnnounce();

/// Asks screen readers to speak `text` politely (after what they are saying),
/// as coming from `object`, when canAnnounce(); else does nothing.
void announce(AtkObject* object, const char* text);

}  // namespace platform
