// The gadgel page's program: the app in the page's canvas (runtime/backend/web). The page passes
// --manual-clock and --seed N only for the browser check.
#include <cstdio>
#include <memory>

#include "app/GadgelSessionApp.hpp"
#include "app/model/GadgelIdentity.hpp"
#include "runtime/backend/web/WebBackend.hpp"

int main(int argc, char** argv) {
  handGadgelIdentity();   // the runtime learns who we are before it makes anything
  rt::WebOptions options;
  std::string error;
  if (!rt::parseWebArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "gadgel: %s\n", error.c_str());
    return 2;
  }
  return rt::runWeb(options, std::make_unique<GadgelSessionApp>());
}
