#pragma once

#include <gtest/gtest.h>

namespace quib::testing {

// What a front end's key table made of one key: the PC key with these
// character and scan codes, or (a code below zero) nothing at all. A template
// so that the support stays below the layer that holds the tables.
template <class Effect>
void expectPcKey(const Effect& effect, int code, int scan) {
  if (code < 0) {
    EXPECT_EQ(effect.kind, Effect::Kind::None);
    return;
  }
  ASSERT_EQ(effect.kind, Effect::Kind::PcKey);
  EXPECT_EQ(effect.key.code, code);
  EXPECT_EQ(effect.key.scan, scan);
}

}  // namespace quib::testing
