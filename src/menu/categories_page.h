#pragma once

#include <functional>

#include "platform/core/component.h"

// The categories page. Each category button opens the category's title bar (MainMenuUI::
// CategoriesButton) and hands its number, 1 to 17, to the category gallery.
class CategoriesPage : public engine::Component {
 public:
  // Gallery hook, wired with the category gallery: its SubCategoriesButton(number).
  std::function<void(int number)> onSubCategory;

  void SubCategoriesButton(int number) {
    if (onSubCategory) onSubCategory(number);
  }
};
