// DataCheck: see DataCheck.h.
#include "app/DataCheck.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/Image.h"
#include "media/VexomZip.h"

namespace {

// Logo, background, tabbed pages, the game, cover page, main menu, name
// entry, page browser and high scores, by their ids in kelo.dat.
constexpr std::array<uint16_t, 139> kRequired = {
    1, 2, 101, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217,
    218, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318,
    320, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 333, 334, 335, 336, 337, 338, 339,
    340, 341, 342, 343, 401, 402, 403, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416,
    417, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 513, 515, 517, 518, 519, 520, 601,
    602, 603, 604, 605, 606, 607, 608, 609, 610, 611, 612, 701, 702, 703, 704, 705, 706, 707, 708,
    709, 710, 711, 712, 713, 901, 902, 903, 904, 905, 906, 907, 908, 909, 910, 911, 912, 913, 914,
    915, 916, 917, 918, 919};

}  // namespace

// The span views a static array of 139 ids, so it stays valid for the whole run.
std::span<const uint16_t> DataCheck::requiredPictures() { return kRequired; }

std::string DataCheck::problem(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::error_code error;
  // A folder is named as such before any open is tried. The error_code keeps is_directory from
  // throwing when the path cannot be examined.
  if (std::filesystem::is_directory(file, error)) return name + " is a folder, not the game's data file";
  // errno is cleared so that a value left by an earlier call is not given as the reason for this
  // failure.
  errno = 0;
  std::ifstream probe(file, std::ios::binary);
  if (!probe.is_open()) {
    const int reason = errno;
    // ifstream does not promise to set errno. When it stays zero, a general reason is given
    // instead.
    return "cannot read " + name + ": " + (reason ? std::strerror(reason) : "it cannot be opened");
  }
  // Read whole, once: every picture is unpacked from memory.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(probe)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2) return name + " is damaged: it is too short to hold a picture list";
  probe.close();

  const VexomZip archive{std::span<const uint8_t>(bytes)};
  if (archive.count() == 0) return name + " is damaged: it lists no pictures";
  // The ids are checked in table order and the check stops at the first missing or unreadable
  // picture, so the line names one problem.
  for (uint16_t id : kRequired) {
    const DirectoryEntry* entry = archive.findEntry(id);
    if (!entry) return name + " is damaged: picture " + std::to_string(id) + " is missing";
    if (!Image::holdsPicture(archive.readEntry(*entry)))
      return name + " is damaged: picture " + std::to_string(id) + " cannot be read";
  }
  return {};
}
