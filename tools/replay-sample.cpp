// replay-sample: writes replays for the tests of the tools and the server —
// a round recorded as the game plays it, and forgeries of it — so that no
// replay has to be kept as a file beside the code.
//
//   replay-sample DIR   writes DIR/finished.krpl (hard, eleven levels),
//                       DIR/lost.krpl, DIR/in-play.krpl, DIR/forged-score.krpl
//                       (the claim raised, checksum made to fit),
//                       DIR/damaged.krpl (a byte changed)
#include <cstdio>
#include <fstream>
#include <string>

#include "../rules/tests/replay_fixture.h"

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: replay-sample DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  using replayfixture::play;
  replayfixture::Played finished = play(1, 2, {.pairEvery = 5, .hintEvery = 500});
  finished.file.name = "ANNA";
  const std::vector<uint8_t> finishedBytes = finished.file.encode();
  const replayfixture::Played lost = play(99, 0, {.pairEvery = 600});
  const replayfixture::Played inPlay = play(8, 1, {.pairEvery = 9, .stopAt = 5000});
  ReplayFile forged = finished.file;
  forged.score += 1000;
  std::vector<uint8_t> damaged = finishedBytes;
  damaged[21] ^= 1;
  const bool ok = write(dir + "/finished.krpl", finishedBytes) && write(dir + "/lost.krpl", lost.bytes) &&
                  write(dir + "/in-play.krpl", inPlay.bytes) && write(dir + "/forged-score.krpl", forged.encode()) &&
                  write(dir + "/damaged.krpl", damaged);
  if (!ok) {
    std::fprintf(stderr, "replay-sample: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("%d %d %d\n", ReplayVerifier::outcomeOf(finished.round).score, ReplayVerifier::outcomeOf(lost.round).score,
              ReplayVerifier::outcomeOf(inPlay.round).score);
  return 0;
}
