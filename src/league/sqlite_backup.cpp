#include "league/sqlite_backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include <sqlite3.h>

namespace quib::league {

namespace {

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Connection open(const std::string& path, int flags, std::string& problem) {
  sqlite3* db = nullptr;
  const int status = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection owned(db, &sqlite3_close_v2);
  if (status != SQLITE_OK) {
    problem = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    owned.reset();
  } else {
    sqlite3_busy_timeout(db, 5000);
  }
  return owned;
}

// One value of a query of no parameters, or "" for none.
std::string firstValue(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return "";
  std::string value;
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
    value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  return value;
}

// Whether the database holds a league, whole: "" or what is wrong.
std::string checkLeague(sqlite3* db, const std::string& name) {
  const std::string check = firstValue(db, "PRAGMA quick_check");
  if (check != "ok") return name + " is damaged: " + (check.empty() ? sqlite3_errmsg(db) : check);
  if (firstValue(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'runs'").empty()) {
    return name + " holds no league (no table of runs)";
  }
  return "";
}

// Copies every page of `from` into `to` as one state. A copy made in one
// step reads one snapshot; a writer of the source (in WAL mode) goes on
// meanwhile, and a lock held on the destination is waited for.
std::string copyPages(sqlite3* from, sqlite3* to, const std::string& name) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) return "cannot copy into " + name + ": " + sqlite3_errmsg(to);
  int status = SQLITE_OK;
  for (int attempt = 0; attempt < 600; ++attempt) {
    status = sqlite3_backup_step(backup, -1);
    if (status != SQLITE_BUSY && status != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  sqlite3_backup_finish(backup);
  if (status != SQLITE_DONE) return "cannot copy into " + name + ": " + sqlite3_errstr(status);
  return "";
}

bool flushed(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

std::string backUpSqlite(const std::string& database, const std::filesystem::path& to) {
  std::string problem;
  const Connection source = open(database, SQLITE_OPEN_READONLY, problem);
  if (!source) return problem;
  if (std::string wrong = checkLeague(source.get(), database); !wrong.empty()) return wrong;
  std::filesystem::path partial = to;
  partial += ".partial";
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
  {
    const Connection copy = open(partial.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, problem);
    if (!copy) return problem;
    problem = copyPages(source.get(), copy.get(), partial.string());
    // The copy is one file of its own, whatever journal the league keeps.
    if (problem.empty() && firstValue(copy.get(), "PRAGMA journal_mode=DELETE") != "delete") {
      problem = "cannot make " + partial.string() + " a file of its own";
    }
    if (problem.empty()) problem = checkLeague(copy.get(), "the copy");
  }
  if (problem.empty() && !flushed(partial)) problem = "cannot write " + partial.string() + " to the disk";
  if (problem.empty()) {
    std::filesystem::rename(partial, to, ignored);
    if (ignored) problem = "cannot rename the copy to " + to.string() + ": " + ignored.message();
  }
  if (!problem.empty()) std::filesystem::remove(partial, ignored);
  return problem;
}

std::string restoreSqlite(const std::filesystem::path& backup, const std::string& database) {
  std::string problem;
  const Connection source = open(backup.string(), SQLITE_OPEN_READONLY, problem);
  if (!source) return problem;
  if (std::string wrong = checkLeague(source.get(), backup.string()); !wrong.empty()) return wrong;
  const Connection target = open(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, problem);
  if (!target) return problem;
  // The league's own journal, so that the league finds the file as it keeps it.
  if (firstValue(target.get(), "PRAGMA journal_mode=WAL") != "wal") return "cannot open " + database + " in WAL mode";
  if (problem = copyPages(source.get(), target.get(), database); !problem.empty()) return problem;
  return checkLeague(target.get(), database);
}

}  // namespace quib::league
