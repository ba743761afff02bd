/*
 * Answers requests for static files from one folder, choosing between a file and its gzip copy.
 * siteFile turns the request path into one below the folder, refuses the names it will not serve,
 * reads the file and its copy, and asks takesGzip which body to send. Both are read from disk on
 * each call, and nothing is kept between calls. A SiteFile starts out as a 404, and a refusal
 * hands it back as it stands.
 */
#include "league/site_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace quib::league {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned because std::tolower is undefined for negative values other than
  // EOF, which a plain char beyond ASCII can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string typeOf(const std::filesystem::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".svg", "image/svg+xml"},
      {".txt", "text/plain"},
      {".webmanifest", "application/manifest+json"},
      {".json", "application/json"},
  }};
  const std::string extension = lowered(file.extension().string());
  for (const auto& [ending, type] : kTypes) {
    if (extension == ending) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<std::string> contents(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Inserting an empty file's buffer sets the fail bit on `text`, not on `in`, so an empty file
  // still comes back as an empty string.
  if (!in) return std::nullopt;
  return std::move(text).str();
}

}  // namespace

bool takesGzip(std::string_view acceptEncoding) {
  while (!acceptEncoding.empty()) {
    // Without a comma, find gives npos and min turns it into the full length: the last part is
    // taken whole and the rest becomes empty, which ends the loop.
    const std::size_t comma = std::min(acceptEncoding.find(','), acceptEncoding.size());
    const std::string_view part = acceptEncoding.substr(0, comma);
    acceptEncoding.remove_prefix(std::min(comma + 1, acceptEncoding.size()));
    const std::size_t semicolon = std::min(part.find(';'), part.size());
    const std::string coding = lowered(trimmed(part.substr(0, semicolon)));
    if (coding != "gzip" && coding != "*") continue;
    const std::string_view parameters = trimmed(part.substr(std::min(semicolon + 1, part.size())));
    if (!parameters.starts_with("q=")) return true;
    const std::string_view q = trimmed(parameters.substr(2));
    double quality = 0;
    const auto [end, error] = std::from_chars(q.data(), q.data() + q.size(), quality);
    // The text after "q=" must be a number to its end and above 0: "gzip;q=0.5" is taken, while
    // "gzip;q=0" and "gzip;q=0.5x" are not.
    return error == std::errc{} && end == q.data() + q.size() && quality > 0;
  }
  return false;
}

SiteFile siteFile(const std::filesystem::path& folder, std::string_view path, std::string_view acceptEncoding) {
  // "" becomes "index.html" and "a/" becomes "a/index.html"; the new path no longer ends in a
  // slash, so this recurses only once.
  if (path.empty() || path.ends_with('/')) return siteFile(folder, std::string(path) + "index.html", acceptEncoding);
  SiteFile answer;
  // Only plain names inside the folder: no "..", no absolute path, no
  // backslash or NUL, no .gz copy asked for by name.
  const std::filesystem::path relative(path);
  if (relative.is_absolute() || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos || path.ends_with(".gz")) {
    return answer;
  }
  // Compared part by part, so "a..b.js" passes while "a/../b.js" does not.
  for (const auto& part : relative) {
    if (part == ".." || part == ".") return answer;
  }
  const std::filesystem::path file = folder / relative;
  auto plain = contents(file);
  // The plain file decides whether there is anything to serve: a .gz copy on its own is still a
  // 404.
  if (!plain) return answer;
  answer.status = 200;
  answer.contentType = typeOf(file);
  std::filesystem::path packed = file;
  packed += ".gz";
  auto copy = contents(packed);
  // Set whichever body goes out, because a cache must also know this when it stores the plain one.
  answer.varies = copy.has_value();
  if (copy && takesGzip(acceptEncoding)) {
    answer.gzip = true;
    answer.body = std::move(*copy);
  } else {
    answer.body = std::move(*plain);
  }
  return answer;
}

}  // namespace quib::league
