// A reference picture made of tiles: each tile a copy of a screen rectangle (one icon as painted),
// laid out left to right in rows. Compared with a golden PNG of guidanceui/tests/data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IconSheet {
 public:
  IconSheet(int tileWidth, int tileHeight, int columns) : tileWidth_(tileWidth), tileHeight_(tileHeight), columns_(columns) {}

  // Copies the screen rectangle at (x, y) of the tile's size as the next tile.
  void AddScreenTile(int x, int y);
  // The pixels that differ from the golden; -1 when it is missing or has another size. With
  // VELOMAR_UPDATE_GOLDEN set the sheet is written as the golden first; on a difference the
  // sheet is written as "<name>.actual.png" into the working folder.
  int Differences(const std::string& goldenName) const;

 private:
  bool Write(const std::string& path) const;
  int Width() const { return tileWidth_ * columns_; }
  int Height() const;

  int tileWidth_;
  int tileHeight_;
  int columns_;
  std::vector<std::vector<std::uint8_t>> tiles_;  // RGB rows of each tile
};
