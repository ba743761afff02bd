/*
 * Turns query values into the status and JSON body of the daily, wins and assisted boards, and
 * settles related questions about recordings, tickets and declared runs. A board answer reads its
 * query through courseOf and pageOf, refuses bad values with 400, then asks Storage for the
 * entries and joins the JSON by hand, with text values passed through jsonString. No state is kept
 * here between calls. The time comes in as nowMs, and dayIsFinal judges by it both a daily board's
 * `final` flag and whether a daily run's recording may be shown.
 */
#include "league/board_answers.h"

#include "league/daily_course.h"
#include "league/json.h"
#include "league/time_text.h"

namespace quib::league {

namespace {

Answer problem(int status, const std::string& reason) {
  return Answer{status, "{\"error\":" + jsonString(reason) + "}"};
}

// The fallback stands in for an absent name, not for an empty value: "offset=" yields "", which
// smallNumber then refuses.
std::string valueOf(const QueryValues& query, std::string_view name, const std::string& fallback = "") {
  const auto found = query.find(name);
  return found == query.end() ? fallback : found->second;
}

struct Page {
  std::int64_t offset = 0;
  std::int64_t limit = 50;
};

// Values out of range are refused, not clamped: limit=201 or limit=0 gives none, while a query
// with neither name gives offset 0 and limit 50.
std::optional<Page> pageOf(const QueryValues& query) {
  const auto offset = smallNumber(valueOf(query, "offset", "0"), 1'000'000'000);
  const auto limit = smallNumber(valueOf(query, "limit", "50"), 200);
  if (!offset || !limit || *limit == 0) return std::nullopt;
  return Page{*offset, *limit};
}

// Compared as text, so "06" is no course even though it reads as 6.
std::optional<int> courseOf(const QueryValues& query) {
  const std::string course = valueOf(query, "course", "6");
  if (course == "6") return 6;
  if (course == "12") return 12;
  return std::nullopt;
}

// The entries as the open boards give them.
std::string entriesJson(const BoardPage& page) {
  // A run of fields without braces: the caller supplies the object around it and the comma before
  // it.
  return "\"count\":" + std::to_string(page.count) + ",\"entries\":" + boardEntriesJson(page);
}

// Zero-padded dates sort as text in calendar order. With three hours of grace, 2027-01-02 is still
// open at 02:59 UTC on the 3rd, when the shifted clock reads the 2nd, and final from 03:00.
bool dayIsFinal(const std::string& day, std::int64_t nowMs) { return day < utcDay(nowMs - kDailyGraceMs); }

}  // namespace

std::string boardEntriesJson(const BoardPage& page) {
  std::string entries;
  for (const BoardEntry& e : page.entries) {
    if (!entries.empty()) entries += ',';
    entries += "{\"rank\":" + std::to_string(e.rank) + ",\"id\":" + std::to_string(e.id) +
               ",\"initials\":" + jsonString(e.initials) + ",\"total\":" + jsonString(courseTime(e.totalSeconds)) +
               ",\"live\":" + (e.live ? "true" : "false") + ",\"version\":" + jsonString(e.version) +
               ",\"submittedMs\":" + std::to_string(e.submittedMs) + "}";
  }
  return "[" + entries + "]";
}

std::optional<std::int64_t> smallNumber(const std::string& text, std::int64_t high) {
  // Twelve digits at most reach 999,999,999,999, so the sum below cannot overflow 64 bits and
  // `high` can wait until the end. Leading zeros count towards the twelve.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > high) return std::nullopt;
  return value;
}

Answer dailyBoardAnswer(Database& db, const QueryValues& query, std::int64_t nowMs) {
  const auto course = courseOf(query);
  const auto page = pageOf(query);
  const std::string table = valueOf(query, "table", "standard");
  const std::string today = utcDay(nowMs);
  const std::string day = valueOf(query, "day", today);
  if (!course) return problem(400, "course is 6 or 12");
  if (!page) return problem(400, "offset from 0, limit from 1 to 200");
  if (table != "standard" && table != "speed") return problem(400, "table is standard or speed");
  if (!dayStartMs(day)) return problem(400, "day is a date, such as " + today);
  // This has to come before the clock is drawn: the answer below carries the day's clock, which
  // must not be known before the day begins.
  if (day > today) return problem(404, "the daily course of " + day + " has not begun; today is " + today + " (UTC)");
  const BoardChoice choice{*course, table == "speed" ? BoardChoice::Table::Speed : BoardChoice::Table::Standard, day};
  const BoardPage board = Storage(db).board(choice, page->offset, page->limit);
  return Answer{200, "{\"day\":" + jsonString(day) +
                         ",\"clock\":" + jsonString(clockText(dailyClockHundredths(dailySecret(db), day))) +
                         ",\"final\":" + (dayIsFinal(day, nowMs) ? "true" : "false") +
                         ",\"course\":" + std::to_string(*course) + ",\"table\":" + jsonString(table) +
                         ",\"offset\":" + std::to_string(page->offset) + "," + entriesJson(board) + "}"};
}

Answer dailyWinsAnswer(Database& db, const QueryValues& query, std::int64_t nowMs) {
  const auto course = courseOf(query);
  const auto page = pageOf(query);
  if (!course) return problem(400, "course is 6 or 12");
  // The answer has no offset field and dailyWins takes just a limit, so another offset is refused
  // rather than silently ignored.
  if (!page || page->offset != 0) return problem(400, "limit from 1 to 200");
  std::string entries;
  for (const DailyWinner& w : Storage(db).dailyWins(*course, nowMs, page->limit)) {
    if (!entries.empty()) entries += ',';
    entries += "{\"rank\":" + std::to_string(w.rank) + ",\"initials\":" + jsonString(w.initials) +
               ",\"wins\":" + std::to_string(w.wins) + ",\"lastDay\":" + jsonString(w.lastDay) + "}";
  }
  return Answer{200, "{\"course\":" + std::to_string(*course) + ",\"entries\":[" + entries + "]}"};
}

// The course is taken from the caller unchecked; a `course` in the query has no effect here.
Answer assistedBoardAnswer(Database& db, int course, const QueryValues& query) {
  const auto page = pageOf(query);
  if (!page) return problem(400, "offset from 0, limit from 1 to 200");
  const BoardPage board =
      Storage(db).board(BoardChoice{course, BoardChoice::Table::Assisted, {}}, page->offset, page->limit);
  return Answer{200, "{\"course\":" + std::to_string(course) + ",\"table\":\"assisted\",\"offset\":" +
                         std::to_string(page->offset) + "," + entriesJson(board) + "}"};
}

std::optional<std::string> recordingWithheld(Database& db, std::int64_t id, std::int64_t nowMs) {
  const auto rows = db.run("SELECT daily_day FROM runs WHERE id = ?", {id});
  // None also comes back for an id with no run and for a run on no daily course (a null day), so
  // it does not tell the caller that the run exists.
  if (rows.empty() || !rows[0][0] || dayIsFinal(*rows[0][0], nowMs)) return std::nullopt;
  return "run " + std::to_string(id) + " is on the daily course of " + *rows[0][0] +
         ", whose recordings are shown once its board is final";
}

std::optional<DailyTicketAsked> dailyTicketAsked(Database& db, const QueryValues& query, std::int64_t nowMs) {
  // An empty `daily=` still counts as asking: it goes on to dailyTicket, which answers that it is
  // not a date.
  const auto daily = query.find("daily");
  if (daily == query.end()) return std::nullopt;
  const DailyTicket ticket = dailyTicket(db, daily->second, nowMs);
  return DailyTicketAsked{daily->second, ticket.clockHundredths, ticket.problem};
}

std::optional<bool> declaredAssisted(const QueryValues& query) {
  const std::string assisted = valueOf(query, "assisted", "0");
  if (assisted == "0") return false;
  if (assisted == "1") return true;
  return std::nullopt;
}

std::string runStatusExtras(const RunStatus& s) {
  // Starts with a comma, so it must follow at least one field of an object that is still open.
  return ",\"assisted\":" + std::string(s.assisted ? "true" : "false") +
         ",\"daily\":" + (s.dailyDay ? jsonString(*s.dailyDay) : std::string("null")) +
         ",\"input\":" + inputSummaryJson(s.input);
}

}  // namespace quib::league
