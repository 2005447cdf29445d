// kelo-replay: looks into a replay file and plays its round again by the
// rules alone, for players, reviewers and the score server's operators.
//
//   kelo-replay verify FILE   one JSON object: score, difficulty, levels, frames,
//                             result, valid; exit 0 when the replay is whole and
//                             holds up, 1 (with one line saying why) when not
//   kelo-replay info FILE     the header: who, which seed and difficulty, the claim
//
// The command comes first, as with kelo-archive. Nothing but the rules runs:
// no window, no sound, no network.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "rules/ReplayFile.h"
#include "rules/ReplayVerifier.h"
#include "ToolStart.h"

namespace {

constexpr const char* kUsage =
    "usage: kelo-replay verify FILE\n"
    "       kelo-replay info FILE\n"
    "       kelo-replay --help | --version\n"
    "\n"
    "  verify   plays the round again by the rules alone and prints one JSON\n"
    "           object (score, difficulty, levels, frames, result, valid);\n"
    "           exit 0 when the replay holds up, 1 with the reason when not\n"
    "  info     prints the replay's header: format and rules versions, seed,\n"
    "           difficulty, name, and what it claims\n";

int usage(const std::string& why = {}) {
  if (!why.empty()) std::fprintf(stderr, "kelo-replay: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}

// The file's bytes, at most one more than a replay may have (so a longer
// file is told apart without reading it all); false when it cannot be read.
bool readBounded(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.resize(ReplayFile::kMaxBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return false;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

// A JSON string of a reason, which is ours but may quote a name.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int verify(const std::vector<uint8_t>& bytes, const std::string& path) {
  const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(bytes);
  std::printf("{\"score\":%d,\"difficulty\":%d,\"levels\":%d,\"frames\":%llu,\"result\":%s,\"valid\":%s",
              verdict.outcome.score, verdict.difficulty, verdict.outcome.levels,
              static_cast<unsigned long long>(verdict.frames),
              quoted(std::string(ReplayFile::resultName(verdict.outcome.result))).c_str(),
              verdict.valid ? "true" : "false");
  if (!verdict.valid) std::printf(",\"reason\":%s", quoted(verdict.reason).c_str());
  std::printf("}\n");
  if (verdict.valid) return 0;
  std::fprintf(stderr, "kelo-replay: %s: %s\n", path.c_str(), verdict.reason.c_str());
  return 1;
}

int info(const std::vector<uint8_t>& bytes, const std::string& path) {
  std::string reason;
  const std::optional<ReplayFile> file = ReplayFile::decode(bytes, reason);
  if (!file) {
    std::fprintf(stderr, "kelo-replay: %s: %s\n", path.c_str(), reason.c_str());
    return 1;
  }
  std::printf("format: %u\nrules: %u\nseed: %llu\ndifficulty: %d\nname: %s\nresult: %s\nscore: %u\nlevels: %d\n"
              "frames: %llu\nactions: %zu\nbytes: %zu\n",
              file->formatVersion, file->rulesVersion, static_cast<unsigned long long>(file->seed),
              file->difficulty, file->name.empty() ? "(none yet)" : file->name.c_str(),
              std::string(ReplayFile::resultName(file->result)).c_str(), file->score, file->levels,
              static_cast<unsigned long long>(file->frames), file->steps.size(), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> answered = toolstart::answerHelpOrVersion(args, "kelo-replay", kUsage, KELO_VERSION)) {
    return *answered;
  }
  if (args.empty()) return usage();
  const std::string& command = args[0];
  if (command != "verify" && command != "info") {
    if (args.size() == 2 && (args[1] == "verify" || args[1] == "info")) {
      return usage("the command comes first: kelo-replay " + args[1] + " " + args[0]);
    }
    return usage("unknown command \"" + command + "\"");
  }
  if (args.size() != 2) return usage(command + " takes one FILE");
  std::vector<uint8_t> bytes;
  if (!readBounded(args[1], bytes)) {
    std::fprintf(stderr, "kelo-replay: cannot read %s\n", args[1].c_str());
    return 1;
  }
  return command == "verify" ? verify(bytes, args[1]) : info(bytes, args[1]);
}
