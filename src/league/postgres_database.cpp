/*
 * Runs the league's SQL over one libpq connection, opened in the constructor and closed in the
 * destructor, and chooses between PostgreSQL and SQLite for a given address. A query with values
 * goes through run, which rewrites its placeholders and sends the values as text; plain
 * statements, the transaction commands among them, go through script. Both pass their result to
 * check, which turns a failure into DatabaseBusy or DatabaseError, and both hold it in a
 * unique_ptr, so it is freed even when check throws.
 */
#include <cstring>

#include <libpq-fe.h>

#include "league/database.h"

namespace quib::league {

namespace {

// '?' becomes $1, $2, ...; the league's queries hold no '?' inside a literal.
std::string numbered(std::string_view sql) {
  // "a = ? AND b = ?" comes out as "a = $1 AND b = $2", so the values must stand in the order of
  // the question marks.
  std::string out;
  int n = 0;
  for (const char c : sql) {
    if (c == '?') {
      out += '$' + std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

class PostgresDatabase final : public Database {
 public:
  explicit PostgresDatabase(const std::string& address) : conn_(PQconnectdb(address.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      // The text belongs to the connection, so it is copied before PQfinish frees it.
      const std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      throw DatabaseError("cannot reach the database: " + message);
    }
    script("SET client_min_messages TO WARNING");
  }
  ~PostgresDatabase() override { PQfinish(conn_); }
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  Kind kind() const override { return Kind::Postgres; }

  std::vector<Row> run(std::string_view sql, const std::vector<Value>& values) override {
    // Sized once and never grown: the pointers handed to libpq lead into these strings, and a
    // reallocation would leave them dangling.
    std::vector<std::string> texts(values.size());
    // An entry that stays null is sent as SQL NULL.
    std::vector<const char*> pointers(values.size(), nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (const auto* n = std::get_if<std::int64_t>(&values[i])) {
        texts[i] = std::to_string(*n);
        pointers[i] = texts[i].c_str();
      } else if (const auto* s = std::get_if<std::string>(&values[i])) {
        texts[i] = *s;
        pointers[i] = texts[i].c_str();
      }
    }
    const std::string query = numbered(sql);
    // Without parameter types the server infers them from the query, so the text "42" serves for a
    // BIGINT column; the last 0 asks for the results as text too.
    PGresult* result = PQexecParams(conn_, query.c_str(), static_cast<int>(values.size()), nullptr, pointers.data(),
                                    nullptr, nullptr, 0);
    const std::unique_ptr<PGresult, void (*)(PGresult*)> owned(result, &PQclear);
    check(result);
    std::vector<Row> rows;
    const int count = PQntuples(result);
    const int columns = PQnfields(result);
    for (int r = 0; r < count; ++r) {
      Row row;
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result, r, c)) {
          // An empty optional keeps NULL apart from an empty string.
          row.emplace_back();
        } else {
          row.emplace_back(std::string(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void beginWrite() override { script("BEGIN"); }
  void commit() override { script("COMMIT"); }
  void rollback() override { script("ROLLBACK"); }

  void script(std::string_view sql) override {
    // PQexec takes several statements separated by semicolons, as the schema needs, where
    // PQexecParams takes just one.
    PGresult* result = PQexec(conn_, std::string(sql).c_str());
    const std::unique_ptr<PGresult, void (*)(PGresult*)> owned(result, &PQclear);
    check(result);
  }

 private:
  void check(PGresult* result) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    // The state is null when libpq itself noticed the failure, such as a lost connection; that
    // ends as a DatabaseError.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // 40001 serialization failure, 40P01 deadlock, 55P03 lock not available,
    // 57014 statement timeout, and 23505 a unique key taken by a transaction
    // that committed meanwhile (the same run sent twice at once): all worth
    // another try, which then finds what the other one wrote.
    if (state && (!std::strcmp(state, "40001") || !std::strcmp(state, "40P01") || !std::strcmp(state, "55P03") ||
                  !std::strcmp(state, "57014") || !std::strcmp(state, "23505"))) {
      throw DatabaseBusy("the database is busy: " + message);
    }
    throw DatabaseError("database: " + message);
  }

  PGconn* conn_;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& address) {
  return std::make_unique<PostgresDatabase>(address);
}

// A libpq string of the form "host=... dbname=..." does not count: openDatabase would take it for
// an SQLite path.
bool isPostgresAddress(std::string_view where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::unique_ptr<Database> openDatabase(const std::string& where) {
  return isPostgresAddress(where) ? openPostgres(where) : openSqlite(where);
}

}  // namespace quib::league
