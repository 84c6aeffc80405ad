#include "app/view/MainStageView.hpp"

void MainStageView::workOutIndex() {
  if (parent()) index = parent()->getChildIndex(this);
}
