/*
 * Draws one rectangle spanning the DeviceSettings bounds; cover clears the earlier fill first, so
 * repeated calls do not stack.
 */
#include "lib/display/view/InputBlocker.hpp"

#include "lib/templates/DeviceSettings.hpp"

std::shared_ptr<InputBlocker> InputBlocker::create() {
  auto b = std::make_shared<InputBlocker>();
  b->name = NAME;
  b->cover();
  return b;
}

void InputBlocker::cover() {
  const DeviceSettings& d = DeviceSettings::getInstance();
  clear();
  fillRect(d.left(), d.top(), d.right() - d.left(), d.bottom() - d.top(), 0x000000, 0.001);
}
