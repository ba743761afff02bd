#include "app/solver/work_crew.h"

#include <system_error>

namespace quib {

WorkCrew::WorkCrew(int size) {
  // Where no more threads can be had (a build without threads, such as the
  // browser's, or a process at its limit) the crew works with the members it
  // has: the search is the same, only slower.
  try {
    for (int member = 1; member < size; ++member) helpers_.emplace_back([this, member] { helperLoop(member); });
  } catch (const std::system_error&) {
  }
}

WorkCrew::~WorkCrew() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  started_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkCrew::run(std::size_t count, const std::function<void(int, std::size_t)>& work) {
  if (count == 0) return;
  {
    const std::lock_guard lock(mutex_);
    work_ = &work;
    count_ = count;
    nextItem_ = 0;
    doneItems_ = 0;
    ++task_;
  }
  started_.notify_all();
  takeItems(0);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return doneItems_ == count_; });
  work_ = nullptr;
}

void WorkCrew::helperLoop(int member) {
  long seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      started_.wait(lock, [&] { return closing_ || task_ != seen; });
      if (closing_) return;
      seen = task_;
    }
    takeItems(member);
  }
}

void WorkCrew::takeItems(int member) {
  for (;;) {
    std::size_t item = 0;
    const std::function<void(int, std::size_t)>* work = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (work_ == nullptr || nextItem_ >= count_) return;
      item = nextItem_++;
      work = work_;
    }
    (*work)(member, item);
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      last = ++doneItems_ == count_;
    }
    if (last) finished_.notify_all();
  }
}

}  // namespace quib
