// ViewTypes: the keys under which the views are registered.
#pragma once

// Gives the code that registers a view and the code that looks one up a shared string key, as when
// BackgroundView asks ViewManager for the stage. A key need not resemble its constant: BASE is
// "application", BACKGROUND is "bg" and HOWTOPLAY is "htp", so use the constant.
struct ViewTypes {
  static constexpr const char* PRELOADER = "preloader";
  static constexpr const char* MAIN = "main";
  static constexpr const char* BASE = "application";
  static constexpr const char* STAGE = "stage";
  static constexpr const char* GESTURES = "gestures";
  static constexpr const char* HUD = "hud";
  static constexpr const char* BACKGROUND = "bg";
  static constexpr const char* INTRO = "intro";
  static constexpr const char* INFO = "info";
  static constexpr const char* SOUND = "sound";
  static constexpr const char* HOWTOPLAY = "htp";
  static constexpr const char* VISITGADGEL = "visitgadgel";
  static constexpr const char* RATEAPP = "rateapp";
  static constexpr const char* SHAREAPP = "shareapp";
  static constexpr const char* PARENTAL_GATE = "parental_gate";
  static constexpr const char* CREDITS = "credits";
  static constexpr const char* NO_MIC = "no_mic";
  static constexpr const char* WHACK_RAT = "whack_rat";
};
