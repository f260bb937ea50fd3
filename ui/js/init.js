// Starts the counter in the page's main element, selects a field's text when the
// counter asks for it, and hands footer links to the host to open in the browser.
(function() {
"use strict";

const counter = PageApp.Main.init({node: document.getElementById("app")});

counter.ports.selectInput.subscribe((amount) => {
  document.getElementById("input_" + amount).select();
});

// A failed or missing bridge opens nothing and is not reported.
function openExternalLink(url) {
  try {
    __HOST__.core.invoke("open_external_link", {url}).catch(() => {});
  } catch (error) {
    // no bridge in this page
  }
}

for (const link of document.querySelectorAll(".external-link")) {
  link.addEventListener("click", (event) => {
    event.preventDefault();
    openExternalLink(link.href);
  });
}
})();
