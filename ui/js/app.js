// Zevrin's page program: the note counter as a model-update-view loop.
// Defines the global PageApp; under node (no DOM) it also exports its pure parts.
var PageApp = (function() {
  "use strict";

  // Denominations and the counter state

  const Denomination = Object.freeze({
    FiveThousand: "FiveThousand",
    OneThousand: "OneThousand",
    FiveHundred: "FiveHundred",
    OneHundred: "OneHundred",
    Fifty: "Fifty",
    Twenty: "Twenty",
  });
  const noteValues = {FiveThousand: 5000, OneThousand: 1000, FiveHundred: 500, OneHundred: 100, Fifty: 50, Twenty: 20};

  // Inside the program a row is named by its Denomination: in the state, the
  // history, `editing` and every message but SelectContent. The page names it by
  // its note value: the count fields' ids, and the values on the ports.
  // SelectContent carries the note value, as it only goes out on selectInput.
  const denominationAmount = (denomination) => noteValues[denomination];

  // A count field's id, from its note value: "input_5000" and so on. The start-up
  // script finds a field the ports name through it.
  const countFieldId = (amount) => "input_" + amount;

  // The field Clear all leads to: its step names it, so the focus goes there after
  // the click and after the step's undo or redo.
  const clearAllField = Denomination.FiveThousand;

  // Model: {denominations, history, editing}.
  // - denominations: [{denomination, count}, ...], six pairs in display order.
  // - history: {past, future}, the stacks of steps that can be undone and redone
  //   (see pushStep). A step is {denominations, denomination}: the counts it goes
  //   back (or forward) to and the denomination whose field it changed.
  // - editing: null, or {denomination, step} while a count field has focus; its
  //   typing is one step, recorded (`step`) at its first change of the counts.
  const emptyHistory = Object.freeze({past: null, future: null});
  const initialState = Object.freeze({
    denominations:
        Object.freeze(Object.values(Denomination).map((denomination) => Object.freeze({denomination, count: 0}))),
    history: emptyHistory,
    editing: null,
  });

  // How many steps can be undone; older ones are forgotten.
  const historyDepth = 1000;

  // A stack of steps: null when empty, else {step, below, reach, size}: the latest
  // step, the stack under it, how many steps can be taken off it (at most
  // historyDepth) and how many it holds. Nothing is ever changed, and a push or a
  // take-off costs the same at any depth: a step taken off is seen through a new
  // top with one less reach, and forgotten steps are let go once they are as many
  // as those that can be reached.
  const stackOf = (step, below, reach) => ({step, below, reach, size: (below?.size ?? 0) + 1});

  function pushStep(stack, step) {
    const pushed = stackOf(step, stack, Math.min((stack?.reach ?? 0) + 1, historyDepth));
    if (pushed.size <= 2 * historyDepth) return pushed;
    const reachable = [];
    for (let node = pushed; reachable.length < pushed.reach; node = node.below) reachable.push(node.step);
    return reachable.reduceRight((below, kept) => stackOf(kept, below, (below?.reach ?? 0) + 1), null);
  }

  const belowStep = (stack) => (stack.reach > 1 ? {...stack.below, reach: stack.reach - 1} : null);

  const setDenominationCount = (denomination, count, pair) =>
      pair.denomination === denomination ? {denomination, count} : pair;

  // A field's text as a count, or null for no reading: an optional sign, then ASCII
  // digits only. Digits fold in doubles in this exact order, so long runs round and
  // overflow to Infinity the same way everywhere; "-0" gives -0.
  function readCount(text) {
    const sign = text.charCodeAt(0);
    let index = sign === 0x2b || sign === 0x2d ? 1 : 0;
    if (index === text.length) return null;
    let total = 0;
    for (; index < text.length; index++) {
      const unit = text.charCodeAt(index);
      if (unit < 0x30 || unit > 0x39) return null;
      total = (10 * total + unit) - 48;
    }
    return sign === 0x2d ? -total : total;
  }

  // Keys, pastes and drops into a count field

  // The engine's number field lets any key in, and a text it cannot read would be
  // rewritten to "0" by the next render: a typo would wipe the count. So an
  // insertion that cannot leave a count text (an optional "-", then ASCII digits)
  // is kept out before it reaches the field. The field tells neither its caret nor
  // its selection through its own properties; the page knows whether the whole
  // text is selected, and where the engine lets the document's selection be moved
  // within the field, where the caret is (caretOffset).
  const countText = /^-?[0-9]+$/;
  const digits = /^[0-9]+$/;

  /// What becomes of the text `inserted` into a field showing `shown`: "insert"
  /// (the engine puts it in), "replace" (it takes the place of the whole text) or
  /// "refuse". Over the whole text it must be a count text or the sign that starts
  /// one; a paste or drop into a field showing 0 replaces the 0 and must be a count
  /// text; anywhere else only digits can go in, and only into a count text or a
  /// sign (nothing put into the exponent form of a count from 10^21 up reads as a
  /// count). A paste is taken whole or not at all.
  /// A typed "-" beside the digits of a positive count is let in ("sign"), as a
  /// number field takes a sign put before its digits: where it lands is seen
  /// only once it is in, and anywhere but before the digits it is taken back.
  /// Where the caret is known (`caret`, in characters from the start, for a typed
  /// key with nothing selected), the text it would leave is judged instead: a sign
  /// goes in only before the digits, a digit only after a sign, and a key kept out
  /// leaves the text and the caret as they were.
  function insertionOutcome(shown, inserted, {wholeSelected, pasted, caret = null}) {
    if (wholeSelected) return countText.test(inserted) || inserted === "-" ? "insert" : "refuse";
    if (pasted && shown === "0") return countText.test(inserted) ? "replace" : "refuse";
    const outcome = !pasted && inserted === "-" ? (digits.test(shown) && shown !== "0" ? "sign" : "refuse") :
        (countText.test(shown) || shown === "-") && digits.test(inserted) ? "insert" : "refuse";
    if (caret === null || pasted || outcome === "refuse") return outcome;
    const after = shown.slice(0, caret) + inserted + shown.slice(caret);
    return countText.test(after) ? "insert" : "refuse";
  }

  // Where the caret is in a focused count field with nothing selected, in characters
  // from the start, or null where that cannot be told. The number field has no
  // selectionStart, but the document's selection reaches into it: the text from the
  // caret back to the field's start is selected, measured and let go again, the
  // caret back where it was.
  function caretOffset(field) {
    const selection = field.ownerDocument.getSelection();
    if (field.ownerDocument.activeElement !== field || typeof selection?.modify !== "function" ||
        String(selection) !== "")
      return null;
    selection.modify("extend", "backward", "lineboundary");
    const offset = String(selection).length;
    selection.collapseToEnd();
    return offset;
  }

  // The engine reports "" for a text it cannot read; with insertions kept to count
  // texts, that is a lone sign (or an input method's text while it composes).
  const holdsLoneSign = (field) => field.value === "" && field.validity?.badInput === true;

  // The text a count field holds.
  const shownText = (field) => (holdsLoneSign(field) ? "-" : field.value);

  const wholeTextSelected = (field, shown) => shown !== "" && field.ownerDocument.activeElement === field &&
      String(field.ownerDocument.getSelection()) === shown;

  // The text an insertion brings: typed text, or a paste's or drop's plain text.
  const insertedText = (event) => event.data ?? event.dataTransfer?.getData("text/plain") ?? "";

  const isPaste = (event) => event.inputType === "insertFromPaste" || event.inputType === "insertFromDrop";

  // The fields where a sign was let in beside digits (insertionOutcome's "sign"),
  // from its beforeinput to its input event.
  const signsBesideDigits = new WeakSet();

  // The message for a field's text after an edit. Where the engine reads nothing,
  // a lone sign (typed first, or left by deleting the digits after it) is passed on
  // as "-": no count, and the field keeps it. Any other text it cannot read (a
  // digit that went in before the sign or a sign after a digit, where the page
  // cannot see the caret, or an input method's letter) is taken back: the count
  // stays, and the field is emptied for the render to write the count's text (a
  // text it cannot read would be kept there as the lone sign).
  function editMessage(field, denomination, event) {
    const besideDigits = signsBesideDigits.delete(field);
    if (!holdsLoneSign(field)) return CountChange(denomination, field.value);
    const leftSign = !besideDigits && (event.inputType?.startsWith("delete") || insertedText(event) === "-");
    if (leftSign) return CountChange(denomination, "-");
    field.value = "";
    return KeepCount;
  }

  // Messages and update

  const CountChange = (denomination, text) => ({kind: "CountChange", denomination, text});
  const SelectContent = (amount) => ({kind: "SelectContent", amount});
  const ClearAll = Object.freeze({kind: "ClearAll"});
  // A clear button's click: the button takes the focus it is clicked with, and the
  // next digits would go nowhere, so its message (a row's CountChange with "0", or
  // ClearAll) also asks for the focus back in the field it changed.
  const fromButton = (message) => Object.freeze({...message, fromButton: true});
  const KeepCount = Object.freeze({kind: "KeepCount"});
  const Undo = Object.freeze({kind: "Undo"});
  const Redo = Object.freeze({kind: "Redo"});
  const EnterField = (denomination) => ({kind: "EnterField", denomination});
  const LeaveField = (denomination) => ({kind: "LeaveField", denomination});

  const sameCounts = (a, b) => a.every((pair, i) => pair.count === b[i].count);

  // The model with new counts, changed in `denomination`'s field (clearAllField
  // for Clear all). A change is a step of its own, except that the typing in the field
  // that has focus is one step from its first change until the field is left. A
  // step drops the steps that could be redone. Counts that stay as they were
  // (a 0 typed over 0, "-0") make no step.
  function changeCounts(model, denominations, denomination) {
    if (sameCounts(model.denominations, denominations)) return {...model, denominations};
    const {past} = model.history;
    const editing = model.editing;
    const typing = editing !== null && editing.denomination === denomination;
    if (typing && editing.step !== null && past?.step === editing.step)
      return {...model, denominations, history: {past, future: null}};
    const step = {denominations: model.denominations, denomination};
    return {
      denominations,
      history: {past: pushStep(past, step), future: null},
      editing: typing ? {denomination, step} : editing,
    };
  }

  // The focus goes to `denomination`'s field, its text selected: after an undo or
  // a redo, and after a clear button's click.
  const focusField = (denomination) => ({port: "focusInput", value: denominationAmount(denomination)});

  // Takes the latest step off `from` and puts the counts it replaces on `to`;
  // the focus goes to the field that changed. Typing after it is a new step.
  function travel(model, from, to) {
    const steps = model.history[from];
    if (steps === null) return [model, null];
    const {step} = steps;
    const history = {
      [from]: belowStep(steps),
      [to]: pushStep(model.history[to], {denominations: model.denominations, denomination: step.denomination}),
    };
    const editing = model.editing && {denomination: model.editing.denomination, step: null};
    return [{denominations: step.denominations, history, editing}, focusField(step.denomination)];
  }

  // A field left with its typing undone by hand (back to the count it had on
  // arrival) leaves no step that would change nothing.
  function leaveField(model, denomination) {
    const editing = model.editing;
    if (editing === null || editing.denomination !== denomination) return model;
    const {past, future} = model.history;
    const unchanged = editing.step !== null && past?.step === editing.step &&
        sameCounts(editing.step.denominations, model.denominations);
    return {...model, history: unchanged ? {past: belowStep(past), future} : model.history, editing: null};
  }

  // update(message, model) -> [model, command]; a command is null or {port, value}.
  function update(message, model) {
    switch (message.kind) {
      case "CountChange": {
        const count = readCount(message.text) ?? 0;
        const denominations =
            model.denominations.map((pair) => setDenominationCount(message.denomination, count, pair));
        const changed = changeCounts(model, denominations, message.denomination);
        return [changed, message.fromButton ? focusField(message.denomination) : null];
      }
      case "SelectContent":
        return [model, {port: "selectInput", value: message.amount}];
      case "ClearAll": {
        const changed = changeCounts(model, initialState.denominations, clearAllField);
        return [changed, message.fromButton ? focusField(clearAllField) : null];
      }
      case "KeepCount":
        return [model, null];
      case "Undo":
        return travel(model, "past", "future");
      case "Redo":
        return travel(model, "future", "past");
      case "EnterField":
        return [{...model, editing: {denomination: message.denomination, step: null}}, null];
      case "LeaveField":
        return [leaveField(model, message.denomination), null];
    }
  }

  // Amounts as text

  // Whole units (rounded, a half towards +Infinity): no decimal part.
  const rupeeLocale = Object.freeze({
    groupSize: 3,
    groupSeparator: ",",
    positive: {prefix: "රු", suffix: ""},
    negative: {prefix: "රු", suffix: ""},
    zero: {prefix: "", suffix: ""},
  });

  // The shortest digits that read back as the amount, padded with zeros to its
  // magnitude: never exponent form. "Infinity" and "NaN" keep no digits.
  function integerDigits(amount) {
    const shortest = String(Math.round(amount));
    if (amount >= 0 && amount < 1e21) return shortest;  // digits only already
    const exponent = shortest.indexOf("e+");
    let digits = "";
    for (let i = 0, end = exponent < 0 ? shortest.length : exponent; i < end; i++) {
      const unit = shortest.charCodeAt(i);
      if (unit >= 0x30 && unit <= 0x39) digits += shortest[i];
    }
    return exponent < 0 ? digits : digits.padEnd(Number(shortest.slice(exponent + 2)) + 1, "0");
  }

  function formatAmount(amount, locale) {
    const digits = integerDigits(amount);
    const size = locale.groupSize;
    let grouped = digits.slice(0, digits.length % size || size);
    for (let start = grouped.length; start < digits.length; start += size) {
      grouped += locale.groupSeparator + digits.slice(start, start + size);
    }
    const signClass = /[1-9]/.test(digits) ? (amount < 0 ? locale.negative : locale.positive) : locale.zero;
    return signClass.prefix + grouped + signClass.suffix;
  }

  const formatRupee = (amount) => (amount < 1 ? "" : formatAmount(amount, rupeeLocale));

  // View

  // Virtual nodes are plain data: {tag, props, attrs, on, children} or {text}; props are
  // element properties, attrs attributes, on maps an event type to event -> message.
  const h = (tag, {props = {}, attrs = {}, on = {}} = {}, children = []) => ({tag, props, attrs, on, children});
  const text = (value) => ({text: value});

  const emptyPrompt = "Enter number of notes you have for each denomination.";

  // The note values' texts never change.
  const noteLabels = new Map(Object.values(noteValues).map((amount) => [amount, formatRupee(amount)]));

  // beforeinput: keeps out what insertionOutcome refuses; a replacing paste or drop
  // becomes the field's count. Deletions always leave a count text or a lone sign.
  function admitInsertion(event, denomination) {
    const field = event.target;
    signsBesideDigits.delete(field);
    if (event.isComposing || !event.inputType.startsWith("insert") || event.inputType === "insertCompositionText")
      return null;
    const shown = shownText(field);
    const inserted = insertedText(event);
    const wholeSelected = wholeTextSelected(field, shown);
    const pasted = isPaste(event);
    const caret = wholeSelected || pasted ? null : caretOffset(field);
    const outcome = insertionOutcome(shown, inserted, {wholeSelected, pasted, caret});
    if (outcome === "sign") signsBesideDigits.add(field);
    if (outcome === "insert" || outcome === "sign") return null;
    event.preventDefault();
    return outcome === "replace" ? CountChange(denomination, inserted) : null;
  }

  // The shortcut a key press makes, "Ctrl+A" or "Ctrl+Shift+Z", or null: Ctrl and a
  // letter, without Alt or Meta, and not while an input method composes. The
  // letter is read from the key, or from the key's place where the layout has no
  // Latin letters. The page's every shortcut is read here (the start-up script's
  // Ctrl+A too).
  function shortcutOf(event) {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return null;
    const letter = /^[a-z]$/i.test(event.key) ? event.key.toUpperCase() : /^Key([A-Z])$/.exec(event.code)?.[1];
    return letter === undefined ? null : (event.shiftKey ? "Ctrl+Shift+" : "Ctrl+") + letter;
  }

  // The counter keeps its own history of the counts: the engine's editing undo
  // knows nothing of the texts a render writes. Its keys and its commands are
  // taken here, wherever the focus is.
  const historyShortcuts = {"Ctrl+Z": Undo, "Ctrl+Shift+Z": Redo, "Ctrl+Y": Redo};

  function historyKey(event) {
    const message = historyShortcuts[shortcutOf(event)] ?? null;
    if (message !== null) event.preventDefault();
    return message;
  }

  function historyCommand(event) {
    const message = {historyUndo: Undo, historyRedo: Redo}[event.inputType] ?? null;
    if (message !== null) event.preventDefault();
    return message;
  }

  function renderDenomination({denomination, count}) {
    const amount = denominationAmount(denomination);
    const id = countFieldId(amount);
    return h("div", {props: {className: "input-group input-group-lg mb-1"}}, [
      h("label", {props: {className: "input-group-text", htmlFor: id}}, [text(noteLabels.get(amount))]),
      h("input", {
        props: {
          type: "number",
          id,
          className: "form-control",
          step: "1",
          value: String(count),
          autofocus: denomination === Denomination.FiveThousand
        },
        attrs: {min: "0"},
        on: {
          beforeinput: (event) => admitInsertion(event, denomination),
          // While an input method composes, its text is not a count yet: the field
          // is left alone until the composition ends, and its result is judged then.
          input: (event) => (event.isComposing ? null : editMessage(event.target, denomination, event)),
          compositionend: (event) =>
              editMessage(event.target, denomination, {inputType: "insertFromComposition", data: event.data}),
          focus: () => SelectContent(amount),
          focusin: () => EnterField(denomination),
          focusout: () => LeaveField(denomination),
          // A click into a field that already has focus raises no focus event: a 0
          // still has to be selected, or the typed digit lands beside it ("30").
          click: (event) => (event.button === 0 && count === 0 ? SelectContent(amount) : null),
        },
      }),
      h("div", {props: {className: "input-group-text bg"}}, [text(formatRupee(amount * count))]),
      h("button", {
        props: {type: "button", className: "btn btn-outline-light", disabled: count === 0},
        attrs: {tabindex: "-1", "aria-label": "Clear " + noteLabels.get(amount)},
        on: {click: () => fromButton(CountChange(denomination, "0"))},
      },
        [text("×")]),
    ]);
  }

  const clearAllByButton = fromButton(ClearAll);

  function renderResult(amount) {
    const totalText = formatRupee(amount);
    const empty = totalText === "";
    // A polite live region (a status bar to screen readers) holding the total, or
    // the prompt. The engine tells them of no change in it, so it is never
    // announced: the start-up script has the host speak each new total.
    return h(
        "div", {
          props: {className: "result rounded-3 text-white" + (empty ? " empty" : "")},
          attrs: {role: "status", "aria-live": "polite"},
        },
        [
          h("h1", {props: {title: totalText}}, [text(empty ? emptyPrompt : totalText)]),
          empty ? text("") :
                  h("button", {
                    props: {type: "button", className: "btn btn-light"},
                    attrs: {tabindex: "-1", "aria-label": "Clear all"},
                    on: {click: () => clearAllByButton},
                  },
                    [text("×")]),
        ]);
  }

  const total = (model) =>
      model.denominations.reduce((sum, {denomination, count}) => sum + denominationAmount(denomination) * count, 0);

  // `rowFor(pair, position)` draws a pair's row; a running program passes one that
  // keeps the rows it drew.
  function view(model, rowFor = renderDenomination) {
    const children = model.denominations.map((pair, position) => rowFor(pair, position));
    children.push(renderResult(total(model)));
    return h("main", {props: {className: "container"}}, children);
  }

  // Pairs are replaced, never changed: a program draws a row again only when its
  // place holds another pair than the one it drew there last, and the renderer
  // skips a subtree it has already applied. Only the rows on the page are kept:
  // rows kept for every pair drawn (the history holds on to old pairs) would cost
  // the typing about a fifth of its time. The rows hold the program's own elements
  // once rendered, so each program keeps its own.
  function viewWithDrawnRows() {
    const drawn = [];  // by position: {pair, row}
    function rowFor(pair, position) {
      if (drawn[position]?.pair !== pair) drawn[position] = {pair, row: renderDenomination(pair)};
      return drawn[position].row;
    }
    return (model) => view(model, rowFor);
  }

  // Rendering: bring the DOM in line with a new virtual tree

  // Compared with the element's live value, not the last render: a field's text is
  // rewritten whenever it differs, even when its count did not change.
  const liveProp = "value";
  const kindOf = (vnode) => (vnode.tag === undefined ? "#text" : vnode.tag);

  // Two texts stand although they are not their count's: an input method's text
  // while it composes, and a lone sign in the focused field (its count is 0 until
  // the digits come; a "0" written over it would put them after the 0).
  const keepsLiveText = (el, text, composing) =>
      el === composing || (text === "0" && holdsLoneSign(el) && el.ownerDocument.activeElement === el);

  // vnode.el ties a virtual node to its DOM node. An element keeps one set of props,
  // attributes and event types for its life; only their values change.
  // `composing()` is the element an input method is composing in, if any.
  function createRenderer(listener, composing = () => null) {
    const handlers = new WeakMap();  // element -> the `on` record of its latest vnode

    function writeLive(el, value) {
      if (el[liveProp] !== value && !keepsLiveText(el, value, composing())) el[liveProp] = value;
    }

    function updateElement(el, previous, next) {
      for (const name in next.props) {
        const value = next.props[name];
        if (name === liveProp)
          writeLive(el, value);
        else if (previous.props[name] !== value)
          el[name] = value;
      }
      for (const name in next.attrs) {
        if (previous.attrs[name] !== next.attrs[name]) el.setAttribute(name, next.attrs[name]);
      }
      for (const type in next.on) {
        if (!(type in previous.on)) el.addEventListener(type, listener);
      }
      if (previous.on !== next.on) handlers.set(el, next.on);
    }

    // A subtree drawn again: only its live properties can differ.
    function refreshLive(vnode) {
      if (vnode.tag === undefined) return;
      const value = vnode.props[liveProp];
      if (value !== undefined) writeLive(vnode.el, value);
      for (const child of vnode.children) refreshLive(child);
    }

    // Builds the whole subtree before it is inserted, so autofocus is in place on insertion.
    function create(document, vnode) {
      if (vnode.tag === undefined) return (vnode.el = document.createTextNode(vnode.text));
      const el = (vnode.el = document.createElement(vnode.tag));
      updateElement(el, h(vnode.tag), vnode);
      for (const child of vnode.children) el.appendChild(create(document, child));
      return el;
    }

    function patch(previous, next) {
      if (previous === next) return refreshLive(next);
      const node = previous.el;
      if (kindOf(previous) !== kindOf(next)) {
        node.parentNode.replaceChild(create(node.ownerDocument, next), node);
        return;
      }
      next.el = node;
      if (next.tag === undefined) {
        if (previous.text !== next.text) node.nodeValue = next.text;
        return;
      }
      updateElement(node, previous, next);
      const shared = Math.min(previous.children.length, next.children.length);
      for (let i = 0; i < shared; i++) patch(previous.children[i], next.children[i]);
      for (let i = shared; i < next.children.length; i++)
        node.appendChild(create(node.ownerDocument, next.children[i]));
      for (let i = shared; i < previous.children.length; i++) node.removeChild(previous.children[i].el);
    }

    return {patch, handlerFor: (event) => handlers.get(event.currentTarget)[event.type]};
  }

  // Runtime: one loop of messages, renders and port deliveries

  // Takes over `node` (expected empty) and renders the first view before returning.
  // A message from an `input`, `beforeinput` or `compositionend` event renders at once
  // (an `input` event stops at the field); other events render at the next animation
  // frame, coalesced into one render.
  // Port values wait, in order, for a zero-delay timer started here; later ones each go
  // out on a zero-delay timer, after the engine has finished the event (a selection
  // made during an autofocus focus event, or during a click's mouse events, is undone
  // by the engine's own caret placement). A value on a port of `afterDraw` sent while
  // a render waits for the frame waits for that render too, and the values after it
  // with it: a field's text selected before its new count is drawn would lose the
  // selection to the render.
  // What the user types is shown as its count before the event returns.
  // `documentOn` maps an event type to event -> message (or null) for the events of
  // the whole document; their messages render at once.
  const immediateEvents = new Set(["input", "beforeinput", "compositionend"]);

  function start({node, init, update, view, portNames, afterDraw = [], documentOn = {}}) {
    const subscribers = new Map(portNames.map((name) => [name, []]));
    let [model, initialCommand] = init();
    let tree = {...h(node.nodeName.toLowerCase(), {props: {className: node.className}}), el: node};
    let frameRequested = false;
    let renderDue = false;  // a message's render waits for the frame
    let portsOpen = false;
    const waiting = [];  // {command, drawn}: drawn once the render due when it was sent has run
    let heldForDraw = false;

    // The field an input method composes in: the renderer leaves its text alone.
    let composing = null;
    node.addEventListener("compositionstart", (event) => (composing = event.target));
    node.addEventListener("compositionend", () => (composing = null), true);

    // A handler may yield no message (null): the event then changes nothing.
    const renderer = createRenderer(function onEvent(event) {
      const message = renderer.handlerFor(event)(event);
      if (event.type === "input") event.stopPropagation();
      if (message !== null) dispatch(message, immediateEvents.has(event.type));
    }, () => composing);

    for (const [type, handler] of Object.entries(documentOn)) {
      node.ownerDocument.addEventListener(type, (event) => {
        const message = handler(event);
        if (message !== null) dispatch(message, true);
      });
    }

    function render() {
      const next = view(model);
      renderer.patch(tree, next);
      tree = next;
      renderDue = false;
      for (const value of waiting) value.drawn = true;
      if (heldForDraw) {
        heldForDraw = false;
        setTimeout(deliverWaiting, 0);
      }
    }

    function requestRender() {
      if (frameRequested) return;
      frameRequested = true;
      requestAnimationFrame(() => {
        frameRequested = false;
        render();
      });
    }

    function deliver({port, value}) {
      for (const callback of subscribers.get(port)) callback(value);
    }

    // Values sent while these go out wait for a timer of their own.
    function deliverWaiting() {
      const held = waiting.findIndex((value) => !value.drawn);
      const ready = waiting.splice(0, held < 0 ? waiting.length : held);
      heldForDraw = waiting.length > 0;
      for (const {command} of ready) deliver(command);
    }

    function send(command) {
      if (command === null) return;
      waiting.push({command, drawn: !(renderDue && afterDraw.includes(command.port))});
      if (portsOpen) setTimeout(deliverWaiting, 0);
    }

    function dispatch(message, immediate) {
      let command;
      [model, command] = update(message, model);
      if (immediate) {
        render();
      } else {
        renderDue = true;
        requestRender();
      }
      send(command);
    }

    render();
    send(initialCommand);
    setTimeout(() => {
      portsOpen = true;
      deliverWaiting();
    }, 0);

    const ports = {};
    for (const [name, callbacks] of subscribers) ports[name] = {subscribe: (callback) => void callbacks.push(callback)};
    return {ports};
  }

  const Main = {
    countFieldId,
    shortcutOf,
    init: ({node}) => start({
      node,
      init: () => [initialState, null],
      update,
      view: viewWithDrawnRows(),
      portNames: ["selectInput", "focusInput"],
      afterDraw: ["focusInput"],
      documentOn: {keydown: historyKey, beforeinput: historyCommand},
    }),
  };

  if (typeof module === "object" && module !== null && module.exports) {
    module.exports = {
      PageApp : {Main},
              Denomination,
              denominationAmount,
              initialState,
              setDenominationCount,
              readCount,
              insertionOutcome,
              CountChange,
              SelectContent,
              ClearAll,
              fromButton,
              KeepCount,
              Undo,
              Redo,
              EnterField,
              LeaveField,
              historyDepth,
              update,
              rupeeLocale,
              formatAmount,
              formatRupee,
              view,
              viewWithDrawnRows,
              renderDenomination,
              total,
              start,
    };
  }
  return {Main};
})();
