// Zevrin's page program: the note counter as a model-update-view loop, read top
// down: amounts, notes, the state, the typing rules, messages and update, the
// view; then the renderer and the runtime, which know nothing of the counter;
// then Main, which starts the counter on them.
// Defines the global PageApp; under node (no DOM) it also exports its parts.
var PageApp = (function() {
  "use strict";

  // ---- Amounts as text ----

  // Whole units (rounded, a half towards +Infinity): no decimal part.
  const rupeeLocale = {
    groupSize: 3,
    groupSeparator: ",",
    positive: {prefix: "රු", suffix: ""},
    negative: {prefix: "රු", suffix: ""},
    zero: {prefix: "", suffix: ""},
  };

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
    // Digits that are all zeros (or none, for Infinity and NaN) are zero.
    const signClass = Number.isFinite(amount) && Math.round(amount) !== 0 ?
        (amount < 0 ? locale.negative : locale.positive) :
        locale.zero;
    return signClass.prefix + grouped + signClass.suffix;
  }

  // No text below 1: a line value or a total below 1 is no amount to show.
  const formatRupee = (amount) => (amount < 1 ? "" : formatAmount(amount, rupeeLocale));

  // ---- The six notes ----

  // One record a note, in display order, read everywhere a row is named: the
  // program names a row by its record (in the state, the history, `editing` and
  // every message but SelectContent), the page by its note value (the count
  // fields' ids, the values on the ports, and SelectContent, which the page's
  // start-up code knows as the note value that its port sends on).
  const notes = [
    ["FiveThousand", 5000],
    ["OneThousand", 1000],
    ["FiveHundred", 500],
    ["OneHundred", 100],
    ["Fifty", 50],
    ["Twenty", 20],
  ].map(([name, amount]) => ({name, amount, fieldId: "input_" + amount, label: formatRupee(amount)}));

  // The notes by name: the members of the enumeration are the notes' records,
  // compared by identity.
  const Denomination = Object.fromEntries(notes.map((note) => [note.name, note]));
  const denominationAmount = (denomination) => denomination.amount;
  const denominationOf = (amount) => notes.find((note) => note.amount === amount);

  // ---- The counter's state ----

  // Model: {denominations, history, editing}.
  // - denominations: [{denomination, count}, ...], six pairs in display order.
  //   Pairs are replaced, never changed (the view keeps the rows it drew by pair).
  // - history: {past, future}, the stacks of steps that can be undone and redone
  //   (see pushStep). A step is {denominations, denomination}: the counts it goes
  //   back (or forward) to and the denomination whose field it changed.
  // - editing: null, or {denomination, step, sign} while a count field has focus;
  //   its typing is one step, recorded (`step`) at its first change of the counts.
  //   `sign` is what a typed "-" made of the field's text (see "The lone sign").
  const initialState = {
    denominations: notes.map((denomination) => ({denomination, count: 0})),
    history: {past: null, future: null},
    editing: null,
  };

  const setDenominationCount = (denomination, count, pair) =>
      pair.denomination === denomination ? {denomination, count} : pair;

  const pairOf = (model, denomination) => model.denominations.find((pair) => pair.denomination === denomination);

  // The rules that run on every typed digit (the total, the counts' change, the
  // view) loop by hand: the engine's map, reduce and every call a callback for
  // each pair, a tenth of the page's time per digit.
  function total(model) {
    let sum = 0;
    for (const {denomination, count} of model.denominations) sum += denominationAmount(denomination) * count;
    return sum;
  }

  // Whether there is a total, and its text: "" for none (a total below 1, or an
  // overflow). The result panel shows it, or the prompt; screen readers are told it.
  const totalText = (model) => formatRupee(total(model));
  const emptyPrompt = "Enter number of notes you have for each denomination.";
  const shownTotal = (model) => totalText(model) || emptyPrompt;

  // A row's line value as text: "" for none (below 1, or an overflow).
  const lineText = ({denomination, count}) => formatRupee(denominationAmount(denomination) * count);

  // ---- Typing rules: what a count field holds ----

  // The count-reading rule, the one grammar of a count text: an optional sign,
  // then ASCII digits only; the count, or null for no reading. Digits fold in
  // doubles in this exact order, so long runs round and overflow to Infinity the
  // same way everywhere; "-0" gives -0.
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

  // A count text a field can hold: the engine keeps no "+" (it reports "" for
  // "+7"), so none is let in, and the only sign in a field is "-".
  const holdsCount = (text) => text.charCodeAt(0) !== 0x2b && readCount(text) !== null;
  const unsigned = (text) => text.charCodeAt(0) !== 0x2d && holdsCount(text);

  // The lone sign: a typed "-" before its digits come, or left once they are
  // deleted; it counts 0. A number field reports "" for it and cannot be given it
  // (a "-" written to it would empty it), so the page reads a field's unreadable
  // text as the lone sign (insertions are kept to count texts, and update takes
  // any other unreadable text back at once) and writes "" while it stands.
  // `sign`, in `editing`, is what a typed "-" made of the field's text: null (the
  // field shows its count), "alone", or "beside" (it went in beside the digits of
  // a count, and the field's next edit shows where: before them it makes the
  // count negative, anywhere else it is taken back).
  const loneSign = "-";
  const unreadable = (field) => field.value === "" && field.validity.badInput;
  const shownText = (field) => (unreadable(field) ? loneSign : field.value);
  const signOf = (model, denomination) => model.editing?.denomination === denomination ? model.editing.sign : null;
  const fieldValue = (model, {denomination, count}) => (signOf(model, denomination) === "alone" ? "" : String(count));

  // Keys, pastes and drops into a count field.
  // The engine's number field lets any key in, and a text it cannot read would be
  // rewritten to "0" by the next render: a typo would wipe the count. So an
  // insertion that cannot leave a count text or the lone sign is kept out before
  // it reaches the field. The field tells neither its caret nor its selection
  // through its own properties; the page knows whether the whole text is
  // selected, and where the engine lets the document's selection be moved within
  // the field, where the caret is (caretOffset).

  /// What becomes of the text `inserted` into a field showing `shown`: "insert"
  /// (the engine puts it in), "replace" (it takes the place of the whole text) or
  /// "refuse". Over the whole text it must be a count text or the lone sign; a
  /// paste or drop into a field showing 0 replaces the 0 and must be a count
  /// text; anywhere else only digits can go in, and only into a count text or the
  /// lone sign (nothing put into the exponent form of a count from 10^21 up reads
  /// as a count). A paste is taken whole or not at all.
  /// A typed "-" beside the digits of a positive count is let in ("sign"), as a
  /// number field takes a sign put before its digits: where it lands is seen
  /// only once it is in, and anywhere but before the digits it is taken back.
  /// Where the caret is known (`caret`, in characters from the start, for a typed
  /// key with nothing selected), the text it would leave is judged instead: a sign
  /// goes in only before the digits, a digit only after a sign, and a key kept out
  /// leaves the text and the caret as they were.
  function insertionOutcome(shown, inserted, {wholeSelected, pasted, caret = null}) {
    if (wholeSelected) return holdsCount(inserted) || inserted === loneSign ? "insert" : "refuse";
    if (pasted && shown === "0") return holdsCount(inserted) ? "replace" : "refuse";
    const outcome = !pasted && inserted === loneSign ? (unsigned(shown) && shown !== "0" ? "sign" : "refuse") :
        (holdsCount(shown) || shown === loneSign) && unsigned(inserted) ? "insert" :
                                                                          "refuse";
    if (caret === null || pasted || outcome === "refuse") return outcome;
    return holdsCount(shown.slice(0, caret) + inserted + shown.slice(caret)) ? "insert" : "refuse";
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

  const wholeTextSelected = (field, shown) => shown !== "" && field.ownerDocument.activeElement === field &&
      String(field.ownerDocument.getSelection()) === shown;

  // The text an insertion brings: typed text, or a paste's or drop's plain text.
  const insertedText = (event) => event.data ?? event.dataTransfer?.getData("text/plain") ?? "";

  const isPaste = (event) => event.inputType === "insertFromPaste" || event.inputType === "insertFromDrop";

  // beforeinput: keeps out what insertionOutcome refuses; a replacing paste or drop
  // becomes the field's count, and a sign let in beside digits is told to update,
  // which sees where it landed at the input event. Deletions always leave a count
  // text or the lone sign.
  function admitInsertion(event, denomination) {
    if (event.isComposing || !event.inputType.startsWith("insert") || event.inputType === "insertCompositionText")
      return null;
    const field = event.target;
    const shown = shownText(field);
    const inserted = insertedText(event);
    const wholeSelected = wholeTextSelected(field, shown);
    const pasted = isPaste(event);
    const caret = wholeSelected || pasted ? null : caretOffset(field);
    const outcome = insertionOutcome(shown, inserted, {wholeSelected, pasted, caret});
    if (outcome === "sign") return SignBeside(denomination);
    if (outcome === "insert") return null;
    event.preventDefault();
    return outcome === "replace" ? CountChange(denomination, inserted) : null;
  }

  // The message for a field's text after an edit: its count, or, where the engine
  // reads nothing, whether the edit could have left the lone sign (a deletion, or
  // a typed "-"); update decides.
  const editMessage = (field, denomination, event) => unreadable(field) ?
      TextUnread(denomination, event.inputType?.startsWith("delete") === true || insertedText(event) === loneSign) :
      CountChange(denomination, field.value);

  // ---- Messages and update ----

  const CountChange = (denomination, text) => ({kind: "CountChange", denomination, text});
  // A field's focus, with the field's note value: its text is selected, so that
  // typing replaces the count.
  const SelectContent = (amount) => ({kind: "SelectContent", amount});
  const ClearAll = {kind: "ClearAll"};
  // A clear button's click: the button takes the focus it is clicked with, and the
  // next digits would go nowhere, so its message (a row's CountChange with "0", or
  // ClearAll) also asks for the focus back in the field it changed.
  const fromButton = (message) => ({...message, fromButton: true});
  // A field's text that the engine cannot read after an edit; `bySign`: the edit
  // was a deletion or a typed "-".
  const TextUnread = (denomination, bySign) => ({kind: "TextUnread", denomination, bySign});
  // A typed "-" let in beside the digits of the field's count.
  const SignBeside = (denomination) => ({kind: "SignBeside", denomination});
  // A primary click into a field showing `text`: a field that already has focus
  // gets no focus event, and a 0 (or the lone sign, which counts 0) still has to
  // be selected, or the typed digit lands beside it ("30").
  const ClickField = (denomination, text) => ({kind: "ClickField", denomination, text});
  const Undo = {kind: "Undo"};
  const Redo = {kind: "Redo"};
  const EnterField = (denomination) => ({kind: "EnterField", denomination});
  const LeaveField = (denomination) => ({kind: "LeaveField", denomination});

  // Commands: {port, value}. update yields a list of at most one, which goes out
  // once update has returned. The total told to screen readers is no command: Main
  // tells it from each state drawn (announceTotal).
  const noCommands = [];
  const selectField = (denomination) => ({port: "selectInput", value: denominationAmount(denomination)});
  // The focus goes to `denomination`'s field, its text selected: after an undo or
  // a redo, and after a clear button's click.
  const focusField = (denomination) => ({port: "focusInput", value: denominationAmount(denomination)});

  // The engine tells screen readers of no change of text in the page, and gives
  // them neither a number field's value nor, often, its name when it is reached:
  // the page asks the host to present them. A field reached: its note, its value
  // and, when the row has one, its line value ("රු1,000: 12, රු12,000").
  function announceField(model, denomination) {
    const pair = pairOf(model, denomination);
    const line = lineText(pair);
    return {port: "announceField", value: denomination.label + ": " + fieldValue(model, pair) + (line && ", " + line)};
  }

  // The field Clear all leads to: its step names it, so the focus goes there after
  // the click and after the step's undo or redo.
  const clearAllField = Denomination.FiveThousand;

  // How many steps can be undone; older ones are forgotten.
  const historyDepth = 1000;

  // A stack of steps: null when empty, else {step, below, reach, size}: the latest
  // step, the stack under it, how many steps can be taken off it (at most
  // historyDepth) and how many it holds. Nothing is ever changed. A take-off costs
  // the same at any depth: the step taken off is seen through a new top with one
  // less reach. A push costs the same on average: forgotten steps are let go once
  // they are as many as those that can be reached, so every historyDepth-th push
  // past 2 × historyDepth rebuilds the historyDepth steps that can be reached.
  const stackOf = (step, below, reach) => ({step, below, reach, size: (below?.size ?? 0) + 1});

  function pushStep(stack, step) {
    const pushed = stackOf(step, stack, Math.min((stack?.reach ?? 0) + 1, historyDepth));
    if (pushed.size <= 2 * historyDepth) return pushed;
    const reachable = [];
    for (let node = pushed; reachable.length < pushed.reach; node = node.below) reachable.push(node.step);
    return reachable.reduceRight((below, kept) => stackOf(kept, below, (below?.reach ?? 0) + 1), null);
  }

  const belowStep = (stack) => (stack.reach > 1 ? {...stack.below, reach: stack.reach - 1} : null);

  function sameCounts(a, b) {
    for (let i = 0; i < a.length; i++)
      if (a[i].count !== b[i].count) return false;
    return true;
  }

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
      return {...model, denominations, history: model.history.future === null ? model.history : {past, future: null}};
    const step = {denominations: model.denominations, denomination};
    return {
      denominations,
      history: {past: pushStep(past, step), future: null},
      editing: typing ? {...editing, step} : editing,
    };
  }

  function setCount(model, denomination, count) {
    const denominations = [];
    for (const pair of model.denominations) denominations.push(setDenominationCount(denomination, count, pair));
    return changeCounts(model, denominations, denomination);
  }

  // What a typed "-" made of the text in `denomination`'s field, if it is the
  // field being edited: only there can a sign stand.
  function withSign(model, denomination, sign) {
    const editing = model.editing;
    if (editing === null || editing.denomination !== denomination || editing.sign === sign) return model;
    return {...model, editing: {...editing, sign}};
  }

  // Takes the latest step off `from` and puts the counts it replaces on `to`;
  // the focus goes to the field that changed. Typing after it is a new step; the
  // lone sign stays while its field's count is 0.
  function travel(model, from, to) {
    const steps = model.history[from];
    if (steps === null) return [model, noCommands];
    const {step} = steps;
    const history = {
      [from]: belowStep(steps),
      [to]: pushStep(model.history[to], {denominations: model.denominations, denomination: step.denomination}),
    };
    const moved = {denominations: step.denominations, history, editing: model.editing};
    const editing = model.editing && {
      denomination: model.editing.denomination,
      step: null,
      sign: pairOf(moved, model.editing.denomination).count === 0 ? model.editing.sign : null,
    };
    return [{...moved, editing}, [focusField(step.denomination)]];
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

  // update(message, model) -> [model, commands]: the rules, message by message.
  function update(message, model) {
    switch (message.kind) {
      case "CountChange": {
        const {denomination} = message;
        const changed = withSign(setCount(model, denomination, readCount(message.text) ?? 0), denomination, null);
        return [changed, message.fromButton ? [focusField(denomination)] : noCommands];
      }
      // The lone sign (typed first, or left by deleting the digits after it)
      // stands: no count, and the field keeps it. Any other text (a digit that
      // went in before the sign or a sign after a digit, where the page cannot see
      // the caret, or an input method's letter) is taken back: the count stays,
      // and the render writes its text over it.
      case "TextUnread": {
        const {denomination} = message;
        if (!message.bySign || signOf(model, denomination) === "beside")
          return [withSign(model, denomination, null), noCommands];
        return [withSign(setCount(model, denomination, 0), denomination, "alone"), noCommands];
      }
      case "SignBeside":
        return [withSign(model, message.denomination, "beside"), noCommands];
      case "SelectContent":
        return [model, [selectField(denominationOf(message.amount))]];
      case "ClickField":
        return [
          model, message.text === "0" || message.text === loneSign ? [selectField(message.denomination)] : noCommands
        ];
      case "ClearAll": {
        const changed = changeCounts(model, initialState.denominations, clearAllField);
        return [changed, message.fromButton ? [focusField(clearAllField)] : noCommands];
      }
      case "Undo":
        return travel(model, "past", "future");
      case "Redo":
        return travel(model, "future", "past");
      case "EnterField": {
        const entered = {...model, editing: {denomination: message.denomination, step: null, sign: null}};
        return [entered, [announceField(entered, message.denomination)]];
      }
      case "LeaveField":
        return [leaveField(model, message.denomination), noCommands];
    }
  }

  // ---- View ----

  // Virtual nodes are data, never changed once built, so one can stand in any
  // number of trees and places: {tag, props, attrs, on, children, live} or {text};
  // props are element properties, attrs attributes, on maps an event type to
  // event -> message or null (a handler may also cancel the event), and `live`
  // says whether the subtree holds a live property. The renderer keeps the DOM
  // nodes in a tree of its own.
  // Compared with the element's live value, not the last render: a field's text is
  // rewritten whenever it differs, even when its count did not change.
  const liveProp = "value";
  const isLive = (vnode) => vnode.live;
  const h = (tag, {props = none, attrs = none, on = none} = none, children = noNodes) =>
      ({tag, props, attrs, on, children, live: props[liveProp] !== undefined || children.some(isLive)});
  const text = (value) => ({text: value});

  // Records drawn in every render: the renderer skips a node, and compares a
  // node's props, attrs and handlers, by identity, so what it shares is frozen
  // whole and no render can change what another skips.
  function shared(record) {
    if (typeof record !== "object" || record === null || Object.isFrozen(record)) return record;
    Object.freeze(record);
    for (const key in record) shared(record[key]);
    return record;
  }
  const none = shared({});
  const noNodes = shared([]);

  // What a row holds that never changes: its label, its field's attributes and
  // handlers (they need only the note), its line value's and clear button's
  // settings, and the clear button in either state. Built once for every program.
  const fieldAttrs = shared({min: "0"});
  const lineOptions = shared({props: {className: "input-group-text bg"}});
  const rowOptions = shared({props: {className: "input-group input-group-lg mb-1"}});
  const times = shared(text("×"));

  function rowParts(denomination) {
    const {fieldId, label} = denomination;
    const cleared = fromButton(CountChange(denomination, "0"));
    const clearButton = (disabled) =>
        h("button", {
          props: {type: "button", className: "btn btn-outline-light", disabled},
          attrs: {tabindex: "-1", "aria-label": "Clear " + label},
          on: {click: () => cleared},
        },
          [times]);
    return shared({
      label: h("label", {props: {className: "input-group-text", htmlFor: fieldId}}, [text(label)]),
      on: {
        beforeinput: (event) => admitInsertion(event, denomination),
        // While an input method composes, its text is not a count yet: the field
        // is left alone until the composition ends, and its result is judged then.
        input: (event) => (event.isComposing ? null : editMessage(event.target, denomination, event)),
        compositionend: (event) =>
            editMessage(event.target, denomination, {inputType: "insertFromComposition", data: event.data}),
        focus: () => SelectContent(denominationAmount(denomination)),
        focusin: () => EnterField(denomination),
        focusout: () => LeaveField(denomination),
        click: (event) => (event.button === 0 ? ClickField(denomination, shownText(event.target)) : null),
      },
      clear: {enabled: clearButton(false), disabled: clearButton(true)},
    });
  }
  const rowsParts = new Map(notes.map((denomination) => [denomination, rowParts(denomination)]));

  // A counting row; `value` is what its field shows (fieldValue), its count's text
  // unless given.
  function renderDenomination({denomination, count}, value = String(count)) {
    const parts = rowsParts.get(denomination);
    return h("div", rowOptions, [
      parts.label,
      h("input", {
        props: {
          type: "number",
          id: denomination.fieldId,
          className: "form-control",
          step: "1",
          value,
          autofocus: denomination === notes[0],
        },
        attrs: fieldAttrs,
        on: parts.on,
      }),
      h("div", lineOptions, [text(lineText({denomination, count}))]),
      count === 0 ? parts.clear.disabled : parts.clear.enabled,
    ]);
  }

  // The result panel: a polite live region (a status bar to screen readers)
  // holding the total, or the prompt. The engine tells them of no change in it,
  // so it is never announced: Main asks the host to speak each new total.
  // The total can be selected as a native program's result label is: a selection
  // may start in it (its heading keeps its selectstart from the start-up script,
  // which stops any other but in a field), and a double-click takes it whole, its
  // "," and prefix included. The prompt's heading is the same element, so it
  // takes the same events, and selects nothing.
  const totalHeadingOn = shared({
    selectstart: (event) => (event.stopPropagation(), null),
    dblclick: (event) =>
        (event.currentTarget.ownerDocument.getSelection().selectAllChildren(event.currentTarget), null),
  });
  const panelAttrs = shared({role: "status", "aria-live": "polite"});
  const panelProps = shared({className: "result rounded-3 text-white"});
  const clearAllByButton = fromButton(ClearAll);
  const clearAllButton = shared(
      h("button", {
        props: {type: "button", className: "btn btn-light"},
        attrs: {tabindex: "-1", "aria-label": "Clear all"},
        on: {click: () => clearAllByButton},
      },
        [times]));
  const emptyPanel = shared(h("div", {props: {className: "result rounded-3 text-white empty"}, attrs: panelAttrs}, [
    h("h1", {props: {title: ""}, on: {...totalHeadingOn, dblclick: () => null}}, [text(emptyPrompt)]),
    text(""),
  ]));

  function renderResult(shown) {
    if (shown === "") return emptyPanel;
    return h("div", {props: panelProps, attrs: panelAttrs}, [
      h("h1", {props: {title: shown}, on: totalHeadingOn}, [text(shown)]),
      clearAllButton,
    ]);
  }

  const mainOptions = shared({props: {className: "container"}});

  // `rowFor(pair, position, value)` draws a pair's row, its field showing `value`;
  // a running program passes one that keeps the rows it drew.
  function view(model, rowFor = (pair, position, value) => renderDenomination(pair, value)) {
    const children = [];
    for (const pair of model.denominations) children.push(rowFor(pair, children.length, fieldValue(model, pair)));
    children.push(renderResult(totalText(model)));
    return h("main", mainOptions, children);
  }

  // A program draws a row again only when its place holds another pair, or its
  // field another value, than the ones it drew there last, and the renderer skips
  // a subtree it has already applied. Only the rows on the page are kept: rows
  // kept for every pair drawn (the history holds on to old pairs) would cost the
  // typing about a fifth of its time.
  function viewWithDrawnRows() {
    const drawn = [];  // by position: {pair, value, row}
    function rowFor(pair, position, value) {
      const last = drawn[position];
      if (last?.pair === pair && last.value === value) return last.row;
      const row = renderDenomination(pair, value);
      drawn[position] = {pair, value, row};
      return row;
    }
    return (model) => view(model, rowFor);
  }

  // ---- The renderer and the runtime: they know nothing of the counter ----

  // The renderer: takes over `root` (expected empty) as drawn for an element with
  // its tag and class and no children; `draw(tree)` brings the DOM in line with
  // `tree`. What it drew for a virtual node: {el, kids}, its DOM node and what it
  // drew for the node's children. An element keeps one set of props, attributes and
  // event types for its life; only their values change. `listener` hears every
  // event a node has a handler for; `handlerFor(event)` is that handler.
  // `composing()` is the element an input method is composing in, if any: its
  // text is the input method's until the composition ends.
  function createRenderer(root, listener, composing = () => null) {
    const handlers = new WeakMap();  // element -> the `on` record of its latest vnode
    const kindOf = (vnode) => (vnode.tag === undefined ? "#text" : vnode.tag);
    const blank = h("");
    let tree = h(root.nodeName.toLowerCase(), {props: {className: root.className}});
    let drawn = {el: root, kids: []};

    function writeLive(el, value) {
      if (el[liveProp] !== value && el !== composing()) el[liveProp] = value;
    }

    function updateElement(el, previous, next) {
      // Props shared with the last render (a row's options, say) can differ
      // from the element only in the live one.
      if (previous.props === next.props) {
        if (next.props[liveProp] !== undefined) writeLive(el, next.props[liveProp]);
      } else {
        for (const name in next.props) {
          const value = next.props[name];
          if (name === liveProp)
            writeLive(el, value);
          else if (previous.props[name] !== value)
            el[name] = value;
        }
      }
      if (previous.attrs !== next.attrs) {
        for (const name in next.attrs) {
          if (previous.attrs[name] !== next.attrs[name]) el.setAttribute(name, next.attrs[name]);
        }
      }
      if (previous.on !== next.on) {
        for (const type in next.on) {
          if (!(type in previous.on)) el.addEventListener(type, listener);
        }
        handlers.set(el, next.on);
      }
    }

    // A subtree drawn again: only its live properties can differ.
    function refreshLive(drawn, vnode) {
      if (!vnode.live) return;
      const value = vnode.props[liveProp];
      if (value !== undefined) writeLive(drawn.el, value);
      for (let i = 0; i < vnode.children.length; i++) refreshLive(drawn.kids[i], vnode.children[i]);
    }

    // Builds the whole subtree before it is inserted, so autofocus is in place on insertion.
    function create(document, vnode) {
      if (vnode.tag === undefined) return {el: document.createTextNode(vnode.text), kids: noNodes};
      const el = document.createElement(vnode.tag);
      updateElement(el, blank, vnode);
      const kids = [];
      for (const child of vnode.children) {
        const kid = create(document, child);
        el.appendChild(kid.el);
        kids.push(kid);
      }
      return {el, kids};
    }

    // Brings `drawn`, drawn for `previous`, in line with `next`; returns what stands for `next`.
    function patch(drawn, previous, next) {
      if (previous === next) {
        refreshLive(drawn, next);
        return drawn;
      }
      const node = drawn.el;
      if (kindOf(previous) !== kindOf(next)) {
        const created = create(node.ownerDocument, next);
        node.parentNode.replaceChild(created.el, node);
        return created;
      }
      if (next.tag === undefined) {
        if (previous.text !== next.text) node.nodeValue = next.text;
        return drawn;
      }
      updateElement(node, previous, next);
      const kids = drawn.kids;
      const common = Math.min(previous.children.length, next.children.length);
      for (let i = 0; i < common; i++) kids[i] = patch(kids[i], previous.children[i], next.children[i]);
      for (let i = common; i < next.children.length; i++) {
        const kid = create(node.ownerDocument, next.children[i]);
        node.appendChild(kid.el);
        kids.push(kid);
      }
      for (let i = common; i < previous.children.length; i++) node.removeChild(kids[i].el);
      kids.length = next.children.length;
      return drawn;
    }

    return {
      draw(next) {
        drawn = patch(drawn, tree, next);
        tree = next;
      },
      handlerFor: (event) => handlers.get(event.currentTarget)[event.type],
    };
  }

  // The runtime: one loop of messages, renders and port deliveries.
  // Takes over `node` (expected empty) and renders the first view before returning.
  // A message from an `input`, `beforeinput` or `compositionend` event renders at once
  // (an `input` event stops at the field), but for one from a `beforeinput` whose
  // edit goes ahead: the `input` that follows draws it, as a render before the
  // engine makes the edit could change the text it goes into. Other events render
  // at the next animation frame, coalesced into one render.
  // Port values wait, in order, for a zero-delay timer started here. Later ones
  // go out by their port's kind:
  // - `atOnce` ports: as update sends them.
  // - any other port: each on a zero-delay timer, after the engine has finished the
  //   event (a selection made during an autofocus focus event, or during a click's
  //   mouse events, is undone by the engine's own caret placement). A value on a
  //   port of `afterDraw` sent while a render waits for the frame waits for that
  //   render too, and the values after it with it: a field's text selected before
  //   its new count is drawn would lose the selection to the render.
  // `settled` maps a port to model -> value: no command sends on it, but once a
  // state is drawn, after the event that drew it (a microtask, as the engine tells
  // of a change in the page), the port tells that state's value if it is not the
  // value told last; the first state's goes out with the waiting values.
  // What the user types is shown as its count before the event returns.
  // `documentOn` maps an event type to event -> message (or null) for the events of
  // the whole document; their messages render at once.

  function start({node, init, update, view, portNames, afterDraw = [], atOnce = [], settled = {}, documentOn = {}}) {
    const subscribers = new Map(portNames.map((name) => [name, []]));
    const [initialModel, initialCommands] = init();
    let model = initialModel;
    let drawnModel = model;  // the state last drawn
    let frameRequested = false;
    let renderDue = false;  // a message's render waits for the frame
    let portsOpen = false;
    let renders = 0;
    const waiting = [];  // {command, drawnBy}: drawn once `drawnBy` renders have run
    let heldForDraw = false;
    const told = new Map();  // settled port -> the value told last
    let settling = false;

    // The field an input method composes in: the renderer leaves its text alone.
    let composing = null;
    node.addEventListener("compositionstart", (event) => (composing = event.target));
    node.addEventListener("compositionend", () => (composing = null), true);

    // A handler may yield no message (null): the event then changes nothing.
    const renderer = createRenderer(node, function onEvent(event) {
      const message = renderer.handlerFor(event)(event);
      if (event.type === "input") event.stopPropagation();
      if (message !== null) dispatch(message, whenDrawn(event));
    }, () => composing);

    function whenDrawn(event) {
      if (event.type === "beforeinput") return event.defaultPrevented ? "now" : "withEdit";
      return event.type === "input" || event.type === "compositionend" ? "now" : "atFrame";
    }

    for (const [type, handler] of Object.entries(documentOn)) {
      node.ownerDocument.addEventListener(type, (event) => {
        const message = handler(event);
        if (message !== null) dispatch(message, "now");
      });
    }

    function render() {
      renderer.draw(view(model));
      drawnModel = model;
      renderDue = false;
      renders++;
      if (heldForDraw) {
        heldForDraw = false;
        setTimeout(deliverWaiting, 0);
      }
      settleSoon();
    }

    function requestRender() {
      if (frameRequested) return;
      frameRequested = true;
      requestAnimationFrame(() => {
        frameRequested = false;
        render();
      });
    }

    function tell(port, value) {
      for (const callback of subscribers.get(port)) callback(value);
    }

    // Values sent while these go out wait for a timer of their own.
    function deliverWaiting() {
      const held = waiting.findIndex((value) => value.drawnBy > renders);
      const ready = waiting.splice(0, held < 0 ? waiting.length : held);
      heldForDraw = waiting.length > 0;
      for (const {command} of ready) tell(command.port, command.value);
    }

    function tellSettled() {
      for (const port in settled) {
        const value = settled[port](drawnModel);
        if (told.get(port) === value) continue;
        told.set(port, value);
        tell(port, value);
      }
    }

    function settleSoon() {
      if (settling || !portsOpen) return;
      settling = true;
      queueMicrotask(() => {
        settling = false;
        tellSettled();
      });
    }

    function send(command) {
      if (portsOpen && atOnce.includes(command.port)) return tell(command.port, command.value);
      waiting.push({command, drawnBy: renderDue && afterDraw.includes(command.port) ? renders + 1 : 0});
      if (portsOpen) setTimeout(deliverWaiting, 0);
    }

    // `when`: "now" (inside the event), "atFrame" (at the next frame, if the model
    // changed: a message that leaves it as it was has nothing new to draw), or
    // "withEdit" (by the edit's own `input` event).
    function dispatch(message, when) {
      const [next, commands] = update(message, model);
      const changed = next !== model;
      model = next;
      if (when === "now") {
        render();
      } else if (when === "atFrame" && changed) {
        renderDue = true;
        requestRender();
      }
      for (const command of commands) send(command);
    }

    render();
    for (const command of initialCommands) send(command);
    setTimeout(() => {
      portsOpen = true;
      tellSettled();
      deliverWaiting();
    }, 0);

    const ports = {};
    for (const [name, callbacks] of subscribers) ports[name] = {subscribe: (callback) => void callbacks.push(callback)};
    return {ports};
  }

  // ---- Main: the counter on the runtime, with its history keys ----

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

  const Main = {
    notes,
    shortcutOf,
    // The engine tells screen readers of no change of text in the page: the host
    // is asked to speak the total, or the prompt, each time it changes.
    init: ({node}) => start({
      node,
      init: () => [initialState, noCommands],
      update,
      view: viewWithDrawnRows(),
      portNames: ["selectInput", "focusInput", "announceField", "announceTotal"],
      afterDraw: ["focusInput"],
      atOnce: ["announceField"],
      settled: {announceTotal: shownTotal},
      documentOn: {keydown: historyKey, beforeinput: historyCommand},
    }),
  };

  if (typeof module === "object" && module !== null && module.exports) {
    // For the tests.
    module.exports = {
      PageApp : {Main},
              notes,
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
              TextUnread,
              SignBeside,
              ClickField,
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
              shownTotal,
              start
    };
  }
  return {Main};
})();
