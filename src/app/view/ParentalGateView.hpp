// ParentalGateView: the parental gate in front of every outbound action.
// Registered at start-up; its content and behaviour arrive with the issue that builds it.
#pragma once
#include "lib/display/view/View.hpp"

class ParentalGateView : public View {};
