#include "lib/utils/RunEpoch.hpp"

#include <memory>

#include "runtime/core/Runtime.hpp"

namespace {

// A token owned by a do-nothing turn hook of the current runtime: the runtime's destruction
// destroys the hook and with it the token, which is how its end is noticed without any
// cooperation from the runtime.
struct EpochState {
  std::weak_ptr<int> token;
  uint64_t epoch = 0;
};

EpochState& epochState() {
  static EpochState state;
  return state;
}

}  // namespace

uint64_t RunEpoch::current() {
  EpochState& st = epochState();
  if (!rt::Runtime::exists()) return st.epoch;
  if (st.epoch == 0 || st.token.expired()) {
    auto token = std::make_shared<int>(0);
    rt::Runtime::get().addTurnHook([token] {});
    st.token = token;
    ++st.epoch;
  }
  return st.epoch;
}
