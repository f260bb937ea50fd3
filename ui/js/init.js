// Starts the counter in the page's main element, selects a field's text or moves
// the focus to it when the counter asks, carries the counter's announcements to
// the host, keeps the keyboard among the count fields, keeps the page from being
// selected like a document, and hands footer links to the host to open in the
// browser.
(function() {
"use strict";

const app = document.getElementById("app");
const counter = PageApp.Main.init({node: app});
const fieldIds = new Map(PageApp.Main.notes.map((note) => [note.amount, note.fieldId]));
const countField = (amount) => document.getElementById(fieldIds.get(amount));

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

const countFields = () => PageApp.Main.notes.map((note) => document.getElementById(note.fieldId));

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

// A selection starts only in a field, or in the total, whose heading keeps its
// selectstart from reaching the document (app.js): a drag begun over the rest of
// the page would carry one into the total.
document.addEventListener("selectstart", (event) => {
  const element = event.target.nodeName === "#text" ? event.target.parentNode : event.target;
  if (element.nodeName !== "INPUT") event.preventDefault();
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

// What the counter asks the host to present to screen readers: the field
// reached, and the total (or the prompt) each time it changes.
counter.ports.announceField.subscribe((text) => invokeHost("announce_field", {text}));
counter.ports.announceTotal.subscribe((text) => invokeHost("announce_total", {text}));
})();
