/*
 * Runs the league's SQL on one SQLite connection, giving rows in the same shape as the PostgreSQL
 * class: text, or an empty optional for NULL. A query with values is prepared, bound and stepped
 * to its end in run; plain statements go through script. Failures from both end in fail, which
 * separates a busy database from other errors.
 */
#include <sqlite3.h>

#include "league/database.h"

namespace quib::league {

namespace {

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(const std::string& path) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use one
    // object at the same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle, which carries the message and has to be
      // closed; the text is copied first because it belongs to the handle.
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DatabaseError("cannot open the database " + path + ": " + message);
    }
    // A writer waits up to five seconds for another; WAL lets readers go on
    // meanwhile; a commit reaches the disk before the answer is sent.
    sqlite3_busy_timeout(db_, 5000);
    script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
  }
  ~SqliteDatabase() override { sqlite3_close_v2(db_); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  Kind kind() const override { return Kind::Sqlite; }

  std::vector<Row> run(std::string_view sql, const std::vector<Value>& values) override {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(statement, &sqlite3_finalize);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // SQLite counts parameters from 1, so values[0] binds to parameter 1.
      const int at = static_cast<int>(i + 1);
      if (const auto* n = std::get_if<std::int64_t>(&values[i])) {
        sqlite3_bind_int64(statement, at, *n);
      } else if (const auto* s = std::get_if<std::string>(&values[i])) {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        sqlite3_bind_text(statement, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(statement, at);
      }
    }
    std::vector<Row> rows;
    while (true) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) check(step);
      Row row;
      const int columns = sqlite3_column_count(statement);
      for (int c = 0; c < columns; ++c) {
        // The type is asked first, because it is no longer defined once the value has been
        // converted.
        if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
          row.emplace_back();
        } else {
          // This turns an integer 42 into the text "42"; the byte count must be read after it, so
          // that it measures the converted text.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // IMMEDIATE takes the write lock at the start, so what a transaction reads cannot be changed by
  // another writer before it writes.
  void beginWrite() override { script("BEGIN IMMEDIATE"); }
  void commit() override { script("COMMIT"); }
  void rollback() override {
    // SQLite ends the transaction by itself on some errors, a full disk for one; a ROLLBACK after
    // that would fail in turn.
    if (!sqlite3_get_autocommit(db_)) script("ROLLBACK");
  }

  void script(std::string_view sql) override {
    char* message = nullptr;
    const int status = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    if (status != SQLITE_OK) fail(status, text);
  }

 private:
  void check(int status) {
    if (status != SQLITE_OK && status != SQLITE_ROW && status != SQLITE_DONE) fail(status, sqlite3_errmsg(db_));
  }
  [[noreturn]] static void fail(int status, const std::string& message) {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const int primary = status & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw DatabaseBusy("the database is busy: " + message);
    throw DatabaseError("database: " + message);
  }

  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }

}  // namespace quib::league
