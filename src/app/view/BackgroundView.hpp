// BackgroundView: the garden scenery: sky, hills, props and the robot's house.
// Registered at start-up; its content and behaviour arrive with the issue that builds it.
#pragma once
#include "lib/display/view/View.hpp"

class BackgroundView : public View {};
