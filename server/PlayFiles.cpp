// PlayFiles: see PlayFiles.h.
#include "server/PlayFiles.h"

#include <fstream>
#include <sstream>

namespace {

// serve strips these six characters to get the file name, so "/play/kelo.js" gives "kelo.js".
constexpr std::string_view kPrefix = "/play/";

// A name of the folder itself: letters, digits, '-', '_' and '.', not
// starting with a dot.
bool plainName(std::string_view name) {
  // With no '/' or '\\' allowed, a name cannot reach a further folder. The leading-dot test
  // refuses both hidden names and "..". The 128 limit keeps any name short.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool endsWith(std::string_view text, std::string_view end) {
  // The size test comes first because text.size() - end.size() would wrap around for a shorter
  // text.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

PlayFiles::PlayFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool PlayFiles::isPlayPath(std::string_view target) {
  // The query is dropped first, so "/play?x=1" is judged as "/play".
  std::string_view path = target.substr(0, target.find('?'));
  // "/playground" is neither "/play" nor under the "/play/" prefix, so it is not matched.
  return path == "/play" || path.substr(0, kPrefix.size()) == kPrefix;
}

std::string PlayFiles::contentType(std::string_view name) {
  struct Type {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},         {".data", "application/octet-stream"},
      {".wav", "audio/wav"},                 {".png", "image/png"},
      {".css", "text/css; charset=utf-8"},   {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // The first table entry whose extension ends the name wins; none of these extensions ends
  // another one.
  for (const Type &type : kTypes)
    if (endsWith(name, type.extension)) return std::string(type.type);
  return "application/octet-stream";
}

const PlayFiles::File *PlayFiles::load(const std::string &name) {
  std::error_code error;
  std::filesystem::path path = folder_ / name;
  // A missing name, a folder or a stat error all give null, and serve turns null into a 404.
  if (!std::filesystem::is_regular_file(path, error) || error) return nullptr;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return nullptr;
  std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
  if (error) return nullptr;
  auto found = files_.find(name);
  // The cached bytes are reused only while both the size and the write time still match.
  if (found != files_.end() && found->second.size == size && found->second.time == time) return &found->second;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An open that failed leaves in in a failed state without eof, so null is returned instead of an
  // empty file.
  if (!in && !in.eof()) return nullptr;
  File file;
  file.bytes = std::move(bytes).str();
  file.size = file.bytes.size();
  file.time = time;
  std::ostringstream etag;
  // std::hex stays set, so both numbers print in hex. For example, size 255 and a time count of
  // 4096 give "\"ff-1000\"".
  etag << '"' << std::hex << file.size << '-' << time.time_since_epoch().count() << '"';
  file.etag = etag.str();
  // The entry is replaced in place in the std::map, so the returned pointer stays valid while
  // serve holds mutex_.
  return &(files_[name] = std::move(file));
}

Reply PlayFiles::serve(std::string_view target, std::string_view ifNoneMatch, bool gzip) {
  std::string_view path = target.substr(0, target.find('?'));
  // A disabled server answers 404 before the path is looked at.
  if (!enabled()) return Reply{404, "not found\n"};
  // Redirecting to "/play/" makes relative names in the page resolve inside /play/.
  if (path == "/play") {
    Reply moved{301, "moved to /play/\n"};
    moved.headers = "Location: /play/\r\n";
    return moved;
  }
  // The text after the prefix is the name. For example, "/play/kelo.wasm" gives "kelo.wasm", and
  // "/play/" gives "", which becomes kelo.html.
  std::string name(path.substr(kPrefix.size()));
  if (name.empty()) name = "kelo.html";
  if (!plainName(name)) return Reply{404, "not found\n"};

  // The lock covers both loads and the copy of the bytes below, because files_ is shared by all
  // requests.
  std::lock_guard<std::mutex> lock(mutex_);
  const File *file = load(name);
  if (!file) return Reply{404, "not found\n"};
  // The compressed copy counts only while it is as new as the file.
  const File *packed = gzip ? load(name + ".gz") : nullptr;
  // A .gz copy older than the file is ignored, and the plain file is sent.
  if (packed && packed->time < file->time) packed = nullptr;
  const File &sent = packed ? *packed : *file;

  // The type comes from the plain name, so kelo.js.gz still goes out as JavaScript, marked gzip
  // below.
  Reply reply{200, "", contentType(name)};
  reply.cacheControl = "no-cache";
  reply.headers = "ETag: " + sent.etag + "\r\nVary: Accept-Encoding\r\n"
                  "Cross-Origin-Opener-Policy: same-origin\r\nCross-Origin-Embedder-Policy: require-corp\r\n"
                  "X-Content-Type-Options: nosniff\r\n";
  if (packed) reply.headers += "Content-Encoding: gzip\r\n";
  // The plain and gzip copies have different ETags. The request header must equal the sent one
  // exactly, so a list of tags does not match.
  if (!ifNoneMatch.empty() && ifNoneMatch == sent.etag) {
    reply.status = 304;
    reply.contentType.clear();
    return reply;
  }
  // The bytes are copied out of the cache, so the reply does not depend on files_ after the lock
  // is released.
  reply.body = sent.bytes;
  return reply;
}
