/*
 * Keeps one process-wide identity in a function-local static, built with empty fields on first
 * use.
 */
#include "runtime/core/AppIdentity.hpp"

namespace rt {

namespace {
AppIdentity& slot() {
  static AppIdentity identity;
  return identity;
}
}   // namespace

void setAppIdentity(AppIdentity identity) { slot() = std::move(identity); }
const AppIdentity& appIdentity() { return slot(); }

}   // namespace rt
