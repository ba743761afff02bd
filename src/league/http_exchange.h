#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quib::league {

// One request as the league's handlers see it, whatever HTTP library
// carries it: the body whole, the query already decoded.
struct HttpRequest {
  std::string method;  // GET, POST, DELETE...; HEAD is answered as GET
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;    // in the order sent
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;
  std::string remoteAddress;         // numeric, as the socket says
  std::vector<std::string> matches;  // the route's captured parts; [0] is the whole path

  // Header names are compared without case; "" when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
  bool hasParam(std::string_view name) const;
  // The first value of a query parameter, "" when absent.
  std::string param(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void setHeader(std::string name, std::string value);
  void setContent(std::string content, std::string contentType);
  void redirect(std::string location);
};

}  // namespace quib::league
