// The position a list model remembers between two visits of its screen.
#pragma once

#include "skin/VirtualDataTextListBox.h"

// Gives the list its provider and puts the remembered first visible and selected entry back
// before the list asks for its rows. The list's selection message, which copies the position into
// the model, must not overwrite it meanwhile: the values are taken first and written back after.
inline void RestoreListPosition(VirtualDataTextListBox& list, ListDataProvider* provider, int& firstVisible,
                                int& selected) {
  const int first = firstVisible;
  const int chosen = selected;
  list.SetDataProvider(provider);
  list.ScrollTo(first);
  list.Select(chosen, false);
  list.Reload(true);
  firstVisible = first;
  selected = chosen;
}
