// GestureView: the gesture layer over the robot and the scenery.
// Registered at start-up; its content and behaviour arrive with the issue that builds it.
#pragma once
#include "lib/display/view/View.hpp"

class GestureView : public View {};
