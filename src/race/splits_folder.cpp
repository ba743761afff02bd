/*
 * Keeps the splits file in step with the bests in memory. read() and takeIn() both go through
 * readFrom(), which gives a complete table or throws, so takeIn() does not write over a file it
 * failed to read; its lock spans the read and the write.
 */
#include "race/splits_folder.h"

#include <string>
#include <vector>

#include "host/data_files.h"
#include "host/errors.h"

namespace quib {

namespace {

void describe(DataFiles& files) {
  files.describe(kSplitsFile, {"the splits", "delete the file to start the splits afresh"});
}

SplitsTable readFrom(DataFiles& files) {
  if (!files.readableIfThere(kSplitsFile)) return {};
  files.OPENFILE(kSplitsFile, DataFiles::Mode::Input);
  std::vector<std::string> lines;
  while (!files.ENDOFFILE()) {
    std::optional<std::string> line = files.readStringIfAny();
    if (!line) break;
    lines.push_back(std::move(*line));
  }
  // A file read only in part (larger than any table makes it)
  // would lose the rest when written again.
  const bool whole = files.ENDOFFILE();
  files.CLOSEFILE();
  ParsedSplits parsed = parseSplits(lines);
  // Replaces any parse error: a file read in part may also fail on its last line, and the size is
  // the real cause.
  if (!whole) parsed.error = "it is larger than any splits file";
  if (parsed.error) {
    throw FatalError("the splits in " + (files.directory() / kSplitsFile).string() + " are damaged (" + *parsed.error +
                     "): delete the file to start the splits afresh");
  }
  return std::move(parsed.table);
}

}  // namespace

SplitsTable SplitsFolder::read() const {
  DataFiles files(folder_);
  describe(files);
  return readFrom(files);
}

SplitsTable SplitsFolder::takeIn(const SplitsTable& bests) const {
  DataFiles files(folder_);
  describe(files);
  const DataFiles::Lock held = files.lock(kSplitsLock, kSplitsFile);
  SplitsTable before = readFrom(files);
  SplitsTable after = before;
  // Qualified, since the member of the same name hides the free function. The table in before
  // stays untouched for the caller.
  quib::takeIn(after, bests);
  if (after != before) {
    files.OPENFILE(kSplitsFile, DataFiles::Mode::Output);
    for (const std::string& line : splitsLines(after)) files.WRITELINE(line);
    files.CLOSEFILE();
  }
  return before;
}

}  // namespace quib
