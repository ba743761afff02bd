/*
 * Matches a request against the routes in the order they were added and runs the first that fits,
 * so a broad pattern added early hides later ones. HEAD finds GET routes, but the handler still
 * sees "HEAD" as the method.
 */
#include "league/http_routes.h"

#include <utility>

#include "league/site_files.h"

namespace quib::league {

void HttpRoutes::add(std::string method, const std::string& pattern, HttpHandler handler) {
  routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

void HttpRoutes::files(const std::string& prefix, const std::filesystem::path& folder) {
  // The prefix becomes part of the regular expression, so special characters in it act as a
  // pattern.
  add("GET", prefix + "(.*)", [folder](HttpRequest& request, HttpResponse& response) {
    SiteFile file = siteFile(folder, request.matches[1], request.header("Accept-Encoding"));
    if (file.status != 200) {
      response.status = 404;
      return;
    }
    if (file.varies) response.setHeader("Vary", "Accept-Encoding");
    if (file.gzip) response.setHeader("Content-Encoding", "gzip");
    response.setContent(std::move(file.body), file.contentType);
  });
}

HttpResponse HttpRoutes::answer(HttpRequest& request) const {
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  HttpResponse response;
  for (const Route& route : routes_) {
    std::smatch match;
    if (route.method != method || !std::regex_match(request.path, match, route.pattern)) continue;
    // Copied into strings because the match itself merely points into request.path.
    request.matches.assign(match.begin(), match.end());
    route.handler(request, response);
    return response;
  }
  response.status = 404;
  return response;
}

}  // namespace quib::league
