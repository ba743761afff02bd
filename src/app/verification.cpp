/*
 * Replays a recorded game headless in a scratch folder and turns what happened into a verdict,
 * with a digest of the machine and its files at the end. verifyRecording refuses a text that is
 * too large or does not parse, leaves a practice unplayed, and otherwise lays down the recording's
 * files, runs the game under a CourseWatch and fills one Verification. The JSON, the text and the
 * exit status are then worked out from that struct alone. leagueRecordingProblem stands apart: it
 * judges the text without a replay.
 */
#include "app/verification.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "app/data_file_images.h"
#include "app/headless_replay.h"
#include "app/scratch_file_calls.h"
#include "app/scratch_folder.h"
#include "app/sha256.h"
#include "app/version.h"
#include "host/errors.h"
#include "host/file_calls.h"
#include "host/pc.h"
#include "host/pc_settings.h"
#include "host/platform.h"
#include "state/settings_files.h"

namespace quib {

namespace {

// The game headless on emulated time, fed by the recording's keys alone;
// the settings are looked at each time the game calls, before the keys due
// then reach it.
class VerifyingPlatform final : public Platform {
 public:
  VerifyingPlatform(Script script, Nanos longest) : replay_(std::move(script), longest) {}

  // Called once the Pc and the CourseWatch exist: the watch is built on the Pc and the Pc on this
  // platform, so the watch can't be given to the constructor.
  void watch(const CourseWatch& course) { course_ = &course; }

  void sync(Pc& pc) override {
    lookAtSettings(pc);
    replay_.sync(pc);
  }
  void waitForKey(Pc& pc) override {
    lookAtSettings(pc);
    replay_.waitForKey(pc);
  }
  void tone(const Tone&) override {}

  // Does nothing until watch() has been called. It is public because verifyRecording takes one
  // more look after the game has stopped calling.
  void lookAtSettings(const Pc& pc) {
    if (course_ != nullptr) settings_.look(course_->gameState(), course_->state(), pc.now());
  }

  const std::optional<std::string>& stopReason() const { return replay_.stopReason(); }
  bool reachedLimit() const { return replay_.reachedLimit(); }
  const SettingsWatch& settings() const { return settings_; }

 private:
  HeadlessReplay replay_;
  // Not owned: the watch must stay alive for as long as the game can call the platform.
  const CourseWatch* course_ = nullptr;
  SettingsWatch settings_;
};

// Whether the files the run starts from hold `name` (the last line naming it counts).
bool holdsFile(const std::vector<DataFileImage>& files, std::string_view name) {
  // A later line overrides an earlier one, and an image without bytes counts as absent: a name
  // given first with bytes and then without them ends as false.
  bool there = false;
  for (const DataFileImage& image : files) {
    if (image.name == name) there = image.bytes.has_value();
  }
  return there;
}

std::string finalDigest(const Pc& pc, const std::filesystem::path& folder) {
  Sha256 hash;
  hashScreensAndClock(hash, pc);
  // The game's own files, not the lock that games sharing a folder take
  // around the best scores: it holds nothing, and its being there says
  // nothing about the run.
  std::vector<std::filesystem::path> files;
  // The order in which a directory is listed is unspecified, so the paths are gathered first and
  // sorted; otherwise the same files could give different digests.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != kBestScoresLock) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    std::string bytes;
    // A file that can't be opened is still hashed, by its name and a size of 0.
    if (std::FILE* in = std::fopen(systemName(file).c_str(), "rb")) {
      char buffer[4096];
      std::size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
      std::fclose(in);
    }
    // Name and size go in ahead of the bytes, so that the end of one file can't be taken for the
    // start of the next.
    hash.update(file.filename().string() + "\n" + std::to_string(bytes.size()) + "\n");
    hash.update(bytes);
  }
  return hexDigest(hash.finish());
}

}  // namespace

// The order and the width of everything added here are part of the digest: changing either changes
// the digest of every recording, even when the replay itself is the same.
void hashScreensAndClock(Sha256& hash, const Pc& pc) {
  hash.update(pc.mode() == ScreenMode::Play ? "play\n" : "text\n");
  const char colours[2] = {static_cast<char>(pc.playBackground()), static_cast<char>(pc.palette())};
  hash.update(std::string_view(colours, 2));
  for (int i = 0; i < TextScreen::kCells; ++i) {
    const TextScreen::Cell cell = pc.textMemory().at(i);
    const char bytes[2] = {static_cast<char>(cell.character), static_cast<char>(cell.attribute)};
    hash.update(std::string_view(bytes, 2));
  }
  const PlayScreen::Memory& play = pc.playMemory().memory();
  hash.update(std::string_view(reinterpret_cast<const char*>(play.data()), play.size()));
  hash.update(clockLine(pc.timeOfDay()));
}

// Works on its own copy of the script and keeps the remaining commands in their order. The refusal
// text is put together from the command's line and file before anything is moved.
Script withoutWrites(Script script, std::vector<std::string>& refused) {
  std::vector<ScriptCommand> kept;
  for (ScriptCommand& command : script.commands) {
    const bool shot = command.kind == ScriptCommand::Kind::Shot;
    if (shot || command.kind == ScriptCommand::Kind::Dump) {
      refused.push_back("line " + std::to_string(command.line) + ": " + (shot ? "shot " : "dump ") + command.file);
      continue;
    }
    kept.push_back(std::move(command));
  }
  script.commands = std::move(kept);
  return script;
}

namespace {

std::string json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      // Bytes of another encoding are kept as the characters of their codes,
      // so that the line is always valid JSON.
      char escape[8];
      // The byte is unsigned, so an escape is six characters and its closing zero, which fit in
      // the eight. A negative char would print as more hex digits.
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Whole seconds and nine digits of nanoseconds, made with integers so that nothing is rounded. The
// padding with zeros matters: 1,005,000,000 ns is 1.005000000, not 1.5. The JSON uses the result
// as a bare number.
std::string seconds(Nanos t) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(t / kSecond),
                static_cast<long long>(t % kSecond));
  return text;
}

// "clock 12:00:00.00\n" without its command and line end.
std::string clockText(Nanos timeOfDay) {
  const std::string line = clockLine(timeOfDay);
  // Six characters go from the front ("clock " with its space) and one from the end: the 18
  // characters of the example leave the 11 of "12:00:00.00".
  return line.substr(6, line.size() - 7);
}

std::string flag(bool on) { return on ? "true" : "false"; }

// "speedCount":2280,"snowSuppression":false,"sound":true
std::string settingsFields(const GameSettings& settings) {
  return "\"speedCount\":" + std::to_string(settings.speedCount) +
         ",\"snowSuppression\":" + flag(settings.snowSuppression) + ",\"sound\":" + flag(settings.sound);
}

std::string onOff(bool on) { return on ? "on" : "off"; }

// "speed count 2280 -> 2736, sound on -> off"
std::string changeText(const SettingsChange& change) {
  const GameSettings& a = change.before;
  const GameSettings& b = change.after;
  std::string out;
  const auto add = [&](const std::string& text) { out += (out.empty() ? "" : ", ") + text; };
  if (a.speedCount != b.speedCount) {
    add("speed count " + std::to_string(a.speedCount) + " -> " + std::to_string(b.speedCount));
  }
  if (a.snowSuppression != b.snowSuppression) {
    add("snow suppression " + onOff(a.snowSuppression) + " -> " + onOff(b.snowSuppression));
  }
  if (a.sound != b.sound) add("sound " + onOff(a.sound) + " -> " + onOff(b.sound));
  return out;
}

// ["speedCount","sound"]
std::string changedJson(const SettingsChange& change) {
  const GameSettings& a = change.before;
  const GameSettings& b = change.after;
  std::string out;
  const auto add = [&](const char* name) { out += (out.empty() ? "\"" : ",\"") + std::string(name) + "\""; };
  if (a.speedCount != b.speedCount) add("speedCount");
  if (a.snowSuppression != b.snowSuppression) add("snowSuppression");
  if (a.sound != b.sound) add("sound");
  return "[" + out + "]";
}

// Emulated seconds to the millisecond, as a person reads them.
std::string shortSeconds(Nanos t) {
  const std::string full = seconds(t);
  // Dropping six of the nine decimals cuts and does not round: 1.999999999 becomes 1.999.
  return full.substr(0, full.size() - 6);
}

const char* resultName(Verification::Result result) {
  switch (result) {
    case Verification::Result::Finished: return "finished";
    case Verification::Result::Incomplete: return "incomplete";
    case Verification::Result::Invalid: return "invalid";
    case Verification::Result::Practice: return "practice";
  }
  return "invalid";
}

}  // namespace

Verification invalidRecording(std::string reason, std::string_view bytesRead) {
  Verification v;
  v.result = Verification::Result::Invalid;
  v.reason = std::move(reason);
  // Noon, the same start that verifyRecording takes for a recording without a clock, so that the
  // JSON has a time to show here too.
  v.startClock = 12 * 3600 * kSecond;
  v.recordingDigest = sha256Hex(bytesRead);
  return v;
}

Verification verifyRecording(std::string_view text, const VerifyLimits& limits, CourseWatch::Events events) {
  // Checked before parsing, so an oversized text costs no more than its digest. A text of exactly
  // the largest size is still accepted.
  if (text.size() > limits.largestRecording) {
    return invalidRecording(
        "the file is larger than " + std::to_string(limits.largestRecording) + " bytes, too large for a recording",
        text);
  }
  ParsedScript parsed = parseScript(text);
  if (parsed.error) {
    return invalidRecording(
        "not a recording: line " + std::to_string(parsed.error->line) + ": " + parsed.error->message, text);
  }
  Verification v;
  v.recordingDigest = sha256Hex(text);
  v.recordedBy = parsed.script->version;
  v.startClock = parsed.script->clock.value_or(12 * 3600 * kSecond);
  // A practice returns here, before a scratch folder or a PC is made; its digest, version and
  // start clock are already filled in.
  if (const std::optional<PracticeHole>& practice = parsed.script->practice) {
    v.result = Verification::Result::Practice;
    v.reason = "a practice of " + practiceHoleWords(*practice) + ", not a course";
    return v;
  }
  // Copied now, because the script is moved into the platform below, while the files are needed to
  // fill the folder and again for defaultSpeed.
  const std::vector<DataFileImage> files = parsed.script->files;

  // Locals go in reverse order, so the folder, made first, outlasts the PC and the file calls that
  // work in it.
  const ScratchFolder folder("quibroll-verify");
  ScratchFileCalls scratchCalls;
  VerifyingPlatform platform(withoutWrites(std::move(*parsed.script), v.refused), limits.longestEmulated);
  Pc pc(platform, PcSettings{v.startClock, folder.path(), &scratchCalls});
  CourseWatch watch(pc, std::move(events));
  platform.watch(watch);
  std::optional<std::string> failure;
  try {
    layDownDataFiles(folder.path(), files);
    watch.run();
  } catch (const RunEnded& end) {
    // A stop signal ends the replay as it would any run.
    if (end.status != 0) throw;
    // Only an end with status 0 comes this far; a SIGINT, with 130, has been thrown on to the
    // caller. The reason may still be empty, and one is then chosen below.
    failure = platform.stopReason();
    // The hint is added to the stop reason, so reaching the limit must have set one.
    if (platform.reachedLimit())
      *failure += "; --max-emulated-seconds N raises it, up to " + std::to_string(kLongestVerification);
  } catch (const FatalError& error) {
    // An error while laying down the files or replaying becomes the reason for the verdict, and
    // the results up to that point are still collected below.
    failure = std::string("the game ended with an error: ") + error.what();
  } catch (const std::exception& error) {
    failure = std::string("the replay failed: ") + error.what();
  }

  // Without a proving course, v.course keeps its defaults, and its length of 0 is what the reports
  // read as no course chosen.
  if (const CourseRecord* course = watch.provingCourse()) v.course = *course;
  v.emulated = pc.now();
  v.frames = pc.framesRun();
  v.holeStarts = watch.holeStarts();
  // A setting changed after the platform's last call would otherwise be missed, so this look must
  // come before the start and the changes are read.
  platform.lookAtSettings(pc);
  v.startSettings = platform.settings().start();
  v.defaultSpeed = !holdsFile(files, kSpeedFile);
  v.settingsChanges = platform.settings().changes();
  // Must be taken after the run and before the return, which ends the folder's life.
  v.finalDigest = finalDigest(pc, folder.path());
  // The course decides, not the way the replay ended: if it finished before the replay was stopped
  // or failed, the result is Finished and the failure is dropped, leaving the reason empty.
  if (v.course.finished) {
    v.result = Verification::Result::Finished;
  } else {
    v.result = Verification::Result::Incomplete;
    // The most telling reason comes first: what stopped the replay, then that no course began,
    // then how far it got, such as "4 of 6 holes played".
    if (failure && !failure->empty()) {
      v.reason = *failure;
    } else if (watch.courses().empty()) {
      v.reason = "the recording ends before a course begins";
    } else {
      v.reason = "the recording ends before its course does (" + std::to_string(v.course.holes.size()) + " of " +
                 (v.course.length == 0 ? std::string("?") : std::to_string(v.course.length)) + " holes played)";
    }
  }
  return v;
}

// Texts pass through json(), which quotes and escapes them; numbers and flags go in bare. Commas
// are written ahead of each item but the first, so empty lists come out as [].
std::string verificationJson(const Verification& v) {
  const CourseRecord& c = v.course;
  std::string out = "{\"version\":" + json(kVersion) + ",\"result\":" + json(resultName(v.result)) +
                    ",\"reason\":" + json(v.reason) + ",\"clock\":" + json(clockText(v.startClock)) +
                    ",\"course\":" + std::to_string(c.length) + ",\"holes\":[";
  for (std::size_t i = 0; i < c.holes.size(); ++i) {
    const HoleResult& h = c.holes[i];
    if (i > 0) out += ",";
    out += "{\"hole\":" + std::to_string(h.hole) + ",\"maze\":" + std::to_string(h.maze) + ",\"time\":" + json(h.time) +
           ",\"forfeit\":" + (h.forfeit ? "true" : "false") + "}";
  }
  // The total is left empty until the course is finished, so that a partial sum is not read as a
  // result.
  out += "],\"total\":" + json(c.finished ? c.total : "") + ",\"forfeits\":" + std::to_string(c.forfeits()) +
         ",\"qualified\":" + (c.qualified ? "true" : "false") + ",\"initials\":" + json(c.initials) +
         ",\"emulatedSeconds\":" + seconds(v.emulated) + ",\"frames\":" + std::to_string(v.frames) +
         ",\"recordingDigest\":" + json(v.recordingDigest) + ",\"finalDigest\":" + json(v.finalDigest) +
         ",\"speedChanged\":" + (c.speedChanged ? "true" : "false") + ",\"refused\":[";
  for (std::size_t i = 0; i < v.refused.size(); ++i) out += (i > 0 ? "," : "") + json(v.refused[i]);
  // A missing header or unseen settings give null, which a reader can tell from an empty text or
  // from settings that are off.
  out += "],\"recordedBy\":" + (v.recordedBy ? json(*v.recordedBy) : std::string("null")) +
         ",\"settings\":" + (v.startSettings ? "{" + settingsFields(*v.startSettings) + "}" : std::string("null")) +
         ",\"settingsChanges\":[";
  const std::size_t listed = std::min(v.settingsChanges.size(), kListedSettingsChanges);
  for (std::size_t i = 0; i < listed; ++i) {
    const SettingsChange& change = v.settingsChanges[i];
    // "changed" names the settings that differ, while the fields after it give all three values as
    // they stood after the change.
    out += std::string(i > 0 ? "," : "") + "{\"emulatedSeconds\":" + seconds(change.at) +
           ",\"changed\":" + changedJson(change) + "," + settingsFields(change.after) + "}";
  }
  // The count is of all changes, not of those listed: 250 changes give 100 entries and a count of
  // 250.
  return out + "],\"settingsChangeCount\":" + std::to_string(v.settingsChanges.size()) + "}";
}

std::string verificationText(const Verification& v) {
  const CourseRecord& c = v.course;
  std::string out = "quibroll " + std::string(kVersion) + ": " + resultName(v.result) +
                    (v.reason.empty() ? "" : " (" + v.reason + ")") + "\n";
  // Nothing was replayed for these two results, so the lines on settings, holes and times would
  // show only defaults.
  if (v.result == Verification::Result::Invalid || v.result == Verification::Result::Practice) {
    return out + "recording digest: " + v.recordingDigest + "\n";
  }
  out += "recorded by:      " + (v.recordedBy ? "quibroll " + *v.recordedBy : std::string("(no header)")) + "\n";
  out += "start clock:      " + clockText(v.startClock) + "\n";
  if (const std::optional<GameSettings>& start = v.startSettings) {
    out += "speed count:      " + std::to_string(start->speedCount) +
           (v.defaultSpeed ? ", the game's default (the recording has no QUIBSPED.DAT)" : ", from QUIBSPED.DAT") + "\n";
    out += "snow suppression: " +
           std::string(start->snowSuppression ? "on, as QUIBFLKR.DAT exists" : "off, as there is no QUIBFLKR.DAT") +
           "\n";
    out += "sound:            " + onOff(start->sound) + "\n";
  } else {
    out += "settings:         not seen (the replay ended before a course began)\n";
  }
  const std::size_t listed = std::min(v.settingsChanges.size(), kListedSettingsChanges);
  for (std::size_t i = 0; i < listed; ++i) {
    out += "setting changed:  at " + shortSeconds(v.settingsChanges[i].at) + " s, " + changeText(v.settingsChanges[i]) +
           "\n";
  }
  // With 103 changes, 100 have lines of their own and this one says "3 times more".
  if (listed < v.settingsChanges.size()) {
    out += "setting changed:  " + std::to_string(v.settingsChanges.size() - listed) + " times more\n";
  }
  out +=
      "course:           " + (c.length == 0 ? std::string("none chosen") : std::to_string(c.length) + " holes") + "\n";
  for (const HoleResult& h : c.holes) {
    // Numbers below ten get a space after them, which keeps the times in one column.
    out += "  hole " + std::to_string(h.hole) + (h.hole < 10 ? " " : "") + "  maze " + std::to_string(h.maze) +
           (h.maze < 10 ? " " : "") + "  " + h.time + (h.forfeit ? "  forfeited" : "") + "\n";
  }
  if (c.finished) out += "total:            " + c.total + "\n";
  out += "forfeits:         " + std::to_string(c.forfeits()) + "\n";
  out +=
      "best scores:      " +
      (c.qualified ? "enters" + (c.initials.empty() ? std::string(" (no initials typed)") : ", initials " + c.initials)
                   : std::string("does not enter")) +
      "\n";
  if (c.speedChanged) out += "speed:            changed during the course\n";
  out += "emulated time:    " + shortSeconds(v.emulated) + " s, " + std::to_string(v.frames) + " play frames\n";
  out += "recording digest: " + v.recordingDigest + "\n";
  out += "final digest:     " + v.finalDigest + "\n";
  for (const std::string& refused : v.refused) out += "refused:          " + refused + " (not carried out)\n";
  return out;
}

int verificationExitStatus(const Verification& v) {
  switch (v.result) {
    case Verification::Result::Finished: return 0;
    case Verification::Result::Incomplete:
    case Verification::Result::Practice: return 1;
    case Verification::Result::Invalid: return 2;
  }
  // Reached only by a value outside the enumeration, which is treated as invalid, as in
  // resultName.
  return 2;
}

// Gives the first problem found, in the order parse error, header, practice, commands. The parse
// error must be ruled out first, since the later checks read the parsed script.
std::optional<std::string> leagueRecordingProblem(std::string_view text) {
  const ParsedScript parsed = parseScript(text);
  if (parsed.error) return "line " + std::to_string(parsed.error->line) + ": " + parsed.error->message;
  if (!parsed.script->version) return "the first line is not the header \"# quibroll VERSION\"";
  if (parsed.script->practice)
    return "a practice recording plays one maze, not a course: the league takes only courses";
  // Stricter than verifyRecording: a shot line, which a replay drops and lists as refused, makes
  // the whole text unfit here, and so does a file line, which a replay would lay down.
  for (const std::string_view name : scriptCommandNames(text)) {
    if (name != "clock" && name != "at" && name != "key") {
      return "a league recording holds only clock, at and key lines, not " + std::string(name);
    }
  }
  return std::nullopt;
}

}  // namespace quib
