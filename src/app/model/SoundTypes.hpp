// SoundTypes: the app's sound vocabulary. One text constant per sound, its key: the constant's
// name in lower case ("SFX_HIT4" is "sfx_hit4"). Every sound of the app is played by these keys.
//
// Some families are numbered (SFX_GD1 .. SFX_GD23, SFX_HIT1 .. SFX_HIT6, ...), and the robot and the
// game build a constant's name at run time from the family and a number; keyForName gives the key
// for such a name, and nothing for a name that is not a constant.
//
// registrations() is the table that AppRootContainer::setupSound registers with SoundManager at
// start-up, in order: each key with its sound clip (build/assets/sounds/CLIP.ogg) and options.
//
//   SoundManager::play(SoundTypes::SFX_BOING);
//   if (auto key = SoundTypes::keyForName("SFX_HIT" + std::to_string(n))) SoundManager::play(*key);
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SoundTypes {
 public:
  SoundTypes() = delete;

  static constexpr const char* GADGEL_HELLO_FRIEND = "gadgel_hello_friend";
  static constexpr const char* GADGEL_FIVE_HIGH = "gadgel_five_high";
  static constexpr const char* GADGEL_BYE = "gadgel_bye";
  static constexpr const char* GADGEL_IM_BACK = "gadgel_im_back";
  static constexpr const char* SFX_GD1 = "sfx_gd1";
  static constexpr const char* SFX_GD2 = "sfx_gd2";
  static constexpr const char* SFX_GD3 = "sfx_gd3";
  static constexpr const char* SFX_GD4 = "sfx_gd4";
  static constexpr const char* SFX_GD5 = "sfx_gd5";
  static constexpr const char* SFX_GD6 = "sfx_gd6";
  static constexpr const char* SFX_GD7 = "sfx_gd7";
  static constexpr const char* SFX_GD8 = "sfx_gd8";
  static constexpr const char* SFX_GD9 = "sfx_gd9";
  static constexpr const char* SFX_GD10 = "sfx_gd10";
  static constexpr const char* SFX_GD11 = "sfx_gd11";
  static constexpr const char* SFX_GD12 = "sfx_gd12";
  static constexpr const char* SFX_GD13 = "sfx_gd13";
  static constexpr const char* SFX_GD14 = "sfx_gd14";
  static constexpr const char* SFX_GD15 = "sfx_gd15";
  static constexpr const char* SFX_GD16 = "sfx_gd16";
  static constexpr const char* SFX_GD17 = "sfx_gd17";
  static constexpr const char* SFX_GD18 = "sfx_gd18";
  static constexpr const char* SFX_GD19 = "sfx_gd19";
  static constexpr const char* SFX_GD20 = "sfx_gd20";
  static constexpr const char* SFX_GD21 = "sfx_gd21";
  static constexpr const char* SFX_GD22 = "sfx_gd22";
  static constexpr const char* SFX_GD23 = "sfx_gd23";
  static constexpr const char* SFX_HS1 = "sfx_hs1";
  static constexpr const char* SFX_HS2 = "sfx_hs2";
  static constexpr const char* SFX_HS3 = "sfx_hs3";
  static constexpr const char* SFX_HS4 = "sfx_hs4";
  static constexpr const char* SFX_HS5 = "sfx_hs5";
  static constexpr const char* SFX_HIBERNATE = "sfx_hibernate";
  static constexpr const char* SFX_SHUTDOWN = "sfx_shutdown";
  static constexpr const char* SFX_SNORING = "sfx_snoring";
  static constexpr const char* SFX_YAAY = "sfx_yaay";
  static constexpr const char* SFX_WEEE = "sfx_weee";
  static constexpr const char* SFX_TADA = "sfx_tada";
  static constexpr const char* SFX_OUCH = "sfx_ouch";
  static constexpr const char* SFX_BYEBYE = "sfx_byebye";
  static constexpr const char* SFX_IKNOW = "sfx_iknow";
  static constexpr const char* BYE_SMALL_PERSON = "bye_small_person";
  static constexpr const char* POUNDS = "pounds";
  static constexpr const char* WINNING = "winning";
  static constexpr const char* OOOOPS = "oooops";
  static constexpr const char* SAFE = "safe";
  static constexpr const char* BAG = "bag";
  static constexpr const char* SFX_HIT1 = "sfx_hit1";
  static constexpr const char* SFX_HIT2 = "sfx_hit2";
  static constexpr const char* SFX_HIT3 = "sfx_hit3";
  static constexpr const char* SFX_HIT4 = "sfx_hit4";
  static constexpr const char* SFX_HIT5 = "sfx_hit5";
  static constexpr const char* SFX_HIT6 = "sfx_hit6";
  static constexpr const char* SFX_LAUGH = "sfx_laugh";
  static constexpr const char* SFX_HELLO1 = "sfx_hello1";
  static constexpr const char* SFX_HELLO2 = "sfx_hello2";
  static constexpr const char* SFX_HELLO3 = "sfx_hello3";
  static constexpr const char* SFX_HELLO4 = "sfx_hello4";
  static constexpr const char* SFX_HELLO5 = "sfx_hello5";
  static constexpr const char* SFX_HELLO6 = "sfx_hello6";
  static constexpr const char* SFX_HELLO7 = "sfx_hello7";
  static constexpr const char* SFX_HELLO8 = "sfx_hello8";
  static constexpr const char* SFX_BOING = "sfx_boing";
  static constexpr const char* SFX_HELLOBIRD1 = "sfx_hellobird1";
  static constexpr const char* SFX_HELLOBIRD2 = "sfx_hellobird2";
  static constexpr const char* SFX_PUFF = "sfx_puff";
  static constexpr const char* SFX_BIRDSONG = "sfx_birdsong";
  static constexpr const char* SFX_HIGHFIVECLAP = "sfx_highfiveclap";
  static constexpr const char* SFX_SPIN = "sfx_spin";
  static constexpr const char* SFX_GADGEL_SWIPEHEAD = "sfx_gadgel_swipehead";
  static constexpr const char* SFX_GADGEL_TALKTOME = "sfx_gadgel_talktome";
  static constexpr const char* SFX_GADGEL_TOUCHMYHAND = "sfx_gadgel_touchmyhand";
  static constexpr const char* SFX_GADGEL_SWIPEHAND = "sfx_gadgel_swipehand";
  static constexpr const char* SFX_GADGEL_DANCING = "sfx_gadgel_dancing";
  static constexpr const char* SFX_GADGEL_HIIMGADGEL = "sfx_gadgel_hiimgadgel";
  static constexpr const char* SFX_GADGEL_INEEDASNOOZE = "sfx_gadgel_ineedasnooze";
  static constexpr const char* SFX_GADGEL_BIRDEE = "sfx_gadgel_birdee";
  static constexpr const char* SFX_COUNT1 = "sfx_count1";
  static constexpr const char* SFX_COUNT2 = "sfx_count2";
  static constexpr const char* SFX_COUNT3 = "sfx_count3";
  static constexpr const char* SFX_AMBIENCE = "sfx_ambience";
  static constexpr const char* SFX_UICLICK = "sfx_uiclick";
  static constexpr const char* MUSIC_ARMWAVE = "music_armwave";
  static constexpr const char* MUSIC_ROBOT = "music_robot";
  static constexpr const char* MUSIC_MONKEY = "music_monkey";
  static constexpr const char* MUSIC_NIGHTFEVER = "music_nightfever";
  static constexpr const char* WR_MUSIC = "wr_music";
  static constexpr const char* WR_TICK = "wr_tick";
  static constexpr const char* WR_WHOOSH = "wr_whoosh";
  static constexpr const char* WR_UGH = "wr_ugh";
  static constexpr const char* WR_TADA = "wr_tada";
  static constexpr const char* WR_HIT = "wr_hit";
  static constexpr const char* WR_HIT1 = "wr_hit1";
  static constexpr const char* WR_HIT2 = "wr_hit2";
  static constexpr const char* WR_SCORE_BEST = "wr_score_best";

  // Every constant's name, in declared order.
  static const std::vector<std::string_view>& names();
  // The key of the constant called `name` ("SFX_GD7" -> "sfx_gd7"); nothing for another name.
  static std::optional<std::string> keyForName(std::string_view name);

  struct Registration {
    const char* key;
    const char* clip;   // the sound clip's name in the asset library
    double volume;      // the "volume" option; NO_VOLUME when not given
    bool looping;       // the "looping" option (true) when set; not given otherwise
    bool hasOptions() const { return volume != NO_VOLUME || looping; }
  };
  static constexpr double NO_VOLUME = -1;
  // Whether the clip is one of the robot's spoken lines (the sound table's speech rows): those play
  // on the robot's voice bus, everything else on the app's sounds bus.
  static bool isRobotVoice(std::string_view clip);
  // The registration table, in the order of registration (95 rows).
  static const std::vector<Registration>& registrations();
};
