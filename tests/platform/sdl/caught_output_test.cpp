#include "platform/sdl/caught_output.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace quib {
namespace {

TEST(CaughtOutput, FoldsWhatWasWrittenIntoOneLineAndGivesTheStreamBack) {
  CaughtOutput caught;
  std::fprintf(stderr, "ALSA lib confmisc.c:767:(parse_card) cannot find card '0'\n\n");
  // Written past the C library, as a library in C may write.
  const char raw[] = "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default  \n";
  ASSERT_EQ(write(STDERR_FILENO, raw, sizeof raw - 1), static_cast<ssize_t>(sizeof raw - 1));
  EXPECT_EQ(caught.text(),
            "ALSA lib confmisc.c:767:(parse_card) cannot find card '0'; "
            "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default");
  // After text() the stream writes where it wrote before, and what was caught stays.
  ::testing::internal::CaptureStderr();
  std::fprintf(stderr, "shown\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "shown\n");
  EXPECT_EQ(caught.text(),
            "ALSA lib confmisc.c:767:(parse_card) cannot find card '0'; "
            "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default");
}

TEST(CaughtOutput, NothingWrittenIsEmpty) {
  CaughtOutput caught;
  EXPECT_EQ(caught.text(), "");
}

}  // namespace
}  // namespace quib
