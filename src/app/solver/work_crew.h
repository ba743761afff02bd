#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quib {

// A fixed number of threads that share out the items of one task at a time:
// run(count, work) calls work(member, item) for every item from 0 to count - 1,
// each member (0 to size - 1) taking the next free item, and returns when all
// are done. The caller's own thread is member 0.
class WorkCrew {
 public:
  explicit WorkCrew(int size);
  ~WorkCrew();
  WorkCrew(const WorkCrew&) = delete;
  WorkCrew& operator=(const WorkCrew&) = delete;

  int size() const { return static_cast<int>(helpers_.size()) + 1; }
  void run(std::size_t count, const std::function<void(int, std::size_t)>& work);

 private:
  void helperLoop(int member);
  void takeItems(int member);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable started_, finished_;
  const std::function<void(int, std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::size_t nextItem_ = 0;
  std::size_t doneItems_ = 0;
  long task_ = 0;
  bool closing_ = false;
};

}  // namespace quib
