/*
 * Ties each view key to a factory and to the flags that say how an open screen affects the garden,
 * in one compile-time table. The factories are plain function pointers, so the table itself builds
 * no view; one comes into being when a caller invokes row.make(). screens() hands out the whole
 * table in its order, and screenRow() picks a single row out of it by key.
 */
#include "app/Screens.hpp"

#include <memory>

#include "app/model/ViewTypes.hpp"
#include "app/view/BackgroundView.hpp"
#include "app/view/ClipView.hpp"
#include "app/view/ClipsListView.hpp"
#include "app/view/CornerView.hpp"
#include "app/view/CreditsView.hpp"
#include "app/view/GestureView.hpp"
#include "app/view/HUDView.hpp"
#include "app/view/HowToPlayView.hpp"
#include "app/view/InfoPopupView.hpp"
#include "app/view/IntroSequenceView.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/MicrophoneDisabledView.hpp"
#include "app/view/ParentalGateView.hpp"
#include "app/view/RateAppView.hpp"
#include "app/view/ShareAppView.hpp"
#include "app/view/SoundPlaybackView.hpp"
#include "app/view/VisitGadgelView.hpp"
#include "app/view/WhackRatView.hpp"

namespace {

// Each instantiation is an ordinary function of the type ScreenRow::make points to, which is what
// lets a constexpr row hold it. A call makes a new view each time, so whoever calls it must keep
// the pointer.
template <class T>
ViewPtr make() {
  return std::make_shared<T>();
}

using Mic = ScreenRow::Microphone;
using Gestures = ScreenRow::Gestures;

// key, factory, shown at start, covers the garden, microphone, gestures
constexpr ScreenRow ROWS[] = {
    {ViewTypes::BACKGROUND, make<BackgroundView>, false, false, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::STAGE, make<MainStageView>, false, false, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::GESTURES, make<GestureView>, false, false, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::HUD, make<HUDView>, false, false, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::INFO, make<InfoPopupView>, false, true, Mic::Untouched, Gestures::PausedUntilHudBack},
    {ViewTypes::SOUND, make<SoundPlaybackView>, false, false, Mic::Untouched, Gestures::RestUntilRobotBack},
    {ViewTypes::HOWTOPLAY, make<HowToPlayView>, false, true, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::VISITGADGEL, make<VisitGadgelView>, false, true, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::RATEAPP, make<RateAppView>, false, true, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::SHAREAPP, make<ShareAppView>, false, true, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::CREDITS, make<CreditsView>, false, true, Mic::Untouched, Gestures::Untouched},
    {CornerView::KEY, make<CornerView>, false, true, Mic::Untouched, Gestures::Untouched},
    {ClipsListView::KEY, make<ClipsListView>, false, true, Mic::Untouched, Gestures::Untouched},
    {ClipView::KEY, make<ClipView>, false, true, Mic::ShutWhileUp, Gestures::Untouched},
    {ViewTypes::PARENTAL_GATE, make<ParentalGateView>, false, true, Mic::ShutWhileUp, Gestures::Untouched},
    {ViewTypes::NO_MIC, make<MicrophoneDisabledView>, false, true, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::INTRO, make<IntroSequenceView>, true, false, Mic::Untouched, Gestures::Untouched},
    {ViewTypes::WHACK_RAT, make<WhackRatView>, true, false, Mic::Untouched, Gestures::RestUntilRobotBack},
};

}   // namespace

// The table has static storage, so the span and pointers to its rows stay valid as long as the
// program runs.
std::span<const ScreenRow> screens() { return ROWS; }

// Compares the characters, not the pointers, so a key built at run time matches too. Were two rows
// to share a key, the lower one would be found.
const ScreenRow* screenRow(std::string_view key) {
  for (const ScreenRow& row : ROWS)
    if (key == row.key) return &row;
  return nullptr;
}
