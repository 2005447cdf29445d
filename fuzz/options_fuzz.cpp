// Fuzzes the command line and the score-server setting: arbitrary bytes as
// the arguments (split at each zero byte), the first of them also as
// KELO_SCORE_SERVER. Whatever comes in, a command line is taken or refused
// with a message; what is taken holds only sane values; and the server that
// reaches the exchange's URL is a plain host with an optional port, nothing
// that could add a user, a path, a query or a second host.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "scores/ScoreServer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool plainHostAndPort(const std::string& server) {
  for (char c : server) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return !server.empty();
}

// The URL holds the server between "http://" and the fixed path, untouched.
void checkUrl() {
  const std::string url = scoreServerBaseUrl();
  const std::string prefix = "http://";
  const std::string path = "/Kelo/updateScore_ppc.php";
  check(url.rfind(prefix, 0) == 0);
  check(url.size() > prefix.size() + path.size() && url.compare(url.size() - path.size(), path.size(), path) == 0);
  const std::string host = url.substr(prefix.size(), url.size() - prefix.size() - path.size());
  check(host == scoreServer());
  check(plainHostAndPort(host));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }

  // The environment's setting, as the program takes it at start.
  clearScoreServer();
  setenv(kScoreServerVariable, args[0].c_str(), 1);
  const bool taken = scoreServerFromEnvironment();
  check(taken == isValidScoreServer(args[0]));
  check(scoreServer() == (taken ? args[0] : std::string()));
  if (taken) checkUrl();
  else check(scoreServerBaseUrl().empty());

  Options options;
  std::string error;
  const std::vector<std::string> commandLine(args.begin() + 1, args.end());
  if (!parseOptions(commandLine, options, error)) {
    check(!error.empty());
    return 0;
  }
  check(options.scale >= 0 && options.scale <= 16);
  check(options.headless || (options.script.empty() && options.home.empty()));
  // A headless run has something to run (a script or a replay), or only
  // prints and ends.
  check(!options.headless || !options.script.empty() || !options.replay.empty() || options.help || options.version);
  check(options.replay.empty() || !options.autoplay);
  if (!options.scoreServer.empty()) {
    check(isValidScoreServer(options.scoreServer));
    check(setScoreServer(options.scoreServer));
    check(scoreServer() == options.scoreServer);
  }
  // With no server named anywhere the exchange has no URL to ask.
  if (scoreServer().empty())
    check(scoreServerBaseUrl().empty());
  else
    checkUrl();
  return 0;
}
