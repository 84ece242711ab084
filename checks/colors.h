#pragma once
// The colours of the check language: 18 colour names (TYPE, COLOR, TYPE
// STATUSBAR) and the 16-colour palette used when COLOR gives numbers.

#include <cstdint>
#include <string>

namespace quendra::checks {

constexpr int kColourNameCount = 18;
constexpr int kPaletteCount = 16;
constexpr int kDefaultTypeColour = 2;  // BLUE

// Colour number (0..17) of a colour name compared in upper case, or -1.
int ColourNumber(const std::string& name);
// Upper-case name of colour number n, or "" when out of range.
std::string ColourName(int n);
// RGB (0xRRGGBB) of colour number n (0..17), or 0 when out of range.
std::uint32_t ColourRgb(int n);
// RGB of palette entry n (0..15), or 0 when out of range.
std::uint32_t PaletteRgb(int n);

}  // namespace quendra::checks
