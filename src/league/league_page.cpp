/*
 * Holds the league's web page, its style and its script as one constant string. The script first
 * asks /api/versions where the browser build is, because show() reads `page` to decide whether a
 * run gets its watch and race links. It then starts showRun() for a run named in the address, and
 * draws the tables one after another, each awaited so that they keep their order. A change of the
 * address's hash calls showRun() again without redrawing the tables. When the look-up of a daily
 * board fails, showRun() takes the board as not final and shows no download link.
 */
#include "league/league_api.h"

namespace quib::league {

namespace {

// The tables, drawn by the page itself from /api/boards; every run can be
// downloaded as its recording and checked with `quibroll --verify`, and
// watched in the browser build where the league serves it.
constexpr std::string_view kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>QuibRoll league</title>
<style>
body { background: #000080; color: #ffffff; font-family: monospace; margin: 2em; }
h1, h2 { color: #ffff55; }
table { border-collapse: collapse; margin-bottom: 1.5em; }
td, th { border: 1px solid #5555ff; padding: 0.2em 0.8em; text-align: left; }
a { color: #55ffff; }
.note { max-width: 48em; color: #aaaaaa; }
</style>
</head>
<body>
<h1>QuibRoll league</h1>
<p class="note">Every run here was replayed by the game's own core from its recording, from the start clock the
league gave it and the standard files. A replay proves what was played, not who played it: it cannot tell a
tool-assisted run from a human one, nor slowed-down play. A run is marked <em>live</em> when the real time
between its ticket and its submission covers its whole length. Runs that changed the speed during play have
tables of their own, and so have runs declared tool-assisted or written by the game's solver. The daily course
starts at one clock a day (UTC) for everyone; its recordings are shown once the day's board is final.</p>
<section id="run" hidden></section>
<div id="tables"></div>
<script>
const tables = [["/api/daily?course=6", "Daily course, six holes"], ["/api/daily?course=12", "Daily course, twelve holes"],
                ["/api/boards/6?table=standard", "Six holes"], ["/api/boards/12?table=standard", "Twelve holes"],
                ["/api/boards/6?table=speed", "Six holes, speed changed"],
                ["/api/boards/12?table=speed", "Twelve holes, speed changed"],
                ["/api/boards/6?table=assisted", "Six holes, tool-assisted"],
                ["/api/boards/12?table=assisted", "Twelve holes, tool-assisted"]];
function cell(row, text) { const td = document.createElement("td"); td.textContent = text; row.appendChild(td); return td; }
async function show(board, title) {
  const answer = await fetch(`${board}&offset=0&limit=50`);
  board = await answer.json();
  const section = document.createElement("section");
  const heading = document.createElement("h2");
  const day = board.day ? `, ${board.day} at ${board.clock}` : "";
  heading.textContent = `${title}${day} (${board.count})`;
  section.appendChild(heading);
  const t = document.createElement("table");
  const head = t.insertRow();
  for (const name of ["#", "initials", "total", "live", "build", "recording"]) {
    const th = document.createElement("th"); th.textContent = name; head.appendChild(th);
  }
  for (const e of board.entries) {
    const row = t.insertRow();
    cell(row, e.rank); cell(row, e.initials); cell(row, e.total); cell(row, e.live ? "live" : ""); cell(row, e.version);
    const links = cell(row, "");
    links.append(runLink(e.id), " ");
    if (board.day && !board.final) continue;  // the day's recordings are kept back until its board is final
    const link = document.createElement("a");
    link.href = `/api/runs/${e.id}/recording`; link.textContent = "download";
    links.appendChild(link);
    if (page) {
      const watch = document.createElement("a");
      watch.href = `${page}?watch=${encodeURIComponent(`/api/runs/${e.id}/recording`)}`;
      watch.textContent = "watch"; watch.className = "watch";
      const race = document.createElement("a");
      race.href = `${page}?race=${encodeURIComponent(`/api/runs/${e.id}/recording`)}`;
      race.textContent = "race this run"; race.className = "race";
      links.append(" ", watch, " ", race);
    }
  }
  section.appendChild(t);
  document.getElementById("tables").appendChild(section);
}
let page = null;  // where the league serves the browser build, if it does
// A run's own view (/#run-ID): its verdict, its course, and how its keys
// were pressed, shown as the league counts them; the league judges nothing
// by them.
function runLink(id) {
  const link = document.createElement("a");
  link.href = `#run-${id}`; link.textContent = "run"; link.className = "run";
  return link;
}
function runRow(t, name, value) {
  const row = t.insertRow();
  const th = document.createElement("th"); th.textContent = name; row.appendChild(th);
  return cell(row, value);
}
async function showRun() {
  const view = document.getElementById("run");
  const id = /^#run-(\d+)$/.exec(location.hash)?.[1];
  view.hidden = !id;
  if (!id) return;
  const answer = await fetch(`/api/runs/${id}`);
  const r = await answer.json();
  view.replaceChildren();
  const heading = document.createElement("h2");
  view.appendChild(heading);
  if (!answer.ok) { heading.textContent = `Run ${id}: ${r.error}`; return; }
  heading.textContent = `Run ${r.id}, ${r.initials || "no initials"}`;
  const t = document.createElement("table");
  runRow(t, "verdict", r.status + (r.reason ? `: ${r.reason}` : ""));
  if (r.status === "verified") {
    runRow(t, "holes", r.course);
    runRow(t, "total", r.total + (r.forfeits ? `, ${r.forfeits} forfeited` : ""));
    runRow(t, "table", r.table + (r.rank ? `, rank ${r.rank}` : ", not ranked") + (r.live ? ", live" : ""));
  }
  runRow(t, "daily course", r.daily ?? "no");
  runRow(t, "tool-assisted", r.assisted ? "yes (declared, or written by the solver)" : "not declared");
  runRow(t, "build", r.version);
  const input = r.input;
  runRow(t, "keys", input.keys).id = "run-keys";
  runRow(t, "shortest gap between keys", input.shortestGapMs === null ? "none" : `${input.shortestGapMs} ms`).id = "run-gap";
  runRow(t, "keys at the start of a timer tick", input.keysAtTickStarts).id = "run-tick-keys";
  runRow(t, "keys placed on a numbered host call", input.keysOnNumberedCalls).id = "run-call-keys";
  const recording = runRow(t, "recording", "");
  let withheld = false;
  if (r.daily) {
    try { withheld = !(await (await fetch(`/api/daily?course=${r.course ?? 6}&day=${r.daily}&limit=1`)).json()).final; }
    catch { withheld = true; }
  }
  if (withheld) {
    recording.textContent = "kept back until the day's board is final";
  } else {
    const link = document.createElement("a");
    link.href = `/api/runs/${r.id}/recording`; link.textContent = "download"; link.id = "run-recording";
    recording.appendChild(link);
  }
  view.appendChild(t);
  const note = document.createElement("p");
  note.className = "note";
  note.textContent = "The keys as the recording holds them. A key at the very start of a tick of the PC's timer, or " +
                     "placed on a numbered host call (within a frame), is where a program stepping the game lands " +
                     "far more often than a hand does; the league shows these figures and judges nothing by them.";
  view.appendChild(note);
  view.scrollIntoView();
}
addEventListener("hashchange", showRun);
(async () => {
  try { page = (await (await fetch("/api/versions")).json()).page; } catch { page = null; }
  if (page) {
    const play = document.createElement("p");
    play.innerHTML = `<a id="play" href="${page}">Play a league course in the browser</a>`;
    document.getElementById("tables").before(play);
  }
  showRun();
  for (const [board, title] of tables) await show(board, title);
})();
</script>
</body>
</html>
)PAGE";

}  // namespace

// The view points at a constant that lives as long as the program, so a caller may keep it without
// copying. The text is the same for each request, since the script fetches the changing figures
// itself. As a raw string it ends at the first )PAGE followed by a quote, which the page must not
// hold; its other quotes and the backslash in the script's pattern need no escaping. An address
// added to the script's `tables` must already have a query, because show() appends
// "&offset=0&limit=50" to it.
std::string_view leaguePage() { return kPage; }

}  // namespace quib::league
