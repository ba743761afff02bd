/*
 * Builds the one-line texts for failed file operations, each in two forms: plain when no
 * FileMeaning is given, in the player's words when there is one. An error number or a file type
 * first becomes a Reason, which failureText joins with the name and a verb. Problems with a file's
 * content have no Reason; readFailureText words them itself and ends with the file's own remedy.
 */
#include "host/file_messages.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quib {

namespace {

// What went wrong with the disk, and what the player can do about it.
struct Reason {
  std::string what;
  std::string advice;
};

// `writing` changes only the advice for a refused permission; the other errors read the same
// either way.
Reason reasonFor(int error, bool writing) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return {"the disk is full", "free some space on it and start the game again"};
    case EFBIG: return {"the file would pass the size limit for files", "raise the limit and start the game again"};
    case EACCES:
    case EPERM:
      if (writing) return {"permission denied", "let the game write in its directory, or start it in another one"};
      return {"permission denied", "make the file readable, or start the game in another directory"};
    case EROFS: return {"the disk is read-only", "start the game in a directory where it may write"};
    case EISDIR: return {"a directory of that name is in the way", "move the directory away and start the game again"};
    case ELOOP: return {"a symbolic link of that name is in the way", "remove the link and start the game again"};
    case EIO: return {"the disk reported an error", "check the disk and start the game again"};
    default: {
      std::string what = std::strerror(error);
      // The text follows a colon in mid-sentence, so an ASCII capital at its start is made small:
      // "No such file" becomes "no such file".
      if (!what.empty() && what[0] >= 'A' && what[0] <= 'Z') what[0] = static_cast<char>(what[0] + 32);
      return {what, "check the game's directory and start the game again"};
    }
  }
}

// A mode holds just one file type, so at most one of the tests below matches and their order does
// not matter. A type none of them knows keeps the general words.
Reason reasonFor(mode_t type) {
  if (S_ISDIR(type)) return reasonFor(EISDIR, false);
  const char* thing = "something other than a file";
  if (S_ISREG(type)) thing = "a file";  // where a folder should be
  if (S_ISFIFO(type)) thing = "a named pipe";
  if (S_ISCHR(type) || S_ISBLK(type)) thing = "a device";
  if (S_ISSOCK(type)) thing = "a socket";
  return {std::string(thing) + " of that name is in the way", "move it away and start the game again"};
}

// Both lists are indexed by the value of FileAction, so they must follow its order, and a new
// action needs an entry in each.
constexpr const char* kPlainVerbs[] = {"open", "read", "write", "delete"};
// A player does not open files: a failed Open is told as "read", a failed Write as "save".
constexpr const char* kPlayerVerbs[] = {"read", "read", "save", "delete"};

// Without a meaning only `plainReason` is used, with one only `reason`. A full disk while writing
// the speed setting gives "QUIBSPED.DAT: cannot save the speed setting: the disk is full; free
// some space on it and start the game again".
std::string failureText(std::string_view name, const FileMeaning* meaning, FileAction action, const Reason& reason,
                        const std::string& plainReason) {
  const auto verb = static_cast<int>(action);
  if (meaning == nullptr) return std::string(name) + ": cannot " + kPlainVerbs[verb] + ": " + plainReason;
  return std::string(name) + ": cannot " + kPlayerVerbs[verb] + " " + meaning->what + ": " + reason.what + "; " +
         reason.advice;
}

}  // namespace

std::string fileFailureText(std::string_view name, const FileMeaning* meaning, FileAction action, int error) {
  // Open counts as reading here, so a refused open advises making the file readable.
  const bool writing = action == FileAction::Write || action == FileAction::Delete;
  return failureText(name, meaning, action, reasonFor(error, writing), std::strerror(error));
}

std::string inTheWayText(std::string_view name, const FileMeaning* meaning, FileAction action, mode_t type) {
  const Reason reason = reasonFor(type);
  return failureText(name, meaning, action, reason, reason.what);
}

std::string readFailureText(std::string_view name, const FileMeaning* meaning, ReadProblem problem) {
  if (meaning == nullptr) {
    switch (problem) {
      case ReadProblem::NotANumber: return std::string(name) + ": cannot read: a number was expected";
      case ReadProblem::OutOfRange: return std::string(name) + ": cannot read: a number in it is out of range";
      case ReadProblem::TooLarge:
        return std::string(name) + ": cannot read: the file is larger than any the game writes";
      // Empty and EndsEarly share this text; only a described file tells them apart.
      default: return std::string(name) + ": cannot read: the file ends too early";
    }
  }
  std::string wrong;
  switch (problem) {
    case ReadProblem::Empty: wrong = "is empty"; break;
    case ReadProblem::NotANumber: wrong = "is not a number"; break;
    case ReadProblem::OutOfRange: wrong = "is out of range (a number from -32768 to 32767)"; break;
    case ReadProblem::TooLarge: wrong = "is damaged: the file is larger than any the game writes"; break;
    default: wrong = "ends too early"; break;
  }
  return std::string(name) + ": " + meaning->what + " " + wrong + "; " + meaning->remedy;
}

}  // namespace quib
