// MicrophoneDisabledView: the notice shown when there is no microphone.
// Registered at start-up; its content and behaviour arrive with the issue that builds it.
#pragma once
#include "lib/display/view/View.hpp"

class MicrophoneDisabledView : public View {};
