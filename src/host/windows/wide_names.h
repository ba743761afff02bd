#pragma once

#include <string>
#include <string_view>

namespace quib {

// Windows takes file names in UTF-16; inside, the game keeps them in UTF-8,
// as on every other system. A name that is not valid UTF-8 (or UTF-16) is
// turned into what the conversion makes of it, and then fails at the call
// like any name that is not there.
std::wstring wideName(std::string_view utf8);
std::string utf8Name(std::wstring_view wide);

// errno's value for what GetLastError says, so that Windows' failures are
// told in the same words as every other system's.
int errnoFromWindows(unsigned long error);

}  // namespace quib
