// SaveFile: reading and replacing the game's save files whatever stands at
// their names. A read never blocks and never opens anything but a plain
// file (a named pipe, a device or a folder is named, not opened), and it
// takes at most the bytes asked for, however long the file is. A
// replacement is atomic (a temporary file beside the file, synced, renamed
// over it, the folder synced), and it happens where a symbolic link leads:
// the player's link, into a synced folder say, stays a link and its target
// gets the new bytes. Nothing that is not a plain file is ever replaced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct SaveFileRead {
  enum class Kind {
    Read,      // a plain file: its first bytes are in `bytes`
    Missing,   // nothing there (or a link to nothing)
    NotPlain,  // a folder, a named pipe, a device, ...: not opened
    Failed,    // there, but it could not be opened or looked at
  };
  Kind kind = Kind::Missing;
  std::vector<uint8_t> bytes;  // at most the limit asked for
  uint64_t size = 0;           // the file's whole length, when read
  bool readError = false;      // a read error, not the limit or the end, cut `bytes` short
  std::string why;             // NotPlain and Failed: what to tell the player
};

// The first `limit` bytes (or fewer) of the plain file at `file`, through
// any symbolic links. `forWriting`: the file must also be open to writing
// (else Failed), as a file the game is about to replace.
SaveFileRead readSaveFile(const std::filesystem::path& file, std::size_t limit, bool forWriting = false);

// Where the bytes of `file` live: the end of its chain of symbolic links,
// or `file` itself. Empty, with `why`, when the chain cannot be followed.
std::filesystem::path resolveSaveFile(const std::filesystem::path& file, std::string& why);

// Replaces the file at the end of `file`'s links with `bytes` (made when
// there is none), keeping the old file's permissions. Empty, or why not;
// then the old file is as it was.
std::string replaceSaveFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Makes an empty plain file where `file` leads, when nothing is there.
// Empty, or why not.
std::string createSaveFile(const std::filesystem::path& file);

// Keeps the file where `file` leads, as it is now, under the same name
// with `suffix` added, replacing an older one: a second name for the same
// bytes, or where the file system has no hard links, a copy of `bytesRead`
// (its bytes as far as they were read). The path kept, or empty when
// nothing could be kept.
std::filesystem::path keepSaveFileAs(const std::filesystem::path& file, const char* suffix,
                                     std::span<const uint8_t> bytesRead);

}  // namespace platform
