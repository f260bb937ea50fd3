// A client of the engine's inspector protocol, served by the program at
// WEBKIT_INSPECTOR_HTTP_SERVER: it finds the page, connects to it, waits for
// its load, and sends it commands (Runtime.evaluate and the like). The page is
// reached through its target: each command goes inside a
// Target.sendMessageToTarget message and its answer comes back inside a
// Target.dispatchMessageFromTarget event. The socket is the `ws` package's
// WebSocket, the browser's interface: Node.js 18 (Debian 12's) has none of its
// own, and 20 only behind a flag.

import WebSocket from "ws";

import {ANNOUNCE_PROBE_MS, COMMAND_MS, LOAD_PROBE_MS} from "./limits.mjs";
import {timeLeft, waitFor, within} from "./wait.mjs";

/// The one page of the program, as the inspector's listing names it.
const PAGE_PATH = "/socket/1/1/WebPage";


/// What is true once the program's own page has loaded.
const LOADED = `location.origin === "app://localhost" && document.readyState === "complete"`;

export class PageInspector {
  constructor(port) {
    this.port = port;
    this.socket = null;
    this.targetId = null;
    this.nextId = 1;
    this.pending = new Map();  // command id → the function its answer goes to
    this.listeners = new Set();
  }

  /// Connects to the page and resolves once it has loaded, all before
  /// `deadline` (ms since the epoch). A page that went away meanwhile (its web
  /// process ended) is replaced by a new one: that is tried again, until the
  /// deadline or until `programEnded()` holds.
  async connect(deadline, programEnded) {
    for (;;) {
      try {
        await this.connectOnce(deadline, programEnded);
        return;
      } catch (error) {
        if (programEnded() || timeLeft(deadline) === 0) throw error;
        this.close();
      }
    }
  }

  async connectOnce(deadline, programEnded) {
    // A socket opened before the page exists is never told of it: wait until
    // the inspector's listing shows the page, then connect.
    await waitFor(
        async () => {
          if (programEnded()) throw new Error("zevrin exited");
          try {
            const listing =
                await fetch(`http://127.0.0.1:${this.port}/`, {signal: AbortSignal.timeout(timeLeft(deadline))});
            return (await listing.text()).includes(PAGE_PATH);
          } catch {
            return false;
          }
        },
        {what: "the inspector", interval: 100, deadline},
    );
    // The engine announces the page right after the socket opens, often in the
    // same read: listen from the start. A page that is gone before it is
    // announced never is: the socket then closes, or the wait gives up and
    // connect() tries again.
    let announced, notAnnounced;
    const target = new Promise((resolve, reject) => ((announced = resolve), (notAnnounced = reject)));
    target.catch(() => {});  // a connection refused outright is reported as such, below
    const socket = new WebSocket(`ws://127.0.0.1:${this.port}${PAGE_PATH}`);
    this.socket = socket;
    const opened = new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error("the inspector refused the connection"));
    });
    socket.onmessage = (event) => this.onMessage(JSON.parse(event.data), announced);
    socket.onclose = () => {
      notAnnounced(new Error("the inspector closed the connection"));
      if (this.socket === socket) this.failPending("the inspector closed the connection");
    };
    await within(opened, timeLeft(deadline), () => {
      throw new Error("the inspector did not open the connection");
    });
    this.targetId = await within(target, Math.min(ANNOUNCE_PROBE_MS, timeLeft(deadline)), () => {
      throw new Error("the page was not announced");
    });
    await this.waitForLoad(deadline);
  }

  /// Waits for the program's page to have loaded, asking it again and again.
  /// A question it leaves unanswered fails the wait, so that connect() tries
  /// again with the page that replaces it.
  async waitForLoad(deadline) {
    await waitFor(
        () => {
          const left = timeLeft(deadline);
          if (left === 0) return false;
          return this.evaluate(LOADED, {timeout: Math.min(LOAD_PROBE_MS, left)}).catch((error) => {
            if (error.unanswered) throw error;
            return false;
          });
        },
        {what: "the page's load", deadline},
    );
  }

  /// Ends the connection; its unanswered commands fail.
  close() {
    this.socket?.close();
    this.socket = null;
    this.failPending("the connection was closed");
  }

  failPending(why) {
    for (const waiter of this.pending.values()) waiter({error: {message: why}});
    this.pending.clear();
  }

  /// Calls `listener` with every message of the page (its commands' answers and
  /// its events, e.g. Debugger.scriptParsed) until the returned function is called.
  onPageMessage(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  onMessage(message, onTarget) {
    // A page that a new web process loads is a new target: commands go to the newest.
    if (message.method === "Target.targetCreated") {
      this.targetId = message.params.targetInfo.targetId;
      onTarget?.(this.targetId);
    }
    if (message.method !== "Target.dispatchMessageFromTarget") return;
    const inner = JSON.parse(message.params.message);
    for (const listener of this.listeners) listener(inner);
    const waiter = this.pending.get(inner.id);
    if (!waiter) return;
    this.pending.delete(inner.id);
    waiter(inner);
  }

  /// Sends one inspector command to the page and returns its result. A page
  /// that has not answered within `timeout` ms (its web process stopped, say)
  /// fails the command, with `unanswered` set on the error, so that no wait
  /// for it lasts for ever.
  async command(method, params, {timeout = COMMAND_MS} = {}) {
    // The message to the target and the command inside it share one id: the
    // target's own answer to the outer message is never read (onMessage reads
    // only what the page sends back), so the two can never be confused.
    if (!this.socket) throw new Error(`${method}: not connected`);
    const id = this.nextId++;
    const answer = new Promise((resolve) => this.pending.set(id, resolve));
    this.socket.send(
        JSON.stringify({
          id,
          method: "Target.sendMessageToTarget",
          params: {targetId: this.targetId, message: JSON.stringify({id, method, params})},
        }),
    );
    const inner = await within(answer, timeout, () => {
      this.pending.delete(id);
      return {error: {message: `no answer within ${timeout / 1000} s`}, unanswered: true};
    });
    if (inner.error) {
      const error = new Error(`${method}: ${inner.error.message}`);
      if (inner.unanswered) error.unanswered = true;
      throw error;
    }
    if (inner.result.wasThrown)
      throw new Error(`page threw: ${inner.result.result?.description ?? JSON.stringify(inner.result)}`);
    return inner.result;
  }

  /// Evaluates `expression` in the page and returns its value (the value a
  /// promise settles to when `awaitPromise`). Throws with the page's exception.
  /// `timeout` bounds each command it sends.
  async evaluate(expression, {awaitPromise = false, timeout} = {}) {
    if (!awaitPromise) {
      const {result} = await this.command("Runtime.evaluate", {expression, returnByValue: true}, {timeout});
      return result.value;
    }
    const {result} = await this.command("Runtime.evaluate", {expression}, {timeout});
    if (result.subtype !== "promise" && result.className !== "Promise") return result.value;
    const settled =
        await this.command("Runtime.awaitPromise", {promiseObjectId: result.objectId, returnByValue: true}, {timeout});
    return settled.result.value;
  }
}
