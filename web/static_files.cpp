/*
 * The style sheet and the countdown script are raw string literals, held by string_views beside
 * their request path and content type; having static storage, the views stay valid for the whole
 * process. The script looks for the element with id "seconds" and reads its data-seconds
 * attribute; it does nothing when the element is missing or the value is not a positive number. It
 * fixes an end time once and redraws from it every quarter second, so late timer callbacks never
 * make the shown number drift. At zero it stops, and a second and a half later it replaces the
 * page with its own path, dropping any query string and adding no history entry.
 */
#include "web/static_files.h"

namespace klio::web {

// The :root custom properties set the palette that the rules below take through var(), so each
// colour is changed in one place. Focus rings are a thick outline set off from the element, and
// buttons are at least 2.75rem high. Long names may wrap anywhere in headings, choice lists and
// origin lists. Below a 30rem viewport, the page padding and the preformatted text shrink.
const StaticFile kStyleSheet{"/static/style.css", "text/css; charset=utf-8", R"css(
:root { color-scheme: light; --ink: #1b1f24; --muted: #57606a; --line: #d0d7de;
        --accent: #0a4b8c; --paper: #ffffff; --shade: #f3f5f7; --bad: #a40e26; --good: #116329; }
* { box-sizing: border-box; }
body { margin: 0; font: 1.05rem/1.5 "Liberation Sans", "DejaVu Sans", Arial, sans-serif;
       color: var(--ink); background: var(--shade); }
header { background: var(--accent); color: #fff; padding: .6rem 1rem; }
header a { color: #fff; }
main { max-width: 60rem; margin: 0 auto; padding: 1rem; background: var(--paper);
       min-height: 100vh; }
h1 { font-size: 1.4rem; margin: .2rem 0 1rem; overflow-wrap: anywhere; }
h2 { font-size: 1.15rem; margin: 1.2rem 0 .4rem; }
a { color: var(--accent); }
a:focus, button:focus, textarea:focus, select:focus { outline: 3px solid #f0a000;
                                                      outline-offset: 2px; }
ul.choices { list-style: none; padding: 0; margin: 0; }
ul.choices li { border-bottom: 1px solid var(--line); }
ul.choices a, ul.choices button { display: block; width: 100%; text-align: left; padding: .7rem .4rem;
                                  font: inherit; background: none; border: 0; color: var(--accent);
                                  text-decoration: underline; cursor: pointer; overflow-wrap: anywhere; }
pre.text { font: .95rem/1.35 "Liberation Mono", "DejaVu Sans Mono", monospace; background: var(--shade);
           border: 1px solid var(--line); padding: .6rem; overflow-x: auto; white-space: pre; }
.notice { border-left: 4px solid var(--bad); background: #fff0f0; padding: .6rem .8rem; margin: .8rem 0; }
.verdict.good { color: var(--good); font-weight: bold; }
.verdict.bad { color: var(--bad); font-weight: bold; }
.mark { font-size: 1.6rem; font-weight: bold; white-space: pre-wrap; }
.actions { display: flex; flex-wrap: wrap; gap: .6rem; margin: 1rem 0; }
.actions form { margin: 0; }
button { font: inherit; padding: .55rem 1.2rem; border: 1px solid var(--accent); border-radius: 4px;
         background: var(--accent); color: #fff; cursor: pointer; min-height: 2.75rem; }
button.secondary { background: #fff; color: var(--accent); }
label { display: block; font-weight: bold; margin-top: .8rem; }
textarea { width: 100%; min-height: 6rem; font: 1rem "Liberation Mono", "DejaVu Sans Mono", monospace;
           padding: .4rem; }
dl.origin { display: grid; grid-template-columns: max-content 1fr; gap: .1rem .8rem; margin: 0 0 .6rem; }
dl.origin dt { color: var(--muted); }
dl.origin dd { margin: 0; overflow-wrap: anywhere; }
.timer { font-size: 1.1rem; margin: .6rem 0; }
.timer strong { font-variant-numeric: tabular-nums; }
table.report { border-collapse: collapse; width: 100%; }
table.report th, table.report td { border-bottom: 1px solid var(--line); padding: .35rem .4rem;
                                   text-align: left; vertical-align: top; }
table.report caption { white-space: pre-wrap; text-align: left; font-weight: bold; padding: .3rem 0; }
table.report td:first-child { width: 6.5rem; }
table.report td.markcell { text-align: center; font-weight: bold; width: 3rem; }
table.report tr.subject td { font-weight: bold; background: var(--shade); }
@media (max-width: 30rem) { main { padding: .6rem; } h1 { font-size: 1.2rem; }
                            pre.text { font-size: .8rem; padding: .4rem; } }
)css"};

// Counts the seconds down on the page between the server's answers; when they are out, the
// page is asked again and the server, whose clock is the one that counts, shows the verdict.
const StaticFile kCountdownScript{"/static/countdown.js", "text/javascript; charset=utf-8", R"js(
"use strict";
(function () {
  var shown = document.getElementById("seconds");
  if (!shown) return;
  var left = parseInt(shown.getAttribute("data-seconds"), 10);
  if (!(left > 0)) return;
  var end = Date.now() + left * 1000;
  var timer = setInterval(function () {
    var now = Math.max(0, Math.ceil((end - Date.now()) / 1000));
    shown.textContent = String(now);
    if (now === 0) {
      clearInterval(timer);
      setTimeout(function () { window.location.replace(window.location.pathname); }, 1500);
    }
  }, 250);
})();
)js"};

}  // namespace klio::web
