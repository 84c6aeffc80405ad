/*
 * Exercises the static view registry: views are registered under string keys, attached to a
 * parent, moved, removed and looked up again. The registry belongs to the current runtime, so each
 * case creates one before it touches the manager. Fixture cases hang their views under a visible
 * "application" view, which itself sits in a plain root container. The last case tests a view by
 * itself, without registry or runtime.
 */
#include "lib/display/view/ViewManager.hpp"

#include <gtest/gtest.h>

#include "lib/display/view/ViewLayer.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

// A view that counts its show and hide calls.
class CountingView : public View {
 public:
  int shows = 0, hides = 0;
  void show() override {
    ++shows;
    View::show();
  }
  void hide() override {
    ++hides;
    View::hide();
  }
};

class ViewManagerTest : public ::testing::Test {
 protected:
  // The base view is attached through a raw container pointer, and the fixture's own shared
  // pointer keeps that container alive for the whole case.
  void SetUp() override {
    root = std::make_shared<rt::Container>();
    ViewManager::addView("application", root.get(), std::make_shared<View>(), true);
  }
  // Declared before root, so it is constructed first and destroyed last; the container never
  // outlives the runtime.
  rt::Runtime runtime;   // each case a run of its own, so a registry of its own
  std::shared_ptr<rt::Container> root;
};

TEST_F(ViewManagerTest, RegisteringShowsThroughShowButHidesWithoutHide) {
  auto shown = std::make_shared<CountingView>();
  auto hidden = std::make_shared<CountingView>();
  ViewManager::addView("a", "application", shown, true, 10, 20);
  ViewManager::addView("b", "application", hidden);
  EXPECT_EQ(shown->shows, 1);
  EXPECT_TRUE(shown->visible);
  // Registering a view as hidden clears its visible flag directly, so an override of hide() does
  // not run, whereas a view registered as visible does go through show().
  EXPECT_EQ(hidden->hides, 0);
  EXPECT_FALSE(hidden->visible);
  EXPECT_DOUBLE_EQ(shown->x, 10);
  EXPECT_DOUBLE_EQ(shown->y, 20);
  // Later views draw above earlier ones under the same parent.
  auto base = ViewManager::getView("application");
  EXPECT_EQ(base->getChildIndex(shown.get()), 0);
  // A hidden view is attached too, and takes its place in the drawing order.
  EXPECT_EQ(base->getChildIndex(hidden.get()), 1);
  EXPECT_EQ(root->getChildIndex(base.get()), 0);
}

TEST_F(ViewManagerTest, ASecondViewUnderAKeyReplacesItInTheMapOnly) {
  auto first = std::make_shared<View>();
  auto second = std::make_shared<View>();
  ViewManager::addView("k", "application", first);
  ViewManager::addView("k", "application", second);
  EXPECT_EQ(ViewManager::getView("k"), second);
  auto base = ViewManager::getView("application");
  // Replacing the key does not detach the first view: both remain children of the base, though the
  // key now finds the second alone.
  EXPECT_EQ(base->numChildren(), 2u);
  EXPECT_GE(base->getChildIndex(first.get()), 0);
}

TEST_F(ViewManagerTest, ChangeParentByKeyContainerOrLayer) {
  auto v = std::make_shared<View>();
  auto other = std::make_shared<rt::Container>();
  ViewManager::addView("v", "application", v);
  ViewManager::changeParent("v", other.get());
  EXPECT_EQ(v->parent(), other.get());
  // Moving to another container also takes the view out of its former parent, where its index
  // becomes -1.
  EXPECT_EQ(ViewManager::getView("application")->getChildIndex(v.get()), -1);
  // Numeric layers attach nothing in this app, and an unknown parent key changes nothing.
  ViewManager::changeParent("v", ViewLayer::OVERLAY);
  ViewManager::changeParent("v", 7u);
  ViewManager::changeParent("v", std::string("nope"));
  EXPECT_EQ(v->parent(), other.get());
  ViewManager::changeParent("v", "application");
  EXPECT_EQ(v->parent(), ViewManager::getView("application").get());
}

TEST_F(ViewManagerTest, RemoveViewDetachesAndForgets) {
  auto v = std::make_shared<View>();
  ViewManager::addView("v", "application", v);
  ViewManager::removeView("v");
  EXPECT_EQ(ViewManager::getView("v"), nullptr);
  // The test still holds the view, so it can see that removal cleared the parent as well as the
  // key.
  EXPECT_EQ(v->parent(), nullptr);
  ViewManager::removeView("never-registered");   // harmless
  EXPECT_EQ(ViewManager::getView("missing"), nullptr);
}

TEST(ViewManager, ANewRunStartsWithNoViews) {
  {
    // The inner scope ends the first runtime before the second is created, and the view registered
    // under "a" must go with it.
    rt::Runtime first;
    ViewManager::addView("a", ViewLayer::OVERLAY, std::make_shared<View>());
    ASSERT_TRUE(ViewManager::getView("a"));
  }
  rt::Runtime second;
  EXPECT_FALSE(ViewManager::getView("a"));
  EXPECT_TRUE(ViewManager::views().empty());
}

TEST(View, BaseTransitionsAndTransformHelpers) {
  View v;
  v.visible = false;
  v.transitionIn();
  EXPECT_TRUE(v.visible);
  v.transitionIn();   // already visible: shown again, nothing else
  EXPECT_TRUE(v.visible);
  v.transitionOut();   // the base class leaves the view visible
  EXPECT_TRUE(v.visible);
  v.setScale(0.5);
  EXPECT_DOUBLE_EQ(v.scaleX, 0.5);
  EXPECT_DOUBLE_EQ(v.scaleY, 0.5);
  EXPECT_DOUBLE_EQ(v.scale(), 0.5);
  v.position(3, 4);
  EXPECT_DOUBLE_EQ(v.x, 3);
  EXPECT_DOUBLE_EQ(v.y, 4);
}

}   // namespace
