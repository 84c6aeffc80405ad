# Settings of the build: values of the outside services that are not constants of the code.
# Each is a cache variable (set with -D on the cmake command line) written into
# generated/BuildSettings.hpp. The defaults point nowhere real.
set(GADGEL_GA_ENDPOINT "https://analytics.invalid/mp/collect" CACHE STRING "Analytics Measurement Protocol endpoint")
set(GADGEL_GA_MEASUREMENT_ID "" CACHE STRING "Analytics measurement id (empty: analytics unsupported)")
set(GADGEL_GA_API_SECRET "" CACHE STRING "Analytics API secret (never logged)")
set(GADGEL_STORE_ID "0000000000" CACHE STRING "App-store identifier of the app")
set(GADGEL_STORE_URL_PREFIX "https://store.invalid/app/id" CACHE STRING "Store page address, the store id is appended")
set(GADGEL_REDIRECT_SCHEME "https" CACHE STRING "Scheme of the maker's redirect server")
set(GADGEL_REDIRECT_HOST "redirect.invalid" CACHE STRING "Host of the maker's redirect server")
set(GADGEL_SHARE_LINK "https://gadgel.invalid/get" CACHE STRING "The app's share link")
set(GADGEL_SOCIAL_HANDLE "gadgel_robot" CACHE STRING "The robot's social-network handle")
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.hpp.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.hpp @ONLY)
