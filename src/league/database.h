#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quib::league {

// One connection to the league's database, SQLite or PostgreSQL. The
// queries are the same on both: written with '?' placeholders, which the
// PostgreSQL connection numbers itself.
using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
using Row = std::vector<std::optional<std::string>>;

// The database was too busy to answer in time (a lock held too long, a
// serialization conflict): the caller may try again later.
struct DatabaseBusy : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  enum class Kind { Sqlite, Postgres };
  virtual ~Database() = default;
  virtual Kind kind() const = 0;
  // Runs one statement and returns its rows, every value as text (null as none).
  virtual std::vector<Row> run(std::string_view sql, const std::vector<Value>& values = {}) = 0;
  // A transaction that will write: on SQLite it takes the write lock at
  // once (BEGIN IMMEDIATE), so that two writers never deadlock on upgrade.
  virtual void beginWrite() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Runs several statements with no values (the schema).
  virtual void script(std::string_view sql) = 0;
};

// "postgresql://..." (or "postgres://...") opens PostgreSQL; anything else
// is the path of an SQLite file, made when missing.
std::unique_ptr<Database> openDatabase(const std::string& where);
bool isPostgresAddress(std::string_view where);

std::unique_ptr<Database> openSqlite(const std::string& path);
std::unique_ptr<Database> openPostgres(const std::string& address);

// Runs `work` inside a write transaction, committing when it returns and
// rolling back when it throws.
template <typename Work>
auto inWriteTransaction(Database& db, Work&& work) {
  db.beginWrite();
  try {
    if constexpr (std::is_void_v<decltype(work())>) {
      work();
      db.commit();
    } else {
      auto result = work();
      db.commit();
      return result;
    }
  } catch (...) {
    try {
      db.rollback();
    } catch (...) {
      // The connection is gone; the first failure is the one to report.
    }
    throw;
  }
}

}  // namespace quib::league
