#pragma once

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "league/http_exchange.h"

namespace quib::league {

using HttpHandler = std::function<void(HttpRequest&, HttpResponse&)>;

// The league's routes: a method and a pattern the whole path must match,
// its parenthesised parts handed to the handler as the request's matches.
// A path no route takes is answered 404 with an empty body.
class HttpRoutes {
 public:
  void get(const std::string& pattern, HttpHandler handler) { add("GET", pattern, std::move(handler)); }
  void post(const std::string& pattern, HttpHandler handler) { add("POST", pattern, std::move(handler)); }
  void remove(const std::string& pattern, HttpHandler handler) { add("DELETE", pattern, std::move(handler)); }
  void add(std::string method, const std::string& pattern, HttpHandler handler);
  // Files under `folder` at `prefix` (which ends in a slash), a folder's
  // index.html for the folder itself; nothing outside it.
  void files(const std::string& prefix, const std::filesystem::path& folder);

  HttpResponse answer(HttpRequest& request) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    HttpHandler handler;
  };
  std::vector<Route> routes_;
};

}  // namespace quib::league
