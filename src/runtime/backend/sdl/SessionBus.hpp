// SessionBus: keeps SDL from starting a message bus of its own.
//
// SDL connects to the desktop's D-Bus session bus the first time it is initialised (it uses it
// for screen-saver inhibition and input methods). Where no session bus runs, libdbus falls back
// to "autolaunch": it forks dbus-launch, which leaves a dbus-daemon running after the app has
// gone. The app needs nothing from a bus that is not there, so leaveAbsentSessionBusAlone() lets
// SDL make its one attempt against an address that fails at once; SDL remembers the failure and
// never tries again in this process. Where a session bus exists (its address in the environment,
// or the user bus socket in $XDG_RUNTIME_DIR) nothing changes.
//
//   rt::leaveAbsentSessionBusAlone();   // first thing, before anything else calls SDL
#pragma once

namespace rt {

// True when libdbus would have to autolaunch a bus: no address in the environment and no user
// bus socket at $XDG_RUNTIME_DIR/bus.
bool sessionBusMissing();

void leaveAbsentSessionBusAlone();

}   // namespace rt
