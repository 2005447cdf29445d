// The score server's address, a setting of the program: where the online
// exchange sends its scores and fetches the shared table. Plain HTTP, path
// "/Kelo/updateScore_ppc.php"; only the host (and port) can be chosen, from
// the command line (--score-server HOST[:PORT]), the environment
// (KELO_SCORE_SERVER) or the settings file (a "score-server" line). There
// is none until one is chosen: the exchange then says so rather than ask a
// server that is not there.
#pragma once

#include <string>
#include <string_view>

// The environment variable that names the server when the command line does not.
inline constexpr const char* kScoreServerVariable = "KELO_SCORE_SERVER";

// Takes "HOST" or "HOST:PORT" (a name, an IPv4 address or a bracketed IPv6
// address; port 1..65535). Anything else is refused and the setting stays.
bool setScoreServer(std::string_view server);
// The current "HOST[:PORT]"; empty while none is set.
const std::string& scoreServer();
// Back to no server at all.
void clearScoreServer();
// Takes the server from KELO_SCORE_SERVER when it is set; false when it is
// unset or refused.
bool scoreServerFromEnvironment();
// "http://HOST[:PORT]/Kelo/updateScore_ppc.php"; empty while none is set.
std::string scoreServerBaseUrl();
// True when `server` is a host with an optional port that setScoreServer takes.
bool isValidScoreServer(std::string_view server);
