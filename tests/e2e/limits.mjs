// Every time limit of the end-to-end harness, named once. Each is how long a
// loaded machine may take for one thing before the harness gives up on it and
// says so, never how long the thing should take: what a test waits for, it
// waits for as a condition (wait.mjs).

/// A condition that a test waits for, unless it names a time of its own.
export const CONDITION_MS = 15000;
/// One of the desktop's servers (Xvfb, a window manager, an XSETTINGS manager,
/// a compositor, a bus, speech-dispatcher, Orca) to serve after its start.
export const SERVER_START_MS = 60000;
/// A run's page to be connected to and loaded, and its window to be mapped.
export const CONNECT_MS = 60000;
/// The page to answer one inspector command: longer than any wait of a test
/// for one, which asks again and again instead.
export const COMMAND_MS = 60000;
/// How long one inspector connection waits for the page to be announced, and
/// how long one question of the page's load may go unanswered, before the
/// connection counts as lost and a new one is made: a connection made while the
/// page moved to a new web process may never be told of it, and the page of a
/// web process that has ended never answers. Each is bounded by the connect's
/// deadline too.
export const ANNOUNCE_PROBE_MS = 10000;
export const LOAD_PROBE_MS = 5000;
/// A page to have taken every key and click sent to it.
export const SETTLE_MS = 30000;
/// The counter's own selection of a focused field's 0, which comes a turn after
/// the focus: a test that can go on without it waits no longer.
export const SELECTION_GRACE_MS = 5000;
/// One read of an X selection (xclip -o), asked again and again by a test
/// that waits for the selection: an owner that never answers holds xclip.
export const SELECTION_READ_MS = 5000;
/// A short-lived tool (xdotool, xprop, gsettings, ...) to end.
export const TOOL_MS = 30000;
/// A process asked to end (a run asked to quit, a server sent SIGTERM) to end.
export const EXIT_MS = 15000;
/// Every process of a run, the engine's helpers and what a session started
/// among them, to end once the run has: those left are named and killed.
export const RUN_END_MS = 30000;
/// Orca to speak one utterance a test waits for.
export const SPEECH_MS = 30000;
/// Another test file's Orca to end: Orca runs once per user, a speech file
/// holds it for about two minutes, and on a shared machine several may wait.
export const OTHER_ORCA_MS = 600000;
/// Another test file's `useradd` of the tests' user, which holds the lock of
/// the user database meanwhile.
export const USERADD_MS = 10000;
