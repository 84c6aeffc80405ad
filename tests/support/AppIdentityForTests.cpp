// Every test runs with the app's identity handed to the runtime, as the app's entry point does
// before anything else: runtime and library parts tested on their own see the same settings
// the app would give them.
#include <gtest/gtest.h>

#include "app/model/GadgelIdentity.hpp"

namespace {

class AppIdentityEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { handGadgelIdentity(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AppIdentityEnvironment);

}   // namespace
