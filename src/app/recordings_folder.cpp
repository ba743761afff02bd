#include "app/recordings_folder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/verification.h"
#include "host/errors.h"

namespace quib {

namespace {

constexpr std::string_view kExtension = ".txt";
constexpr std::string_view kBestEnding = "-best.txt";
constexpr std::string_view kUnfinishedFile = "unfinished";

// 2026-12-24-093015, optionally -2 and -best, then .txt.
bool isRecordingName(const std::string& name) {
  if (name.size() < 21 || !name.ends_with(kExtension)) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    const bool dash = i == 4 || i == 7 || i == 10;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

}  // namespace

RecordingsFolder::RecordingsFolder(const std::filesystem::path& dataFolder) : folder_(dataFolder / "recordings") {}

std::filesystem::path RecordingsFolder::newRecording(std::time_t started) const {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error)
    throw FatalError("quibroll: cannot make the recordings folder " + folder_.string() + ": " + error.message());
  std::tm local{};
  localtime_r(&started, &local);
  char stem[32];
  std::strftime(stem, sizeof stem, "%Y-%m-%d-%H%M%S", &local);
  for (int n = 1;; ++n) {
    const std::string name = std::string(stem) + (n == 1 ? "" : "-" + std::to_string(n));
    std::filesystem::path plain = folder_ / (name + std::string(kExtension));
    if (!std::filesystem::exists(plain) && !std::filesystem::exists(bestName(plain))) return plain;
  }
}

std::filesystem::path RecordingsFolder::bestName(const std::filesystem::path& recording) {
  std::string name = recording.filename().string();
  if (name.ends_with(kBestEnding)) return recording;
  if (name.ends_with(kExtension)) name.erase(name.size() - kExtension.size());
  return recording.parent_path() / (name + std::string(kBestEnding));
}

void RecordingsFolder::prune(const std::filesystem::path& keep) const {
  std::error_code error;
  std::vector<std::filesystem::path> plain;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (isRecordingName(name) && !name.ends_with(kBestEnding) && entry.is_regular_file(error)) {
      plain.push_back(entry.path());
    }
  }
  if (plain.size() <= kKept) return;
  // The names sort as the sessions began.
  std::sort(plain.begin(), plain.end());
  const std::optional<std::filesystem::path> open = unfinished();
  for (std::size_t i = 0; i + kKept < plain.size(); ++i) {
    if (plain[i] == keep || (open && plain[i] == *open)) continue;
    std::filesystem::remove(plain[i], error);
  }
}

void RecordingsFolder::markUnfinished(const std::optional<std::filesystem::path>& recording) const {
  const std::filesystem::path marker = folder_ / kUnfinishedFile;
  std::error_code error;
  if (!recording) {
    std::filesystem::remove(marker, error);
    return;
  }
  const std::filesystem::path temporary = folder_ / (std::string(kUnfinishedFile) + ".new");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << recording->filename().string() << "\n";
    if (!out.flush()) return;
  }
  std::filesystem::rename(temporary, marker, error);
}

Resumption resumptionOf(Script recording, std::vector<std::string>& refused) {
  Resumption resumption{withoutWrites(std::move(recording), refused), 0};
  std::vector<ScriptCommand>& commands = resumption.script.commands;
  if (!commands.empty()) resumption.at = commands.back().at;
  while (!commands.empty() && commands.back().kind == ScriptCommand::Kind::Quit) commands.pop_back();
  return resumption;
}

std::optional<std::filesystem::path> RecordingsFolder::unfinished() const {
  std::ifstream in(folder_ / kUnfinishedFile, std::ios::binary);
  std::string name;
  if (!in || !std::getline(in, name)) return std::nullopt;
  // Only a recording of this folder, by its plain name, is taken.
  if (!isRecordingName(name)) return std::nullopt;
  const std::filesystem::path recording = folder_ / name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(recording, error)) return std::nullopt;
  return recording;
}

}  // namespace quib
