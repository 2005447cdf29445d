// ScoreRequest: reads a request target of the score exchange.
// The game writes "?myname=" name "&myscore=" score, with the name escaped as
// a URL query value; we accept exactly those two keys, each once, in either
// order, with strict %XX escapes, and nothing else.
#include "server/ScoreRequest.h"

#include <optional>

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Percent-decodes a query value. A "%" must be followed by two hexadecimal
// digits; "+" is kept as it is (it is no name character, so a name holding it
// is refused later). Returns nothing for a broken escape.
std::optional<std::string> decodeComponent(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 2 >= raw.size()) return std::nullopt;
    int hi = hexValue(raw[i + 1]);
    int lo = hexValue(raw[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

// A score is written the way the game writes it: decimal, no sign, no
// leading zero, 1 to 999999.
std::optional<std::uint32_t> parseScore(std::string_view text) {
  if (text.empty() || text.size() > 6 || text[0] == '0') return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

ScoreRequest invalid(std::string reason) {
  ScoreRequest r;
  r.kind = ScoreRequest::Kind::Invalid;
  r.reason = std::move(reason);
  return r;
}

} // namespace

bool ScoreRequest::isValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

ScoreRequest ScoreRequest::parse(std::string_view target) {
  std::size_t mark = target.find('?');
  std::string_view path = target.substr(0, mark);
  if (path != kPath) {
    ScoreRequest r;
    r.kind = Kind::NotFound;
    return r;
  }
  if (mark == std::string_view::npos) {
    ScoreRequest r;
    r.kind = Kind::Fetch;
    return r;
  }
  std::string_view query = target.substr(mark + 1);
  // An empty query ("path?") asks for nothing but the table, like no query.
  if (query.empty()) {
    ScoreRequest r;
    r.kind = Kind::Fetch;
    return r;
  }
  if (query.size() > kMaxQueryLength) return invalid("query too long");

  std::optional<std::string> name;
  std::optional<std::string> scoreText;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view field = query.substr(start, end - start);
    std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) return invalid("parameter without value");
    std::string_view key = field.substr(0, eq);
    std::optional<std::string> value = decodeComponent(field.substr(eq + 1));
    if (!value) return invalid("bad escape");
    if (key == "myname") {
      if (name) return invalid("myname given twice");
      name = std::move(*value);
    } else if (key == "myscore") {
      if (scoreText) return invalid("myscore given twice");
      scoreText = std::move(*value);
    } else {
      return invalid("unknown parameter");
    }
    start = end + 1;
  }
  if (!name) return invalid("myname missing");
  if (!scoreText) return invalid("myscore missing");
  if (!isValidName(*name)) return invalid("bad name");
  std::optional<std::uint32_t> score = parseScore(*scoreText);
  if (!score) return invalid("bad score");

  ScoreRequest r;
  r.kind = Kind::Submit;
  r.name = std::move(*name);
  r.score = *score;
  return r;
}
