// Fixed: the game's 16.16 fixed-point number. Every position, size and
// source offset handed to the canvas is Fixed and becomes whole pixels by an
// arithmetic shift right of 16; pen positions are whole pixels as Fixed.
#pragma once

#include <cstdint>

using Fixed = int32_t;

constexpr Fixed toFixed(int pixels) { return static_cast<Fixed>(static_cast<uint32_t>(pixels) << 16); }
constexpr int fixedToInt(Fixed value) { return value >> 16; }
