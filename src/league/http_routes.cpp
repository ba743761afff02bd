#include "league/http_routes.h"

#include <fstream>
#include <iterator>
#include <map>

namespace quib::league {

void HttpRoutes::add(std::string method, const std::string& pattern, HttpHandler handler) {
  routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

std::string mediaType(const std::filesystem::path& file) {
  static const std::map<std::string, std::string, std::less<>> types{
      {".css", "text/css"},
      {".html", "text/html"},
      {".ico", "image/x-icon"},
      {".js", "text/javascript"},
      {".json", "application/json"},
      {".mjs", "text/javascript"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
      {".webmanifest", "application/manifest+json"},
  };
  const auto found = types.find(file.extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

void HttpRoutes::files(const std::string& prefix, const std::filesystem::path& folder) {
  add("GET", prefix + "(.*)", [folder](HttpRequest& request, HttpResponse& response) {
    std::filesystem::path wanted = folder;
    for (const auto& part : std::filesystem::path(request.matches[1])) {
      // A name that climbs out of the folder, or an absolute one, is not served.
      if (part == ".." || part.has_root_directory()) {
        response.status = 404;
        return;
      }
      if (!part.empty() && part != ".") wanted /= part;
    }
    std::error_code error;
    if (std::filesystem::is_directory(wanted, error)) wanted /= "index.html";
    std::ifstream in(wanted, std::ios::binary);
    if (!std::filesystem::is_regular_file(wanted, error) || !in) {
      response.status = 404;
      return;
    }
    response.setContent(std::string(std::istreambuf_iterator<char>(in), {}), mediaType(wanted));
  });
}

HttpResponse HttpRoutes::answer(HttpRequest& request) const {
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  HttpResponse response;
  for (const Route& route : routes_) {
    std::smatch match;
    if (route.method != method || !std::regex_match(request.path, match, route.pattern)) continue;
    request.matches.assign(match.begin(), match.end());
    route.handler(request, response);
    return response;
  }
  response.status = 404;
  return response;
}

}  // namespace quib::league
