/*
 * Paints the POI icons side by side into one 24-bit surface and tells the fill colour belonging to
 * a category. Both jobs read the same table, which pairs a pictogram with a colour at index
 * category - 1, so the strip and the reported colours cannot drift apart. The strip is built in
 * layers that overwrite one another: the transparent colour everywhere, then each cut-corner
 * square with its darker edge, then the white pictogram. That order has to stay, since a later
 * layer writes just the pixels it covers.
 */
#include "tools/skingen/PoiIconArtwork.h"

#include <cstdint>

#include "graphics/surface/DibSurface.h"

namespace {

constexpr ArtColour kWhite{255, 255, 255};

// The groups' colours: fuel and parking blue, eating brown, lodging indigo, health red, shopping
// orange, culture purple, transport dark grey, services slate.
constexpr ArtColour kBlue{0, 84, 166};
constexpr ArtColour kBrown{150, 80, 20};
constexpr ArtColour kIndigo{50, 60, 140};
constexpr ArtColour kRed{200, 30, 30};
// Shared by the tent, the information letter and one cross: category 11 differs from the red
// crosses of categories 9 and 10 by colour alone.
constexpr ArtColour kGreen{30, 130, 60};
constexpr ArtColour kOrange{220, 100, 0};
constexpr ArtColour kPurple{120, 40, 140};
constexpr ArtColour kDark{60, 60, 60};
constexpr ArtColour kSlate{80, 100, 120};

// The pictograms, 10 x 10, drawn white in the icon's middle.
constexpr int kPictogram = 10;
using Pictogram = const char* [kPictogram];
// Each picture needs exactly ten strings of ten characters. The drawing loop reads all 100
// positions without checking lengths, so a missing string would be a null row and a short one
// would be read past its end. A '#' becomes a white pixel; any other character leaves the fill
// showing.
constexpr Pictogram kPump = {"######....", "#....#.#..", "#....#..#.", "######..#.",
                             "######..#.", "######.##.", "######.#..", "######.#..", "######....", "########.."};
constexpr Pictogram kLetterP = {"#######...", "##....##..", "##.....##.", "##.....##.",
                                "##....##..", "#######...", "##........", "##........", "##........", "##........"};
constexpr Pictogram kCutlery = {"#.#.#...#.", "#.#.#..##.", "#.#.#..##.", "#####..##.",
                                ".###...##.", "..#.....#.", "..#.....#.", "..#.....#.", "..#.....#.", "..#.....#."};
constexpr Pictogram kCup = {"..........", "..#..#....", ".#..#.....", "..........",
                            "#######...", "#######.##", "#######..#", "#######.##", ".#####....", "..###....."};
constexpr Pictogram kGlass = {"##########", ".########.", "..######..", "...####...",
                              "....##....", "....##....", "....##....", "....##....", "...####...", ".########."};
constexpr Pictogram kBed = {"..........", "#.........", "#.........", "#.##......",
                            "#.##.#####", "#.##.#####", "##########", "##########", "#........#", "#........#"};
constexpr Pictogram kTent = {"....##....", "....##....", "...####...", "...#..#...",
                             "..##..##..", "..#....#..", ".##.##.##.", ".#..##..#.", "##.####.##", "##########"};
constexpr Pictogram kCross = {"..........", "...####...", "...####...", "##########",
                              "##########", "##########", "##########", "...####...", "...####...", ".........."};
constexpr Pictogram kShield = {"##########", "##########", "##.####.##", "##..##..##",
                               "##########", ".########.", ".########.", "..######..", "...####...", "....##...."};
constexpr Pictogram kFlame = {"....#.....", "....##....", "...###....", "...####...",
                              "..#####.#.", "..#######.", ".###..###.", ".##....##.", ".##....##.", "..######.."};
constexpr Pictogram kEnvelope = {"..........", "##########", "##......##", "#.#....#.#",
                                 "#..#..#..#", "#...##...#", "#........#", "#........#", "##########", ".........."};
constexpr Pictogram kCoin = {"...####...", ".########.", "###....###", "##..##..##",
                             "##.#.....#", "##.#.....#", "##..##..##", "###....###", ".########.", "...####..."};
constexpr Pictogram kBook = {"..........", "####..####", "#..##.#..#", "#..##.#..#",
                             "#..##.#..#", "#..##.#..#", "#..##.#..#", "#####.####", "##########", ".........."};
// Used by categories 18, 19 and 20; 18 and 20 also share their colour, so their icons are
// identical.
constexpr Pictogram kColumns = {"....##....", "..######..", "##########", "..........",
                                ".#..##..#.", ".#..##..#.", ".#..##..#.", ".#..##..#.", "##########", "##########"};
constexpr Pictogram kStar = {"....##....", "....##....", "...####...", "##########",
                             ".########.", "..######..", "..######..", ".###..###.", ".##....##.", "##......##"};
constexpr Pictogram kLetterI = {"....##....", "....##....", "..........", "..####....",
                                "....##....", "....##....", "....##....", "....##....", "....##....", "..######.."};
constexpr Pictogram kWrench = {".##.......", "#..#......", "#...#.....", ".#..#.....",
                               "..###.....", "....##....", ".....##...", "......##..", ".......##.", "........##"};
constexpr Pictogram kCart = {"#.........", "##########", ".#......#.", ".#......#.",
                             ".########.", "..#.....#.", "..#######.", "..........", "..##...##.", "..##...##."};
constexpr Pictogram kBag = {"...####...", "..#....#..", "..#....#..", "##########",
                            "##########", "##########", "##########", "##########", "##########", ".########."};
constexpr Pictogram kTrain = {"..######..", ".########.", ".#......#.", ".#......#.",
                              ".########.", ".##.##.##.", ".########.", "..#....#..", ".#......#.", "#........#"};
constexpr Pictogram kBus = {"##########", "#..#..#..#", "#..#..#..#", "##########",
                            "##########", "##########", "#.######.#", "##########", ".##....##.", ".##....##."};
constexpr Pictogram kWc = {"..........", "#...#.###.", "#...#.#...", "#.#.#.#...",
                           "#.#.#.#...", "#.#.#.#...", ".#.#..###.", "..........", "..........", ".........."};
constexpr Pictogram kCar = {"..........", "..........", "..######..", ".#..##..#.",
                            "##########", "##########", "##########", ".##....##.", ".##....##.", ".........."};

// One icon's recipe; several categories may point at the same pictogram.
struct IconSpec {
  // Points at the first row of a constant picture above. The array's length is lost here, so the
  // reader has to rely on kPictogram rows being present.
  const char* const* pictogram;
  ArtColour colour;
};

// By category code, 1 to kPoiIcons.
constexpr IconSpec kIcons[kPoiIcons] = {
    {kPump, kBlue},       {kLetterP, kBlue},   {kCutlery, kBrown},  {kCutlery, kBrown},  {kCup, kBrown},
    {kGlass, kBrown},     {kBed, kIndigo},     {kTent, kGreen},     {kCross, kRed},      {kCross, kRed},
    {kCross, kGreen},     {kShield, kIndigo},  {kFlame, kRed},      {kEnvelope, kSlate}, {kCoin, kSlate},
    {kBook, kPurple},     {kBook, kPurple},    {kColumns, kSlate},  {kColumns, kPurple}, {kColumns, kSlate},
    {kStar, kPurple},     {kLetterI, kGreen},  {kWrench, kSlate},   {kCart, kOrange},    {kBag, kOrange},
    {kBag, kOrange},      {kTrain, kDark},     {kBus, kDark},       {kWc, kSlate},       {kCar, kDark},
};

// Writes one pixel straight into the surface's memory, with the bytes in blue, green, red order as
// a 24-bit DIB stores them. Rows are found by the stride, which may include padding, and pixels by
// three bytes each: x = 21 starts at byte 63 of its row. Coordinates are not checked, so callers
// must keep them within the surface.
void Put(Surface* surface, int x, int y, ArtColour c) {
  std::uint8_t* pixel = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride() + x * 3;
  pixel[0] = c.blue;
  pixel[1] = c.green;
  pixel[2] = c.red;
}

// Halves each channel, rounding down: the blue 0, 84, 166 becomes 0, 42, 83. The casts are needed
// because the division yields int, which braces would refuse to narrow.
ArtColour Darker(ArtColour c) {
  return ArtColour{static_cast<std::uint8_t>(c.red / 2), static_cast<std::uint8_t>(c.green / 2),
                   static_cast<std::uint8_t>(c.blue / 2)};
}

// Inside the square with two pixels cut off each corner.
bool Inside(int x, int y) {
  // Positions beyond the square count as outside, which OnEdge relies on when it asks about
  // neighbours at -1 or kPoiIconSize.
  if (x < 0 || y < 0 || x >= kPoiIconSize || y >= kPoiIconSize) return false;
  // Distance to the nearer side, mirrored about the middle: x = 9 and x = 10 both give 9, x = 19
  // gives 0. One test thus serves all four corners.
  const int dx = x < kPoiIconSize / 2 ? x : kPoiIconSize - 1 - x;
  const int dy = y < kPoiIconSize / 2 ? y : kPoiIconSize - 1 - y;
  // Drops three pixels per corner: at the top left (0,0), (1,0) and (0,1), whose sums are below 2,
  // while (1,1) and (2,0) stay.
  return dx + dy >= 2;
}

// True when a direct neighbour lies outside, giving a line one pixel thick that follows the cut
// corners: (1,1) is edge because (0,1) is outside. It says nothing useful about pixels that are
// themselves outside, so Inside has to be asked first.
bool OnEdge(int x, int y) { return !Inside(x - 1, y) || !Inside(x + 1, y) || !Inside(x, y - 1) || !Inside(x, y + 1); }

}  // namespace

// The bare name; the folder is for the caller to add.
std::string PoiIconFile() { return "PoiIcons.png"; }

// Category 1 reads entry 0 and category 30 entry 29. Other codes, such as 0 or 36, get the
// transparent colour instead of reading beyond the table.
ArtColour PoiIconColour(int category) {
  return category >= 1 && category <= kPoiIcons ? kIcons[category - 1].colour : kPoiIconTransparent;
}

// The caller owns the returned surface. Icons follow the table's order, so moving an entry moves
// its picture in the strip.
SurfacePtr DrawPoiIconStrip() {
  const int width = kPoiIconSize * kPoiIcons;
  SurfacePtr surface(CreateDibSurface(width, kPoiIconSize, PixelFormats::kRgb24));
  // Put writes through GetBits, so a surface without reachable pixels is given up here, before the
  // first write.
  if (surface == nullptr || surface->GetBits() == nullptr) return nullptr;
  // The background must come first: the cut corners are never painted later and keep this colour.
  for (int y = 0; y < kPoiIconSize; ++y) {
    for (int x = 0; x < width; ++x) Put(surface.get(), x, y, kPoiIconTransparent);
  }
  // (20 - 10) / 2 = 5, so the pictogram covers pixels 5 to 14 and stays clear of the edge line.
  // The same offset serves across and down, as both icon and pictogram are square.
  constexpr int kPictogramLeft = (kPoiIconSize - kPictogram) / 2;
  for (int i = 0; i < kPoiIcons; ++i) {
    // Category 3 has i = 2 and starts at x = 40.
    const int left = i * kPoiIconSize;
    for (int y = 0; y < kPoiIconSize; ++y) {
      for (int x = 0; x < kPoiIconSize; ++x) {
        // The shape tests take coordinates within the icon; left is added just for the write, so a
        // neighbouring icon never affects an edge.
        if (Inside(x, y)) Put(surface.get(), left + x, y, OnEdge(x, y) ? Darker(kIcons[i].colour) : kIcons[i].colour);
      }
    }
    // Runs after the fill, which would otherwise cover the white pixels.
    for (int y = 0; y < kPictogram; ++y) {
      for (int x = 0; x < kPictogram; ++x) {
        if (kIcons[i].pictogram[y][x] == '#') Put(surface.get(), left + kPictogramLeft + x, kPictogramLeft + y, kWhite);
      }
    }
  }
  return surface;
}
