// HUDView: the buttons over the scene (info, soundboard, game).
// Registered at start-up; its content and behaviour arrive with the issue that builds it.
#pragma once
#include "lib/display/view/View.hpp"

class HUDView : public View {};
