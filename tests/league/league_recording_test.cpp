#include <gtest/gtest.h>

#include "league/league_recording.h"

namespace quib::league {
namespace {

TEST(LeagueRecording, Placeholder) { EXPECT_TRUE(checkLeagueRecording("# quibroll 1.0.0\nclock 12:00:00\n").recording); }

}  // namespace
}  // namespace quib::league
