// DataCheck: kelo.dat is looked over once, whole, as the window opens and
// before anything is drawn, so that a missing, unreadable or damaged file
// stops the program with one line that names the file and what is wrong
// with it, instead of a window drawn from half a file. Every picture is
// unpacked (its stream whole, its size what it announces) but not turned
// into pixels: the check costs the start little.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

class DataCheck {
 public:
  // The pictures the game draws: every one must be there and whole.
  static std::span<const uint16_t> requiredPictures();

  // Empty when the file holds every required picture whole; else one line
  // naming the file and what is wrong.
  static std::string problem(const std::filesystem::path& file);
};
