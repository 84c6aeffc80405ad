// CreditsView: the credits screen.
// Registered at start-up; its content and behaviour arrive with the issue that builds it.
#pragma once
#include "lib/display/view/View.hpp"

class CreditsView : public View {};
