/*
 * Reads the page's options as pairs of name and value into a PageArguments, giving up at the first
 * mistake with a message in its place.
 */
#include "platform/web/page_arguments.h"

#include "app/script.h"

namespace quib {

std::variant<PageArguments, std::string> readPageArguments(std::span<const std::string_view> arguments) {
  PageArguments page;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string_view name = arguments[i];
    // Checked before the name is looked at, so a last argument standing alone is told it needs a
    // value even when no such option exists.
    if (i + 1 == arguments.size()) return "quibroll: " + std::string(name) + " needs a value";
    const std::string_view value = arguments[i + 1];
    if (name == "--data-dir") {
      page.dataDirectory = value;
    } else if (name == "--record") {
      page.record = value;
    } else if (name == "--replay") {
      page.replay = value;
    } else if (name == "--ghost") {
      page.ghost = value;
    } else if (name == "--clock") {
      page.clock = parseTimeOfDay(value);
      if (!page.clock)
        return "quibroll: --clock takes a time of day, HH:MM:SS or HH:MM:SS.hh, not '" + std::string(value) + "'";
    } else {
      return "quibroll: the page has no option " + std::string(name);
    }
  }
  return page;
}

}  // namespace quib
