#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "league/database.h"
#include "league/storage.h"

namespace quib::league {

// The answers of the league's newer boards, apart from any HTTP library:
// the query's values in, the status and the JSON body out.
struct Answer {
  int status = 200;
  std::string json;
};
using QueryValues = std::map<std::string, std::string, std::less<>>;

// GET /api/daily?course=6&day=YYYY-MM-DD&table=standard|speed&offset=0&limit=50
// A day's board of the daily course (today's without `day`), with the day's
// clock once the day has begun and whether the board is final.
// A board's entries as a JSON array, as every board gives them.
std::string boardEntriesJson(const BoardPage& page);

// A query's whole number from 0 to `high`, written in at most 12 digits.
std::optional<std::int64_t> smallNumber(const std::string& text, std::int64_t high);

Answer dailyBoardAnswer(Database& db, const QueryValues& query, std::int64_t nowMs);

// GET /api/daily/wins?course=6&limit=50: days of the daily course won, of
// the days whose boards are final.
Answer dailyWinsAnswer(Database& db, const QueryValues& query, std::int64_t nowMs);

// GET /api/boards/6?table=assisted: the declared tool-assisted runs of a course.
Answer assistedBoardAnswer(Database& db, int course, const QueryValues& query);

// Why the recording of run `id` is not given yet, or none: a daily run's is
// kept back until its day's board is final, so that nobody plays the day
// by another's keys.
std::optional<std::string> recordingWithheld(Database& db, std::int64_t id, std::int64_t nowMs);

// A ticket's daily course: none when the query asks for none (no `daily`),
// else today's UTC date and clock or why there is no ticket for that day.
struct DailyTicketAsked {
  std::string day;
  std::int64_t clockHundredths = 0;
  std::string problem;
};
std::optional<DailyTicketAsked> dailyTicketAsked(Database& db, const QueryValues& query, std::int64_t nowMs);

// A submission's `assisted`: absent or 0 for a run played by hand, 1 for one
// the player declares tool-assisted; none for anything else.
std::optional<bool> declaredAssisted(const QueryValues& query);

// The fields a run's status carries beside the first league's: its table,
// its daily course and the summary of its keys (",\"assisted\":...").
std::string runStatusExtras(const RunStatus& status);

}  // namespace quib::league
