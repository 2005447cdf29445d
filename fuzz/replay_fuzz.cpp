// Fuzzes the replay reader and the verifier: whatever the bytes, reading
// and verifying stay inside them, end, and either refuse with a one-line
// reason or agree that the file is whole. Each input is
// tried as it is and with its length and checksum made to fit, so that
// mutations reach the actions and the rules rather than stopping at the
// checksum.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "rules/Crc32.h"
#include "rules/LittleEndian.h"
#include "rules/ReplayFile.h"
#include "rules/ReplayVerifier.h"

namespace {

void check(std::span<const uint8_t> bytes) {
  const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(bytes);
  if (!verdict.valid && (verdict.reason.empty() || verdict.reason.find('\n') != std::string::npos)) std::abort();
  // A file the verifier took is one the reader takes whole.
  std::string reason;
  if (verdict.valid && !ReplayFile::decode(bytes, reason)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(std::span<const uint8_t>(data, size));
  if (size >= ReplayFile::kHeaderSize + 4 && size <= ReplayFile::kMaxBytes) {
    std::vector<uint8_t> fitted(data, data + size);
    littleendian::put32(fitted, 6, static_cast<uint32_t>(size));
    littleendian::put32(fitted, size - 4, crc32::of(std::span<const uint8_t>(fitted).first(size - 4)));
    if (!std::equal(fitted.begin(), fitted.end(), data)) check(fitted);
  }
  return 0;
}
