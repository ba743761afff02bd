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
tables of their own.</p>
<div id="tables"></div>
<script>
const tables = [[6, "standard", "Six holes"], [12, "standard", "Twelve holes"],
                [6, "speed", "Six holes, speed changed"], [12, "speed", "Twelve holes, speed changed"]];
function cell(row, text) { const td = document.createElement("td"); td.textContent = text; row.appendChild(td); return td; }
async function show(course, table, title, offset) {
  const answer = await fetch(`/api/boards/${course}?table=${table}&offset=${offset}&limit=50`);
  const board = await answer.json();
  const section = document.createElement("section");
  const heading = document.createElement("h2");
  heading.textContent = `${title} (${board.count})`;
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
(async () => {
  try { page = (await (await fetch("/api/versions")).json()).page; } catch { page = null; }
  if (page) {
    const play = document.createElement("p");
    play.innerHTML = `<a id="play" href="${page}">Play a league course in the browser</a>`;
    document.getElementById("tables").before(play);
  }
  for (const [course, table, title] of tables) await show(course, table, title, 0);
})();
</script>
</body>
</html>
)PAGE";

}  // namespace

std::string_view leaguePage() { return kPage; }

}  // namespace quib::league
