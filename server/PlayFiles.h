// PlayFiles: the browser game served from a folder at /play/ (the web
// build's kelo.html, kelo.js, kelo.wasm, kelo.data, music.wav). Each file
// goes out with its content type, an ETag made of its size and time, and
// "Cache-Control: no-cache", so a browser keeps the large files and asks
// again cheaply (304) after the operator puts a new build in place; a
// precompressed NAME.gz beside a file is sent to a browser that takes
// gzip. The page runs threads, which browsers allow only to a page isolated
// from other origins: every answer here carries the two headers that ask
// for that. Only plain names inside the folder are served: nothing with a
// "..", a hidden name or a further folder.
#pragma once

#include "server/RequestHandler.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

class PlayFiles {
public:
  // An empty folder: nothing is served, every /play/ path is not found.
  explicit PlayFiles(std::filesystem::path folder);

  bool enabled() const { return !folder_.empty(); }
  // True for "/play" and every path below "/play/".
  static bool isPlayPath(std::string_view target);
  // The content type for a file's name (by its extension).
  static std::string contentType(std::string_view name);

  // The answer for a /play/ target. ifNoneMatch: the request's
  // If-None-Match (empty if none); gzip: the browser accepts gzip.
  Reply serve(std::string_view target, std::string_view ifNoneMatch, bool gzip);

private:
  struct File {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    std::string etag;
    std::string bytes;
  };
  // The file's bytes, read again only when its size or time changed; null
  // when it is not a readable regular file.
  const File *load(const std::string &name);

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<std::string, File> files_; // by name, as last read
};
