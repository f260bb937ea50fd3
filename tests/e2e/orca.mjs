// The Orca screen reader in a private desktop session, for tests that judge the
// program by what Orca speaks: an X server, a D-Bus session bus, the
// accessibility bus, a window manager, speech-dispatcher and Orca itself, all
// started here with a home, settings and runtime folder of their own (the
// machine's real settings are never read or written), and all ended here.
//
// Orca's words are read from its debug file, one `SPEECH OUTPUT:` line an
// utterance, exactly as Orca sent them. What the synthesizer then got through
// is logged too: speech-dispatcher's generic module runs espeak-ng for each
// utterance and waits as long as the speech lasts, so an utterance Orca
// interrupts is cut off here as it would be aloud.

import {spawn} from "node:child_process";
import {chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {accessibleTree} from "./accessibility.mjs";
import {launch} from "./app.mjs";
import {startDisplay, startSessionBus, startWindowManager} from "./desktop_servers.mjs";
import {EXIT_MS, OTHER_ORCA_MS, SERVER_START_MS, SPEECH_MS} from "./limits.mjs";
import {run} from "./run_tool.mjs";
import {endOrKill, MARK, processesOfRun, processesWhere} from "./runs.mjs";
import {sleep, waitFor, within} from "./wait.mjs";

// How many times Orca is started when another Orca took the user's one place
// between the check and the start. Two sessions that start at once each see
// the other and both end: each waits a random while before its next try, so
// that one of them comes first.
const ORCA_ATTEMPTS = 20;
const ORCA_RETRY_MS = 2000;

// Runs the installed Orca (/usr/bin/orca) unchanged, except that its debug file
// is flushed after every line: Orca opens it block-buffered, so its last
// utterances would otherwise reach the file only when Orca ends. Every line
// goes through one function: println in Orca 43, _print_text in Orca 48.
const ORCA_FLUSHED = String.raw`
import runpy, sys
from orca import debug
name = "println" if hasattr(debug, "println") else "_print_text"
write = getattr(debug, name)
def flushed(*args, **kwargs):
    write(*args, **kwargs)
    if debug.debugFile:
        debug.debugFile.flush()
setattr(debug, name, flushed)
sys.argv = ["/usr/bin/orca", *sys.argv[1:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
`;

// The generic output module's command: logs the utterance's start, speaks it
// into a file with espeak-ng, waits as long as that speech lasts, then logs its
// end. speech-dispatcher kills the command when Orca interrupts the speech, so
// a start without an end was cut off.
const SYNTHESIZER = (log, wave) => `#!/bin/sh
now() { date +%s%3N; }
text=$(printf '%s' "$1" | tr '\\n\\t' '  ')
printf 'start\\t%s\\t%s\\n' "$(now)" "$text" >> '${log}'
printf '%s' "$1" | espeak-ng --stdin -w '${wave}'
# 16-bit mono at 22,050 samples a second, after a 44-byte header.
sleep "$(awk -v size="$(stat -c %s '${wave}')" 'BEGIN { printf "%.3f", (size - 44) / 44100 }')"
printf 'end\\t%s\\n' "$(now)" >> '${log}'
`;

const SPEECHD_CONF = `AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
DefaultLanguage "en"
AudioOutputMethod "libao"
`;
// Orca 48 asks for the language of the session's locale ("c" under C.UTF-8);
// a language no GenericLanguage line names is recoded to ISO-8859-1, and the
// synthesizer would get "?" for each Sinhala letter.
const CAPTURE_CONF = (synthesizer) => `GenericExecuteSynth "${synthesizer} \\'$DATA\\'"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "c" "en" "utf-8"
AddVoice "en" "MALE1" "en"
`;

const OTHER_ORCA_TEXT = "Another screen reader process is already running";

/// The process ids of the running Orcas of this user: Orca 43 allows one per
/// user and finds it by its process name, as this does.
const runningOrcas = () =>
    processesWhere((proc) => proc.comm() === "orca" && proc.uid() === process.getuid()).map(({pid}) => pid);

// "21:01:14.888939 - SPEECH OUTPUT: 'text'{...}" or "... 'text' voice=NAME{...}":
// Orca's local time of day and the text. Key echo ends its text with a space.
const SPEECH_LINE = /^(\d\d):(\d\d):(\d\d)\.(\d{6}) - SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?\s*(?:\{.*\})?$/;

function timeOfDay(hours, minutes, seconds, micros) {
  const at = new Date();
  at.setHours(+hours, +minutes, +seconds, Math.floor(+micros / 1000));
  // A line written just before midnight and read just after it.
  if (at.getTime() > Date.now() + 3600000) at.setDate(at.getDate() - 1);
  return at.getTime();
}

// Reads the lines a file has gained since the last call.
function lineReader(path) {
  let offset = 0;
  return () => {
    if (!existsSync(path)) return [];
    const bytes = readFileSync(path);
    const end = bytes.lastIndexOf(10) + 1;
    if (end <= offset) return [];
    const lines = bytes.subarray(offset, end).toString("utf8").split("\n");
    offset = end;
    lines.pop();
    return lines;
  };
}

// A child process of the session: started with the session's environment,
// ended by its id.
function start(program, args, env, {stdout = "ignore"} = {}) {
  const child = spawn(program, args, {env, stdio: ["ignore", stdout, "pipe"]});
  child.output = "";
  child.stdout?.on("data", (chunk) => (child.output += chunk));
  child.stderr.on("data", (chunk) => (child.output += chunk));
  child.ended = new Promise((resolve) => child.once("exit", resolve));
  child.running = () => child.exitCode === null && child.signalCode === null;
  child.end = async (timeout = EXIT_MS) => {
    if (!child.running()) return;
    child.kill("SIGTERM");
    if (await within(child.ended.then(() => false), timeout, () => true)) {
      child.kill("SIGKILL");
      await child.ended;
    }
  };
  return child;
}

// Waits until `isReady` holds, failing at once when `child` ends first.
async function readyWhen(child, isReady, what) {
  await waitFor(
      async () => {
        if (!child.running()) throw new Error(`${what}: the process ended: ${child.output}`);
        return isReady();
      },
      {timeout: SERVER_START_MS, interval: 100, what},
  );
}

/// Starts Orca once no other Orca of this user runs; resolves once it has
/// spoken its first words.
async function startOrca({env, paths, speech, otherOrcaTimeout}) {
  for (let attempt = 1;; attempt++) {
    try {
      await waitFor(() => runningOrcas().length === 0, {timeout: otherOrcaTimeout, interval: 500});
    } catch {
      throw new Error(
          `another Orca of this user still runs (pid ${runningOrcas().join(", ")}): Orca 43 runs ` +
          "once per user, and a test never ends an Orca it did not start");
    }
    const orca = start(
        "/usr/bin/python3", ["-c", ORCA_FLUSHED, "-u", paths.orca, `--debug-file=${paths.debugFile}`], env,
        {stdout: "pipe"});
    const ready = await waitFor(
        () => {
          if (speech.spoken().length > 0) return "ready";
          if (!orca.running()) return "ended";
          return false;
        },
        {timeout: SERVER_START_MS, what: "Orca's first words"},
    );
    if (ready === "ready") return orca;
    // Another Orca started between the check and this one.
    if (!orca.output.includes(OTHER_ORCA_TEXT)) throw new Error(`Orca ended at start-up: ${orca.output}`);
    if (attempt === ORCA_ATTEMPTS)
      throw new Error(`another Orca of this user started before this one ${ORCA_ATTEMPTS} times in a row`);
    await sleep(Math.random() * ORCA_RETRY_MS);
  }
}

/// The session's folder, made afresh: the home, settings, data, cache and
/// runtime folders of its processes, speech-dispatcher's configuration with
/// the capturing synthesizer, and where Orca's debug file and the
/// synthesizer's log go.
function makeSessionFolder() {
  const root = mkdtempSync(join(tmpdir(), "zevrin-orca-"));
  const paths = {
    root,
    home: join(root, "home"),
    config: join(root, "config"),
    data: join(root, "data"),
    cache: join(root, "cache"),
    runtime: join(root, "runtime"),
    orca: join(root, "orca"),
    speechd: join(root, "speechd"),
    speechdLog: join(root, "speechd-log"),
    socket: join(root, "runtime", "speechd.sock"),
    debugFile: join(root, "orca-debug.txt"),
    synthesized: join(root, "synthesized.txt"),
  };
  for (const name of ["home", "config", "data", "cache", "runtime", "orca", "speechd/modules", "speechd-log"])
    mkdirSync(join(root, name), {recursive: true, mode: 0o700});
  const synthesizer = join(paths.speechd, "synthesize.sh");
  writeFileSync(synthesizer, SYNTHESIZER(paths.synthesized, join(root, "utterance.wav")));
  chmodSync(synthesizer, 0o755);
  writeFileSync(join(paths.speechd, "speechd.conf"), SPEECHD_CONF);
  writeFileSync(join(paths.speechd, "modules", "capture.conf"), CAPTURE_CONF(synthesizer));
  // libao's null driver: the synthesizer plays nothing itself.
  writeFileSync(join(paths.home, ".libao"), "default_driver=null\n");
  return paths;
}

/// The environment of every process of the session, each of them marked with
/// `id`. Settings go to a key file under XDG_CONFIG_HOME, read by every process
/// of the session, not to the machine's dconf database.
function sessionEnvironment(paths, id) {
  const env = {
    ...process.env,
    HOME: paths.home,
    XDG_CONFIG_HOME: paths.config,
    XDG_DATA_HOME: paths.data,
    XDG_CACHE_HOME: paths.cache,
    XDG_RUNTIME_DIR: paths.runtime,
    GSETTINGS_BACKEND: "keyfile",
    SPEECHD_ADDRESS: `unix_socket:${paths.socket}`,
    LANG: "C.UTF-8",
    LANGUAGE: "en",
    [MARK]: id,
  };
  delete env.LC_ALL;
  delete env.WAYLAND_DISPLAY;
  return env;
}

/// What Orca has spoken (its debug file's speech lines) and what the
/// synthesizer began and finished (its log), each read anew on every call.
function speechOf(paths) {
  const orcaLines = lineReader(paths.debugFile);
  const synthLines = lineReader(paths.synthesized);
  const utterances = [];
  const synthesized = [];
  return {
    spoken() {
      for (const line of orcaLines()) {
        const match = SPEECH_LINE.exec(line);
        if (match) utterances.push({index: utterances.length, text: match[5], at: timeOfDay(...match.slice(1, 5))});
      }
      return utterances;
    },
    synthesized() {
      for (const line of synthLines()) {
        const [kind, at, ...text] = line.split("\t");
        if (kind === "start")
          synthesized.push({text: text.join("\t"), start: +at, end: null});
        else if (kind === "end" && synthesized.length > 0)
          synthesized.at(-1).end = +at;
      }
      return synthesized;
    },
  };
}

/// Ends the session's `parts` in the reverse of the order they started, then
/// whatever they started in turn, and removes its folder; fails with the first
/// thing that went wrong.
async function endSession(parts, id, paths) {
  const errors = [];
  for (const part of parts.reverse()) await part.end().catch((error) => errors.push(error));
  parts.length = 0;
  // What the started processes started in turn (the accessibility bus and
  // its registry, the output module) is asked to end with them: an output
  // module whose speech-dispatcher ended mid-utterance may wait on.
  for (const {pid} of processesOfRun(id)) {
    try {
      process.kill(pid, "SIGTERM");
    } catch {
      // ended meanwhile
    }
  }
  await endOrKill(() => processesOfRun(id), "the session's processes to end").catch((error) => errors.push(error));
  // Kept on request, to read what Orca received and when (its AT-SPI events).
  const keep = process.env.ZEVRIN_ORCA_DEBUG_DIR;
  if (keep && existsSync(paths.debugFile)) {
    mkdirSync(keep, {recursive: true});
    const name = `orca-debug-${id}`;
    copyFileSync(paths.debugFile, join(keep, `${name}.txt`));
    if (existsSync(paths.synthesized)) copyFileSync(paths.synthesized, join(keep, `${name}-synthesized.txt`));
  }
  rmSync(paths.root, {recursive: true, force: true});
  if (errors.length > 0) throw errors[0];
}

/// The accessibility bus of the session, with its accessibility switched on
/// in the session's settings.
async function startAccessibilityBus(env, parts) {
  await run("gsettings", ["set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"], {env});
  const atSpi = start("/usr/libexec/at-spi-bus-launcher", ["--launch-immediately"], env);
  parts.push(atSpi);
  // Asking the bus about the name starts nothing, where a call to it would
  // start a launcher of the bus's own.
  const nameHasOwner = [
    "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
    "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"
  ];
  await readyWhen(
      atSpi, async () => (await run("dbus-send", nameHasOwner, {env})).stdout.includes("boolean true"),
      "the accessibility bus");
}

async function startSpeechDispatcher(env, paths, parts) {
  const speechd = start(
      "speech-dispatcher",
      [
        "--run-single", "--timeout", "0", "--config-dir", paths.speechd, "--log-dir", paths.speechdLog,
        "--communication-method", "unix_socket", "--socket-path", paths.socket
      ],
      env);
  parts.push(speechd);
  await readyWhen(speechd, () => existsSync(paths.socket), "speech-dispatcher's socket");
}

/// What a test holds of a started session.
function sessionHandle({display, bus, env, speech, orca, paths, stop}) {
  const appEnv = {...env, NO_AT_BRIDGE: "0"};
  delete appEnv[MARK];
  const session = {
    display,
    /// What a program needs to run in the session with its accessibility on.
    env: appEnv,
    /// Launches the program in the session (see app.mjs `launch`).
    launch: (options = {}) => launch(display, {...options, env: {...appEnv, ...options.env}}),
    /// Every utterance so far, as Orca sent it.
    spoken: () => speech.spoken().map(({text}) => text),
    /// Every utterance so far: {index, text, at (Orca's time, ms since the epoch)}.
    utterances: () => speech.spoken().map((utterance) => ({...utterance})),
    /// What the synthesizer began to speak: {text, start, end}, times in ms
    /// since the epoch; `end` is null while it speaks and when it was cut off.
    synthesized: () => speech.synthesized().map((entry) => ({...entry})),
    /// The index the next utterance will have.
    mark: () => speech.spoken().length,
    /// Resolves with the first utterance from index `after` on for which
    /// `expected` holds (a text, a RegExp or a function of the text).
    async waitForSpeech(expected, {after = 0, what = `Orca to speak ${expected}`, timeout = SPEECH_MS} = {}) {
      const matches = typeof expected === "function" ? expected :
          expected instanceof RegExp                 ? (text) => expected.test(text) :
                                                       (text) => text === expected;
      try {
        return await waitFor(() => speech.spoken().slice(after).find(({text}) => matches(text)), {timeout, what});
      } catch (error) {
        throw new Error(`${error.message}; it spoke ${JSON.stringify(session.spoken().slice(after))}`);
      }
    },
    /// The accessible applications of process `pid` as the session's
    /// accessibility bus has them (see accessibility.mjs).
    accessibleTree: (pid, options) => accessibleTree(bus.address, pid, options),
    /// Holds Orca still, as a busy machine keeps it behind: what the program
    /// tells it meanwhile waits, and Orca takes it up, reading the objects as
    /// they are by then, once the returned function lets it go on.
    holdOrca() {
      orca.kill("SIGSTOP");
      return () => orca.kill("SIGCONT");
    },
    /// Orca's whole debug file so far, for a failing test's diagnostics.
    debugLog: () => (existsSync(paths.debugFile) ? readFileSync(paths.debugFile, "utf8") : ""),
    stop,
  };
  return session;
}

/// Starts a private session with Orca running in it; resolves once Orca has
/// spoken its first words. `otherOrcaTimeout` is how long to wait for another
/// Orca of this user (another test's) to end before failing: a speech test
/// file holds Orca for about two minutes, and on a shared machine several may
/// be waiting for it.
export async function startScreenReaderSession({otherOrcaTimeout = OTHER_ORCA_MS} = {}) {
  const paths = makeSessionFolder();
  const id = `orca-session-${process.pid}-${Date.now()}`;
  const env = sessionEnvironment(paths, id);
  const speech = speechOf(paths);
  const parts = [];  // what to end, in the order started
  const stop = () => endSession(parts, id, paths);
  try {
    const display = await startDisplay();
    parts.push({end: () => display.stop()});
    env.DISPLAY = display.display;

    const bus = await startSessionBus({env});
    parts.push({end: () => bus.stop()});
    env.DBUS_SESSION_BUS_ADDRESS = bus.address;

    await startAccessibilityBus(env, parts);
    const windowManager = await startWindowManager(display.display);
    parts.push({end: () => windowManager.stop()});
    await startSpeechDispatcher(env, paths, parts);
    const orca = await startOrca({env, paths, speech, otherOrcaTimeout});
    // A held Orca is let go before it is ended, or it could not end.
    parts.push({end: () => (orca.kill("SIGCONT"), orca.end())});
    return sessionHandle({display: display.display, bus, env, speech, orca, paths, stop});
  } catch (error) {
    await stop().catch(() => {});
    throw error;
  }
}
