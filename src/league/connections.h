#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "league/database.h"

namespace quib::league {

// Database connections shared by the threads of one process: each thread
// borrows one for a request or a job and gives it back.
class Connections {
 public:
  explicit Connections(std::string where) : where_(std::move(where)) {}

  class Borrowed {
   public:
    Borrowed(Connections& owner, std::unique_ptr<Database> db) : owner_(owner), db_(std::move(db)) {}
    ~Borrowed() {
      if (db_ && !broken_) owner_.giveBack(std::move(db_));
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Database& operator*() { return *db_; }
    Database* operator->() { return db_.get(); }
    // A connection that failed is closed rather than lent again.
    void markBroken() { broken_ = true; }

   private:
    Connections& owner_;
    std::unique_ptr<Database> db_;
    bool broken_ = false;
  };

  Borrowed borrow() {
    {
      const std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto db = std::move(idle_.back());
        idle_.pop_back();
        return Borrowed(*this, std::move(db));
      }
    }
    return Borrowed(*this, openDatabase(where_));
  }

  const std::string& where() const { return where_; }

 private:
  void giveBack(std::unique_ptr<Database> db) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
  }

  std::string where_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace quib::league
