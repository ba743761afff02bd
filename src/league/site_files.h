#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quib::league {

// A file of the browser build that `--web` serves under /play/: each file's
// gzip copy beside it (the build writes one for every file) goes as it is,
// with Content-Encoding: gzip, to a client that takes gzip, and the file
// itself to one that does not. Either may be sent, so the answer varies by
// Accept-Encoding.
struct SiteFile {
  int status = 404;  // 200, or 404 for what is no file of the site
  std::string body;
  std::string contentType;
  bool gzip = false;    // the body is the gzip copy
  bool varies = false;  // a gzip copy exists: send Vary: Accept-Encoding
};

// `path` is what follows /play/ in the request ("" is index.html). A path
// that leaves the folder, names a folder or a .gz copy itself, is none.
SiteFile siteFile(const std::filesystem::path& folder, std::string_view path, std::string_view acceptEncoding);

// Whether an Accept-Encoding header takes gzip (a q of 0 refuses it).
bool takesGzip(std::string_view acceptEncoding);

}  // namespace quib::league
