// SIGINT, SIGTERM and SIGHUP at any moment of a run end the program
// cleanly: status 128 + the signal, nothing on the error stream, every data
// file whole and of the game's form, no temporary file left.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "child_process.h"
#include "support/game_files.h"
#include "support/test_machine.h"
#include "support/watch/watched_game.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

// Course after course of holes that run out of time, with their initials
// and another game each time: a run that keeps the game busy for far longer
// than any test waits, even in a fast build.
std::string longScript() {
  std::string script = "wait 10s\nkey g\nwait 1s\nkey 1\nwait 3s\nkey Space\n";
  for (int course = 0; course < 2000; ++course) {
    for (int hole = 0; hole < 6; ++hole) script += "wait 481s\nkey Space\nwait 2s\nkey Space\n";
    script += "wait 5s\nkey A\nkey B\nkey C\nwait 2s\nkey Y\nwait 2s\nkey 1\nwait 2s\nkey Space\n";
  }
  return script + "quit\n";
}

struct Ended {
  int status = -1;
  std::string errors;
};

class Shutdown : public ::testing::Test {
 protected:
  Shutdown() : directory(testing::TestMachine::freshDirectory()) {
    testing::writeBytes(directory / "run.txt", longScript());
  }
  ~Shutdown() override { fs::remove_all(directory); }

  // Runs the program headless in the directory and sends it `signal`
  // `delay` after the game has got under way.
  Ended runAndSignal(int signal, std::chrono::milliseconds delay) {
    // The game writes its speed file afresh when it is missing: that tells
    // the test the run is under way (its stop signals are heard long before).
    fs::remove(directory / "QUIBSPED.DAT");
    testing::reliability::Spawned run({QUIBROLL_BINARY, "--headless", "--script", "run.txt"}, directory, fs::path(),
                                      directory / "errors.txt");
    Ended ended;
    EXPECT_TRUE(run.waitFor([&] { return fs::exists(directory / "QUIBSPED.DAT"); }))
        << "the run ended before it wrote its speed file: " << testing::readBytes(directory / "errors.txt");
    std::this_thread::sleep_for(delay);
    run.signal(signal);
    const auto status = run.wait();
    EXPECT_TRUE(status) << "the run went on after signal " << signal;
    if (status && WIFEXITED(*status)) ended.status = WEXITSTATUS(*status);
    ended.errors = testing::readBytes(directory / "errors.txt");
    fs::remove(directory / "errors.txt");
    return ended;
  }

  // The game's files are whole and no temporary file is left.
  void expectFilesWhole() {
    for (const auto& entry : fs::directory_iterator(directory)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " was left behind";
    }
    fs::remove(directory / "run.txt");
    EXPECT_EQ(watch::dataFilesProblem(directory), "");
    testing::writeBytes(directory / "run.txt", longScript());
  }

  fs::path directory;
};

TEST_F(Shutdown, EachStopSignalEndsTheRunWithItsStatusAndTheFilesWhole) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const Ended ended = runAndSignal(signal, std::chrono::milliseconds(300));
    EXPECT_EQ(ended.status, 128 + signal) << "signal " << signal;
    EXPECT_EQ(ended.errors, "");
    EXPECT_TRUE(fs::exists(directory / "QUIBSPED.DAT")) << "the run had started";
    expectFilesWhole();
  }
}

TEST_F(Shutdown, AStopAtAnyMomentLeavesTheFilesWhole) {
  std::mt19937 random(20240611);
  for (int run = 0; run < 12; ++run) {
    const int signal = run % 2 == 0 ? SIGINT : SIGTERM;
    const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 900)(random));
    const Ended ended = runAndSignal(signal, delay);
    EXPECT_EQ(ended.status, 128 + signal) << "after " << delay.count() << " ms";
    EXPECT_EQ(ended.errors, "");
    expectFilesWhole();
  }
}

}  // namespace
}  // namespace quib
