// The score server's address, a setting of the program: where the online
// exchange sends its scores and fetches the shared table. Plain HTTP, path
// "/Kelo/updateScore_ppc.php"; only the host (and port) can be chosen, from
// the command line (--score-server HOST[:PORT]) or the environment
// (KELO_SCORE_SERVER).
#pragma once

#include <string>
#include <string_view>

// The host used when nothing else is set: a score server on this computer.
inline constexpr const char* kDefaultScoreServer = "localhost";
// The environment variable that names the server when the command line does not.
inline constexpr const char* kScoreServerVariable = "KELO_SCORE_SERVER";

// Takes "HOST" or "HOST:PORT" (a name, an IPv4 address or a bracketed IPv6
// address; port 1..65535). Anything else is refused and the setting stays.
bool setScoreServer(std::string_view server);
// The current "HOST[:PORT]".
const std::string& scoreServer();
// Takes the server from KELO_SCORE_SERVER when it is set; false when it is
// unset or refused.
bool scoreServerFromEnvironment();
// "http://HOST[:PORT]/Kelo/updateScore_ppc.php".
std::string scoreServerBaseUrl();
// True when `server` is a host with an optional port that setScoreServer takes.
bool isValidScoreServer(std::string_view server);
