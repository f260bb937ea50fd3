// Starts the counter in the page's main element, selects a field's text or moves
// the focus to it when the counter asks, keeps the keyboard among the count fields,
// keeps the page from being selected like a document, and hands footer links to
// the host to open in the browser.
(function() {
"use strict";

const app = document.getElementById("app");
const counter = PageApp.Main.init({node: app});
const countField = (amount) => document.getElementById(PageApp.Main.countFieldId(amount));

// A field's text is selected while the field still has the focus: select()
// focuses its field, and would take the focus back from where the user has moved
// it since (two such fields would then take it from each other for ever).
counter.ports.selectInput.subscribe((amount) => {
  const field = countField(amount);
  if (document.activeElement === field) field.select();
});
// After an undo, a redo or a clear button's click: the field that changed, its
// text selected (a field that already has focus gets no focus event to select it).
counter.ports.focusInput.subscribe((amount) => {
  const field = countField(amount);
  field.focus();
  field.select();
});

const countFields = () => [...app.querySelectorAll("input")];

// Tab moves only among the six count fields: from the last it comes round to the
// first, and Shift+Tab from the first to the last, instead of leaving the page.
// Enter (the keypad's too) moves to the next field the same way, Shift+Enter to
// the previous one, so a till can be counted on the keypad alone.
// (GTK sends Shift+Tab as ISO_Left_Tab, which the engine reports as key
// "Unidentified" with code "Tab".)
function moveAmongFields(event) {
  const tab = event.key === "Tab" || (event.key === "Unidentified" && event.code === "Tab");
  const enter = event.key === "Enter" && !event.isComposing;
  if (!(tab || enter) || event.altKey || event.ctrlKey || event.metaKey) return;
  const fields = countFields();
  const from = fields.indexOf(event.target);
  if (from < 0) return;
  const to = (from + (event.shiftKey ? fields.length - 1 : 1)) % fields.length;
  // Only from the last field to the first, or back, is the next field not beside it.
  const comesRound = Math.abs(to - from) !== 1;
  if (tab && !comesRound) return;  // the engine's own Tab order goes there
  event.preventDefault();
  fields[to].focus();
}

// The page is a program's window, not a document: Ctrl+A outside a field selects
// nothing (styles.css and the selection rule below keep drags and double-clicks
// from selecting the rest).
function keepPageUnselected(event) {
  if (PageApp.Main.shortcutOf(event) === "Ctrl+A" && event.target.nodeName !== "INPUT") event.preventDefault();
}

document.addEventListener("keydown", (event) => {
  moveAmongFields(event);
  keepPageUnselected(event);
});

// The total is selectable as a native program's result label is: a selection
// starts only in it or in a field (a drag begun over the rest of the page would
// carry one into the total), and a double-click takes it whole, its "," and
// prefix included.
const total = () => app.lastChild.firstChild;
document.addEventListener("selectstart", (event) => {
  const element = event.target.nodeName === "#text" ? event.target.parentNode : event.target;
  if (element.nodeName !== "INPUT" && element !== total()) event.preventDefault();
});
app.addEventListener("dblclick", (event) => {
  const h1 = total();
  if (event.target === h1 && h1.title !== "") document.getSelection().selectAllChildren(h1);
});

// A failed or missing bridge does nothing and is not reported.
function invokeHost(command, args) {
  try {
    __HOST__.core.invoke(command, args).catch(() => {});
  } catch (error) {
    // no bridge in this page
  }
}

// One click burst opens one browser: the further clicks of a double or triple
// click, and any click within a second of the link's last opening, open nothing.
const reopenAfterMs = 1000;
for (const link of document.querySelectorAll(".external-link")) {
  let openedAt = -Infinity;
  link.addEventListener("click", (event) => {
    event.preventDefault();
    if (event.detail > 1 || event.timeStamp - openedAt < reopenAfterMs) return;
    openedAt = event.timeStamp;
    invokeHost("open_external_link", {url: link.href});
  });
}

// The engine tells screen readers of no change of text in the page, and gives
// them neither a number field's value nor, often, its name when it is reached:
// the host presents them.

// The field reached (by Tab, Shift+Tab, a click, or at start): its note, its
// count and, when the row has one, its line value ("රු1,000: 12, රු12,000").
function tellField(field) {
  const row = field.parentNode;
  const line = row.querySelector(".bg").textContent;
  invokeHost(
      "announce_field", {text: row.querySelector("label").textContent + ": " + field.value + (line && ", " + line)});
}
app.addEventListener("focusin", (event) => {
  if (event.target.nodeName === "INPUT") tellField(event.target);
});
if (document.activeElement.nodeName === "INPUT" && document.activeElement.parentNode.parentNode === app)
  tellField(document.activeElement);

// The total, or the prompt, each time it changes.
let toldTotal = null;
function tellTotal() {
  const text = app.querySelector("h1").textContent;
  if (text === toldTotal) return;
  toldTotal = text;
  invokeHost("announce_total", {text});
}
tellTotal();
new MutationObserver(tellTotal).observe(app, {subtree: true, childList: true, characterData: true});
})();
