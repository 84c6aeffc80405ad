/*
 * Gathers the app's names and the build's settings into one rt::AppIdentity and hands it to the
 * runtime.
 */
#include "app/model/GadgelIdentity.hpp"

#include "BuildSettings.hpp"

rt::AppIdentity gadgelIdentity() {
  rt::AppIdentity id;
  // These two names are fixed here; every field set after them comes from build_settings, so
  // change those values there.
  id.organisation = "vexlo";
  id.appName = "gadgel";
  id.version = build_settings::VERSION;
  id.analyticsEndpoint = build_settings::GA_ENDPOINT;
  id.analyticsMeasurementId = build_settings::GA_MEASUREMENT_ID;
  id.analyticsApiSecret = build_settings::GA_API_SECRET;
  id.storeUrlPrefix = build_settings::STORE_URL_PREFIX;
  id.redirectScheme = build_settings::REDIRECT_SCHEME;
  id.redirectHost = build_settings::REDIRECT_HOST;
  id.shareLink = build_settings::SHARE_LINK;
  id.socialHandle = build_settings::SOCIAL_HANDLE;
  return id;
}

void handGadgelIdentity() { rt::setAppIdentity(gadgelIdentity()); }
