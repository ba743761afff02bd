#pragma once

#include <filesystem>
#include <string>

namespace quib::league {

// A copy of a league's SQLite database, taken while the league runs: one
// consistent state of it (SQLite's online backup, which in WAL mode holds
// writers back for no moment), checked, written beside `to` and renamed to
// it only when whole. The reason when it could not be made, "" when made.
std::string backUpSqlite(const std::string& database, const std::filesystem::path& to);

// Puts a backup in place of the database (made when missing), after
// checking that the backup is a whole league database: to be done with the
// league stopped. The reason when it was not done, "" when done.
std::string restoreSqlite(const std::filesystem::path& backup, const std::string& database);

}  // namespace quib::league
