// SessionDump: the app's state as a headless session's `dump` writes it (docs/headless.md).
#pragma once
#include <nlohmann/json.hpp>

nlohmann::json sessionDump();
