/*
 * Routes instance() through the Key constructor, which logs, while the default constructor throws;
 * the object is left undeleted.
 */
#include "lib/vocalise/ANEVocalise.hpp"

#include <stdexcept>

#include "runtime/core/Log.hpp"

ANEVocalise& ANEVocalise::instance() {
  static ANEVocalise* const made = new ANEVocalise(Key{});
  return *made;
}

ANEVocalise::ANEVocalise() { throw std::logic_error(CONTEXT_ERROR); }

ANEVocalise::ANEVocalise(Key) { rt::log("Extension Context Created Constructor"); }
