// VisitGadgelView: the screen that links to the robot's page.
// Registered at start-up; its content and behaviour arrive with the issue that builds it.
#pragma once
#include "lib/display/view/View.hpp"

class VisitGadgelView : public View {};
