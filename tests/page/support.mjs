// Test support: loading the page scripts under node, and a tiny stand-in for the
// few DOM features the page program touches (node has no DOM of its own).
import {readFileSync} from "node:fs";
import {compileFunction} from "node:vm";

const read = (path) => readFileSync(new URL(path, import.meta.url), "utf8");
export const appSource = read("../../ui/js/app.js");
export const initSource = read("../../ui/js/init.js");

// Runs a classic page script with the given names in scope (standing in for the
// page's globals) and returns what it exports through `module`.
export function runScript(source, filename, globals = {}) {
  const names = Object.keys(globals);
  const module = {exports: {}};
  compileFunction(source, ["module", ...names], {filename})(module, ...Object.values(globals));
  return module.exports;
}

export const loadApp = (globals) => runScript(appSource, "app.js", globals);

// Frames and timers that run only when the test says so.
export function manualScheduler() {
  const frames = [];
  const timers = [];
  return {
    requestAnimationFrame: (callback) => void frames.push(callback),
    setTimeout: (callback, delay) => void timers.push({callback, delay}),
    pendingFrames: () => frames.length,
    pendingTimers: () => timers.length,
    timerDelays: () => timers.map((timer) => timer.delay),
    runFrame: () => frames.splice(0).forEach((callback) => callback()),
    runTimers: () => timers.splice(0).forEach((timer) => timer.callback()),
  };
}

// What a number input keeps of a text, as the engine does (HTML's value
// sanitization): a valid floating-point number of finite value, as written
// ("007", "-0", "7.5", "1e3" stay); any other text reads back as "" ("+7", "-",
// " 7", "7.", "Infinity", a digit run past the largest double). The e2e
// counter.test.mjs reads these texts back from the engine's own number input.
const validFloatingPointNumber = /^-?(?:[0-9]+(?:\.[0-9]+)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$/;
export const numberInputValue = (text) =>
    validFloatingPointNumber.test(text) && Number.isFinite(Number(text)) ? text : "";

// ---- Fake DOM ----
// Elements are proxies that log every property write made outside `quietly`, so a
// test can see exactly what a render touched. Fields starting with "_" are internal.

class FakeNode {
  constructor(document) {
    this._document = document;
    this._parent = null;
    this._listeners = [];
  }
  get ownerDocument() {
    return this._document;
  }
  get parentNode() {
    return this._parent;
  }
}

class FakeText extends FakeNode {
  constructor(document, text) {
    super(document);
    this.nodeValue = text;
  }
  get nodeName() {
    return "#text";
  }
  get textContent() {
    return this.nodeValue;
  }
}

class FakeElement extends FakeNode {
  constructor(document, tag) {
    super(document);
    this._tag = tag.toLowerCase();
    this._children = [];
    this._attributes = new Map();
    this._text = "";
    this.className = "";
    this.id = "";
  }
  // A number input holds what the user typed, reports "" for a text that is not a
  // valid number (validity.badInput), and sanitizes every text a script gives it.
  get value() {
    return this.type === "number" ? numberInputValue(this._text) : this._text;
  }
  set value(text) {
    this._text = this.type === "number" ? numberInputValue(String(text)) : String(text);
    this._document._unselect(this);
  }
  get validity() {
    return {badInput: this.type === "number" && this._text !== "" && this.value === ""};
  }
  // The user's edit: the field's text becomes `text` as typed, unsanitized.
  _edit(text) {
    this._text = text;
    this._document._unselect(this);
  }
  get nodeName() {
    return this._tag.toUpperCase();
  }
  get tagName() {
    return this.nodeName;
  }
  get childNodes() {
    return [...this._children];
  }
  get firstChild() {
    return this._children[0] ?? null;
  }
  get lastChild() {
    return this._children.at(-1) ?? null;
  }
  get textContent() {
    return this._children.map((child) => child.textContent).join("");
  }

  setAttribute(name, value) {
    this._document._log(this, "@" + name, String(value));
    this._attributes.set(name, String(value));
  }
  getAttribute(name) {
    return this._attributes.get(name) ?? null;
  }

  appendChild(child) {
    child._parent?.removeChild(child);
    this._document._log(this, "appendChild", child);
    this._children.push(child);
    child._parent = this;
    return child;
  }
  removeChild(child) {
    this._document._log(this, "removeChild", child);
    this._children.splice(this._children.indexOf(child), 1);
    child._parent = null;
    return child;
  }
  replaceChild(replacement, old) {
    this._document._log(this, "replaceChild", replacement);
    this._children[this._children.indexOf(old)] = replacement;
    replacement._parent = this;
    old._parent = null;
    return old;
  }

  addEventListener(type, listener, capture = false) {
    this._listeners.push({type, listener, capture: capture === true || capture?.capture === true});
  }
  // Selects the whole text, focusing the field first as the engine does.
  select() {
    this.focus();
    this._document.selected.push(this.id);
    this._document._selection = this;
  }
  focus() {
    const previous = this._document.activeElement;
    if (previous === this) return;
    // The selection goes with the focus: the new field holds a caret.
    this._document.activeElement = this;
    this._document._selection = null;
    if (previous !== this._document.body) {
      fire(previous, "blur");
      fire(previous, "focusout");
    }
    fire(this, "focus");
    fire(this, "focusin");
  }
  querySelector(selector) {
    return this.querySelectorAll(selector)[0] ?? null;
  }
  // Only "tag" and ".class" selectors, the ones the page scripts use.
  querySelectorAll(selector) {
    const matches = selector.startsWith(".") ? (element) => element.className.split(" ").includes(selector.slice(1)) :
                                               (element) => element._tag === selector;
    return [...this.elements()].slice(1).filter(matches);
  }

  // Depth-first walk of this element and its descendants.
  * elements() {
    yield this;
    for (const child of this._children)
      if (child instanceof FakeElement) yield* child.elements();
  }
}

export class FakeDocument {
  // {logWrites: false} keeps no log, for long runs that never read it.
  constructor({logWrites = true} = {}) {
    this.writes = [];
    this.selected = [];
    this._quiet = !logWrites;
    this._logging = logWrites;
    this._selection = null;  // the field whose whole text select() selected
    this._listeners = [];
    this.body = this.createElement("body");
    this.activeElement = this.body;
  }
  addEventListener(type, listener, capture = false) {
    FakeElement.prototype.addEventListener.call(this, type, listener, capture);
  }
  get parentNode() {
    return null;
  }
  // The selected text: all of a selected field's, or nothing.
  getSelection() {
    const field = this._selection;
    return {toString: () => (field ? field._text : "")};
  }
  _unselect(field) {
    if (this._selection === field) this._selection = null;
  }
  createElement(tag) {
    return this._watch(new FakeElement(this, tag));
  }
  createTextNode(text) {
    return this._watch(new FakeText(this, text));
  }
  getElementById(id) {
    for (const element of this.body.elements())
      if (element.id === id) return element;
    return null;
  }
  querySelectorAll(selector) {
    return this.body.querySelectorAll(selector);
  }

  // Runs `change` without logging it: the user's typing, or the test's set-up.
  quietly(change) {
    this._quiet = true;
    try {
      change();
    } finally {
      this._quiet = !this._logging;
    }
  }
  takeWrites() {
    return this.writes.splice(0);
  }

  _log(node, name, value) {
    if (!this._quiet) this.writes.push({node, name, value});
  }
  _watch(node) {
    if (!this._logging) return node;
    return new Proxy(node, {
      set: (target, name, value, receiver) => {
        if (typeof name === "string" && !name.startsWith("_")) this._log(receiver, name, value);
        return Reflect.set(target, name, value, receiver);
      },
    });
  }
}

// Fires an event at `target` the way the engine would for these event types:
// capturing listeners from the top down, then the target's, then `focus` and `blur` stop
// while the others (`focusin` and `focusout` too) bubble to the document; a disabled control gets no click at
// all. Returns the event.
export function fire(target, type, fields = {}) {
  const event = {
    type,
    target,
    currentTarget: null,
    defaultPrevented: false,
    propagationStopped: false,
    preventDefault() {
      this.defaultPrevented = true;
    },
    stopPropagation() {
      this.propagationStopped = true;
    },
    ...fields,
  };
  if (type === "click" && target.disabled === true) return event;
  const ancestors = [];  // nearest first, up to the document
  for (let node = target.parentNode; node; node = node.parentNode) ancestors.push(node);
  if ((ancestors.at(-1) ?? target) === target._document.body) ancestors.push(target._document);
  const phases = [
    ...[...ancestors].reverse().map((node) => [node, (listener) => listener.capture]),
    [target, () => true],
    ...(type === "focus" || type === "blur" ? [] : ancestors.map((node) => [node, (listener) => !listener.capture])),
  ];
  for (const [node, takes] of phases) {
    event.currentTarget = node;
    for (const listener of node._listeners)
      if (listener.type === type && takes(listener)) listener.listener.call(node, event);
    if (event.propagationStopped) break;
  }
  return event;
}

// ---- What the engine does with a user's edit of a field ----

// The field's text with `text` put in place of the selection if the whole text
// is selected, else at the caret (`at`, the end unless given).
function editedWith(field, text, at) {
  if (field._document._selection === field) return text;
  const old = field._text;
  const caret = at ?? old.length;
  return old.slice(0, caret) + text + old.slice(caret);
}

/// The user inserts `text` into `field` as the engine would: `beforeinput` first,
/// and unless that is cancelled, the text put in (editedWith), then `input`. A
/// paste or drop carries its text in dataTransfer, typed text in data.
export function insertText(field, text, {inputType = "insertText", at} = {}) {
  const carried = inputType === "insertFromPaste" || inputType === "insertFromDrop";
  const fields = {
    inputType,
    data: carried ? null : text,
    dataTransfer: carried ? {getData: (type) => (type === "text/plain" ? text : "")} : null,
  };
  if (fire(field, "beforeinput", fields).defaultPrevented) return;
  field._edit(editedWith(field, text, at));
  fire(field, "input", fields);
}

/// Backspace: the selected text goes, or the character before the caret at the end.
export function deleteBackward(field) {
  const fields = {inputType: "deleteContentBackward", data: null};
  fire(field, "beforeinput", fields);
  field._edit(field._document._selection === field ? "" : field._text.slice(0, -1));
  fire(field, "input", fields);
}

/// An input method's composition, as the engine reports GTK's: each preedit text
/// in place of the selection or at the caret while it lasts, then the committed
/// text there instead.
export function compose(field, preedits, committed, {at} = {}) {
  const whole = field._document._selection === field;
  const old = field._text;
  const caret = whole ? 0 : at ?? old.length;
  const [before, after] = whole ? ["", ""] : [old.slice(0, caret), old.slice(caret)];
  fire(field, "compositionstart", {data: ""});
  for (const preedit of preedits) {
    fire(field, "beforeinput", {inputType: "insertCompositionText", data: preedit, isComposing: true});
    field._edit(before + preedit + after);
    fire(field, "input", {inputType: "insertCompositionText", data: preedit, isComposing: true});
  }
  fire(field, "beforeinput", {inputType: "insertFromComposition", data: committed, isComposing: true});
  field._edit(before + committed + after);
  fire(field, "input", {inputType: "insertFromComposition", data: committed, isComposing: true});
  fire(field, "compositionend", {data: committed});
}

// ---- The counter on a fake page ----

const amounts = [5000, 1000, 500, 100, 50, 20];

// Starts the counter on an empty main#app in a fake document, with frames and
// timers that run only when the test asks.
export function startPage({subscribe = true} = {}) {
  const scheduler = manualScheduler();
  const {PageApp} = loadApp({requestAnimationFrame: scheduler.requestAnimationFrame, setTimeout: scheduler.setTimeout});
  const document = new FakeDocument();
  const root = document.createElement("main");
  document.quietly(() => {
    root.className = "container";
    root.id = "app";
    document.body.appendChild(root);
  });
  const handle = PageApp.Main.init({node: root});
  const received = [];
  // Selects the field the port names, as the start-up script does.
  if (subscribe)
    handle.ports.selectInput.subscribe((value) => {
      received.push(value);
      const field = document.getElementById("input_" + value);
      if (document.activeElement === field) field.select();
    });

  const field = (amount) => document.getElementById("input_" + amount);
  const row = (amount) => field(amount).parentNode;
  const page = {
    document,
    root,
    handle,
    scheduler,
    received,
    field,
    row,
    label: (amount) => row(amount).childNodes[0],
    lineValue: (amount) => row(amount).childNodes[2],
    clear: (amount) => row(amount).childNodes[3],
    panel: () => root.childNodes[6],
    heading: () => page.panel().childNodes[0],
    totalClear: () => page.panel().childNodes[1],
    // The user edits a field: the engine changes its live text, then fires `input`.
    type(amount, text) {
      document.quietly(() => {
        field(amount).value = text;
      });
      return fire(field(amount), "input");
    },
    // The user inserts `text` as the engine would (insertText).
    insert(amount, text, options) {
      insertText(field(amount), text, options);
    },
    // Backspace at the end of the field's text.
    deleteBackward(amount) {
      deleteBackward(field(amount));
    },
    // Focuses a field as Tab does; once the port has delivered, its text is selected.
    focus(amount) {
      field(amount).focus();
      scheduler.runTimers();
      scheduler.runFrame();
    },
    fields: () => amounts.map((amount) => field(amount).value),
  };
  return page;
}
