// AppIdentity: who the app is, as the app tells the runtime before it starts: the organisation
// and name that place its private folder, its version, and the settings of its build (the
// addresses of the outside services and the ids it has there). The runtime and the library read
// these here and nowhere else, so nothing of one app is compiled into them.
//
//   rt::setAppIdentity(identity);                 // the app, first thing
//   SDL_GetPrefPath(rt::appIdentity().organisation.c_str(), rt::appIdentity().appName.c_str());
//
// Until the app sets it every field is empty: no private folder, analytics unsupported, no
// store address.
#pragma once
#include <string>

namespace rt {

struct AppIdentity {
  std::string organisation;   // the maker, the first part of the private folder's place
  std::string appName;        // the second part
  std::string version;
  std::string analyticsEndpoint;        // Measurement Protocol address
  std::string analyticsMeasurementId;   // empty: analytics unsupported
  std::string analyticsApiSecret;       // never logged
  std::string storeUrlPrefix;           // the store page's address without the store id
  std::string redirectScheme;           // the maker's redirect server for outbound links
  std::string redirectHost;
  std::string shareLink;
  std::string socialHandle;
};

void setAppIdentity(AppIdentity identity);
const AppIdentity& appIdentity();

}   // namespace rt
