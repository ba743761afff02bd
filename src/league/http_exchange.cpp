/*
 * Looks up and sets the parts of a request and its response by linear search, taking the first
 * match. Header names ignore case; query names must match exactly.
 */
#include "league/http_exchange.h"

#include <strings.h>

namespace quib::league {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Lengths are compared first, since strncasecmp with one view's length could read past the end
  // of a shorter one.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return value;
  }
  return "";
}

bool HttpRequest::hasHeader(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return true;
  }
  return false;
}

bool HttpRequest::hasParam(std::string_view name) const {
  for (const auto& [key, value] : query) {
    if (key == name) return true;
  }
  return false;
}

// An empty value and an absent name both give ""; hasParam tells them apart.
std::string HttpRequest::param(std::string_view name) const {
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return "";
}

void HttpResponse::setHeader(std::string name, std::string value) {
  for (auto& [key, old] : headers) {
    // Replacing keeps the name's first spelling and means a response built this way cannot repeat
    // a header.
    if (sameName(key, name)) {
      old = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponse::setContent(std::string content, std::string contentType) {
  body = std::move(content);
  setHeader("Content-Type", std::move(contentType));
}

void HttpResponse::redirect(std::string location) {
  status = 302;
  setHeader("Location", std::move(location));
}

}  // namespace quib::league
