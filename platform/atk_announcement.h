#pragma once
// A text handed to screen readers to speak, apart from any object's showing.

#include <atk/atk.h>

namespace platform {

/// Asks screen readers to speak `text` politely (after what they are saying),
/// as coming from `object`: through ATK's "notification" signal where the
/// running ATK has it (2.50 and later), else its "announcement" signal (2.46),
/// chosen at run time so that one build serves either. Screen readers that
/// attend to neither (Orca 43) hear nothing of it. Does nothing where ATK has
/// neither signal.
void announce(AtkObject* object, const char* text);

}  // namespace platform
