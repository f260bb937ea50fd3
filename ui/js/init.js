// Starts the counter in the page's main element, selects a field's text when the
// counter asks for it, keeps the keyboard among the count fields, and hands footer
// links to the host to open in the browser.
(function() {
"use strict";

const app = document.getElementById("app");
const counter = PageApp.Main.init({node: app});

counter.ports.selectInput.subscribe((amount) => {
  document.getElementById("input_" + amount).select();
});

const countFields = () => app.querySelectorAll("input");

// Tab moves only among the six count fields: from the last it comes round to the
// first, and Shift+Tab from the first to the last, instead of leaving the page.
// (GTK sends Shift+Tab as ISO_Left_Tab, which the engine reports as key
// "Unidentified" with code "Tab".)
document.addEventListener("keydown", (event) => {
  const tab = event.key === "Tab" || (event.key === "Unidentified" && event.code === "Tab");
  if (!tab || event.altKey || event.ctrlKey || event.metaKey) return;
  const fields = countFields();
  const [from, to] = event.shiftKey ? [fields[0], fields[fields.length - 1]] : [fields[fields.length - 1], fields[0]];
  if (event.target !== from) return;
  event.preventDefault();
  to.focus();
});

// A clear button takes the focus it is clicked with, and the next digits would go
// nowhere: the focus goes back to the row's field, or the first after Clear all,
// once the cleared count is drawn (the field's text is then selected as on any focus).
app.addEventListener("click", (event) => {
  const button = event.target;
  if (button.nodeName !== "BUTTON") return;
  const row = button.parentNode;
  const field = row.querySelector("input") ?? countFields()[0];
  requestAnimationFrame(() => field.focus());
});

// A failed or missing bridge does nothing and is not reported.
function invokeHost(command, args) {
  try {
    __HOST__.core.invoke(command, args).catch(() => {});
  } catch (error) {
    // no bridge in this page
  }
}

for (const link of document.querySelectorAll(".external-link")) {
  link.addEventListener("click", (event) => {
    event.preventDefault();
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
