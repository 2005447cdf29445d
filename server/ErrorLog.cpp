// ErrorLog: see ErrorLog.h.
#include "server/ErrorLog.h"

namespace {

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1; };
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

} // namespace

void ErrorLog::hidePasswordOf(std::string_view uri) {
  std::string password = uriPassword(uri);
  if (password.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  secrets_.push_back(password);
  std::string decoded = percentDecoded(password);
  if (decoded != password && !decoded.empty()) secrets_.push_back(decoded);
}

std::string ErrorLog::uriPassword(std::string_view uri) {
  std::size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return {};
  // A password among the query's parameters.
  std::size_t query = uri.find('?');
  if (query != std::string_view::npos) {
    std::string_view params = uri.substr(query + 1);
    for (std::size_t start = 0; start <= params.size();) {
      std::size_t end = params.find('&', start);
      std::string_view param = params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (param.rfind("password=", 0) == 0 && param.size() > 9) return std::string(param.substr(9));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    uri = uri.substr(0, query);
  }
  std::string_view rest = uri.substr(scheme + 3);
  std::size_t at = rest.find('@');
  if (at == std::string_view::npos) return {};
  // The user information ends at the last '@' before the host part.
  std::size_t slash = rest.find('/');
  if (slash != std::string_view::npos && slash < at) return {};
  std::string_view user = rest.substr(0, rest.rfind('@', slash == std::string_view::npos ? rest.size() : slash));
  std::size_t colon = user.find(':');
  if (colon == std::string_view::npos) return {};
  return std::string(user.substr(colon + 1));
}

std::string ErrorLog::redact(std::string_view text) const {
  std::string out(text);
  std::vector<std::string> secrets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    secrets = secrets_;
  }
  for (const std::string &secret : secrets)
    for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3))
      out.replace(at, secret.size(), "***");
  return out;
}

void ErrorLog::report(std::string_view kind, std::string_view text, Clock::time_point now) {
  std::string line;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = kinds_.find(kind);
    if (found != kinds_.end() && now - found->second.lastWritten < kInterval) {
      ++found->second.suppressed;
      return;
    }
    unsigned suppressed = found == kinds_.end() ? 0 : found->second.suppressed;
    if (found == kinds_.end()) found = kinds_.emplace(std::string(kind), Kind{}).first;
    found->second.lastWritten = now;
    found->second.suppressed = 0;
    line = std::string(text);
    if (suppressed > 0)
      line += " (" + std::to_string(suppressed) + " more like it since the last such line)";
  }
  line = "kelo-score-server: " + redact(line) + "\n";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}
