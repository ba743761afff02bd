#pragma once

#include <filesystem>
#include <string>

namespace quib::league {

// Makes a Wine prefix in `folder` when there is none, and waits for Wine's
// server to have written it: a verification under Wine then only reads it,
// and does not spend its seconds making one. The reason it could not, in
// plain words, or "".
std::string prepareWinePrefix(const std::filesystem::path& folder);

}  // namespace quib::league
