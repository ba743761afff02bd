/*
 * Reads the list of reference recordings line by line, checks the fields of a line, then loads the
 * file it names. The result is all or nothing: the first problem goes through the refuse lambda,
 * which drops what was read so far and returns the archive with the problem set. A caller
 * therefore tells success by an empty problem, and then has at least one recording.
 */
#include "league/reference_archive.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quib::league {

namespace {

// A SHA-256 is 32 bytes, so 64 digits; capitals are refused, which keeps a digest to one spelling.
bool isDigest(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A recording's name names a file of the folder itself, nothing beyond it.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

ReferenceArchive readReferenceArchive(const std::filesystem::path& folder) {
  ReferenceArchive archive;
  archive.folder = folder;
  const auto refuse = [&](std::string problem) {
    archive.recordings.clear();
    archive.problem = folder.string() + ": " + std::move(problem);
    return archive;
  };
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return refuse("no such folder of reference recordings");
  std::ifstream list(folder / "final-states");
  if (!list) return refuse("no list of final states (final-states) can be read");

  std::string line;
  int number = 0;
  while (std::getline(list, line)) {
    ++number;
    std::istringstream words(line);
    ReferenceRecording r;
    std::string course, extra;
    if (!(words >> r.name)) continue;  // a blank line
    const std::string where = "final-states line " + std::to_string(number) + ": ";
    // The last test catches a sixth word, so a file name with a space in it is refused here.
    if (!(words >> r.result >> course >> r.total >> r.finalDigest) || (words >> extra)) {
      return refuse(where + "not a recording, a result, a course length, a total and a final digest");
    }
    // This has to come before the path is built: joining a folder with an absolute name would
    // yield that name alone.
    if (!isPlainName(r.name)) return refuse(where + r.name + " is not the name of a file in the folder");
    if (course != "6" && course != "12") return refuse(where + "the course is neither 6 nor 12 holes");
    // The text was compared whole above, so stoi cannot throw here.
    r.course = std::stoi(course);
    if (!isDigest(r.finalDigest)) return refuse(where + "the final digest is not 64 hexadecimal digits");
    std::ifstream in(folder / r.name, std::ios::binary);
    // On some systems a directory opens as a stream without complaint, hence the separate test for
    // a regular file.
    if (!std::filesystem::is_regular_file(folder / r.name, error) || !in) return refuse(r.name + " cannot be read");
    r.recording.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return refuse(r.name + " cannot be read");
    if (r.recording.empty()) return refuse(r.name + " is empty");
    archive.recordings.push_back(std::move(r));
  }
  // The loop ends alike at the end of the list and on a read error; this tells the two apart.
  if (list.bad()) return refuse("final-states cannot be read");
  if (archive.recordings.empty()) return refuse("final-states lists no recordings");
  return archive;
}

}  // namespace quib::league
