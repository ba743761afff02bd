#include "league/wine_prefix.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "league/verifier_process.h"

namespace quib::league {

namespace {

// Runs a Wine program to its end with the prefix's environment; its exit
// status, or -1 when it could not start.
int runWine(std::vector<std::string> words, const std::filesystem::path& folder) {
  const std::string prefix = "WINEPREFIX=" + folder.string();
  const std::string home = "HOME=" + folder.string();
  const std::string tmp = "TMPDIR=" + (folder / "tmp").string();
  // No Mono or Gecko to be offered: the game needs neither.
  std::vector<const char*> environment{prefix.c_str(),   home.c_str(),
                                       tmp.c_str(),      "PATH=/usr/bin:/bin",
                                       "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=",
                                       nullptr};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started =
      posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), const_cast<char* const*>(environment.data()));
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string prepareWinePrefix(const std::filesystem::path& given) {
  const std::filesystem::path folder = std::filesystem::absolute(given);
  std::error_code error;
  std::filesystem::create_directories(folder / "tmp", error);
  if (error) return "cannot make the Wine prefix " + folder.string() + ": " + error.message();
  if (!std::filesystem::exists(folder / "system.reg") && runWine({kWine, "wineboot", "--init"}, folder) < 0)
    return "cannot run Wine (" + std::string(kWine) + ") to make the prefix " + folder.string();
  // A Windows program's temporary folder is its verification's own, as a
  // Linux one's is: the prefix stays read-only.
  for (const char* name : {"TEMP", "TMP"}) {
    if (runWine({kWine, "reg", "add", "HKCU\\Environment", "/v", name, "/t", "REG_EXPAND_SZ", "/d",
                 "%" + std::string(kWineTemporaryFolder) + "%", "/f"},
                folder) != 0)
      return "Wine cannot set the temporary folder in the prefix " + folder.string();
  }
  // The prefix is written when its server ends.
  runWine({"/usr/bin/wineserver", "-w"}, folder);
  if (!std::filesystem::exists(folder / "system.reg")) return "Wine made no prefix in " + folder.string();
  return "";
}

}  // namespace quib::league
