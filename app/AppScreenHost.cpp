// AppScreenHost: see AppScreenHost.h. The same work as the screen manager's
// forwarding functions, which it calls.
#include "app/AppScreenHost.h"

#include "app/ScreenManager.h"

// The :: reaches the free function of that name. Unqualified, the call would find this member and
// call itself without end.
void AppScreenHost::requestScreen(int index) { ::requestScreen(index); }

void AppScreenHost::saveRound() { ::saveRound(); }

int AppScreenHost::currentScore() const { return ::currentScore(); }

int AppScreenHost::lowestHighScore() const { return ::lowestHighScore(); }

void AppScreenHost::addHighScore(const char16_t* name, uint32_t score) { ::addHighScore(name, score); }

bool AppScreenHost::enterRoundScore(uint32_t score) { return ::enterRoundScore(score); }

// The bool results of these members are handed back just as the screen manager's functions give
// them.
bool AppScreenHost::nameRoundScore(const char16_t* name) { return ::nameRoundScore(name); }

bool AppScreenHost::roundScoreEntered() const { return ::roundScoreEntered(); }

// The name comes back by value, so the caller holds its own string.
std::u16string AppScreenHost::lastPlayerName() const { return ::lastPlayerName(); }
