/*
 * Keeps two separate fixed tables, named colours and a number palette, with lookups that check the
 * range first. A name becomes its position by a linear search, and that position is the number the
 * other named-colour lookups accept. Palette numbers index the other table, so the two must not be
 * mixed: 2 is BLUE by name but 0x008000 in the palette.
 */
#include "checks/colors.h"

#include <array>

#include "core/values/values.h"

namespace quendra::checks {
namespace {

struct NamedColour {
  const char* name;
  std::uint32_t rgb;
};

// The position in this table is the colour number written in check files.
constexpr std::array<NamedColour, kColourNameCount> kColours{{
    {"AQUA", 0x00FFFF},   {"BLACK", 0x000000},  {"BLUE", 0x0000FF},   {"DKGRAY", 0x808080},
    {"FUCHSIA", 0xFF00FF}, {"GRAY", 0x808080},   {"GREEN", 0x008000},  {"LIME", 0x00FF00},
    {"LTGRAY", 0xC0C0C0}, {"MAROON", 0x800000}, {"NAVY", 0x000080},   {"OLIVE", 0x808000},
    {"PURPLE", 0x800080}, {"RED", 0xFF0000},    {"SILVER", 0xC0C0C0}, {"TEAL", 0x008080},
    {"WHITE", 0xFFFFFF},  {"YELLOW", 0xFFFF00},
}};

constexpr std::array<std::uint32_t, kPaletteCount> kPalette{
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

}  // namespace

int ColourNumber(const std::string& name) {
  std::string upper = core::UpperCase(name);
  for (int i = 0; i < kColourNameCount; ++i)
    if (upper == kColours[static_cast<std::size_t>(i)].name) return i;
  return -1;
}

// Numbers keep names apart that share an RGB value: DKGRAY (3) and GRAY (5) are both 0x808080.
std::string ColourName(int n) {
  if (n < 0 || n >= kColourNameCount) return {};
  return kColours[static_cast<std::size_t>(n)].name;
}

std::uint32_t ColourRgb(int n) {
  if (n < 0 || n >= kColourNameCount) return 0;
  return kColours[static_cast<std::size_t>(n)].rgb;
}

std::uint32_t PaletteRgb(int n) {
  if (n < 0 || n >= kPaletteCount) return 0;
  return kPalette[static_cast<std::size_t>(n)];
}

}  // namespace quendra::checks
