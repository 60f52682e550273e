// support/decoded.h: a record as it reaches the code behind a decoder (the
// bridge, the cloud client, a file read): read from JSON and cleaned by its
// own normalize step. Tests that start from what the page or a file sends
// build their records with it.
#pragma once

#include <gtest/gtest.h>

#include "base/json.h"

namespace korvel::testing {

template <typename T>
T Decoded(const base::Json& j) {
  auto r = T::fromJson(j);
  EXPECT_TRUE(r.ok()) << r.error().text();
  return std::move(r).value();
}

}  // namespace korvel::testing
