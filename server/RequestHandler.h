// RequestHandler: turns one request target into the answer the score server
// sends, using the store. No sockets here, so tests and the fuzzer drive it
// directly; ScoreServer only carries its answers over HTTP.
//
// Answers: a fetch gets 200 with the best 100 as ";NAME,SCORE" records,
// highest first (the game reads at most 8191 bytes; 100 records take at most
// 1600). A submission gets 200 "OK" once the score is committed, also when
// that name already had that score (the game sends an entry again until it
// sees it in a fetched table). The game never reads the answer to a
// submission, but tools and operators do. A query the game would never send
// gets 400 and stores nothing; another path 404; a store failure 500.
#pragma once

#include "server/ScoreStore.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct Reply {
  int status = 500;
  std::string body;
};

class RequestHandler {
public:
  explicit RequestHandler(ScoreStore &store);

  Reply handle(std::string_view target);

  // The fetch answer for the store's current table.
  std::string tableAnswer();

private:
  ScoreStore &store_;
  std::mutex cacheMutex_;
  std::string cachedAnswer_;          // the last table answer built
  std::uint64_t cachedGeneration_ = 0; // store generation it was built from
  bool cacheValid_ = false;
};
