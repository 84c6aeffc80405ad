/*
 * Builds and attaches the root container; off stage, setupComplete is skipped.
 */
#include "lib/templates/ApplicationMain.hpp"

void ApplicationMain::setupRootContainer(const RootFactory& kind, double) {
  _root = kind();
  addChild(_root);
  if (_root->onStage()) _root->setupComplete();
}
