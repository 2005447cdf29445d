// Fuzzes the reading of ScoreList.sav: arbitrary bytes as the file's
// contents, read by the table's own loading code and written back by its
// own saving code, in memory (the save to the disk only adds the durable
// replacement around the same bytes). Whatever the bytes, the table holds
// 100 entries, each named with one to eight of the name entry's letters
// and scored at most 999,999, best first, with caches within the fonts; a
// table read as it was keeps the file's entries in their rows; the file
// written back is the table's 2310 bytes followed by whatever else the
// file held; and reading that back needs no repair, and writing it again
// gives the very same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "scores/ScoreTable.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Without a platform the table has no program folder, so it never opens a
// file of its own: the harness hands it the bytes.
ScoreTable& table() {
  static ScoreTable* shared = [] {
    gInstance = nullptr;
    return new ScoreTable(appContext());
  }();
  return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScoreTable& t = table();
  const std::span<const uint8_t> file(data, size);
  t.loadBytes(file);
  t.prepareAllRows();
  const bool asRead = t.repaired().empty();
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    const ScoreEntry& e = t.entry(k);
    check(e.name[8] == 0);
    check(e.name[0] != 0);
    for (int i = 0; i < 8 && e.name[i] != 0; ++i)
      check((e.name[i] >= u'A' && e.name[i] <= u'Z') || e.name[i] == u'_' || e.name[i] == u'.');
    check(e.score <= ScoreTable::kHighestScore);
    check(k == 0 || t.entry(k - 1).score >= e.score);
    check(!asRead || size <= 10u + 23 * k || e.unsent == data[10 + 23 * k]);
    for (const auto& cell : e.nameGlyphs)
      check((cell[0] == -1 && cell[1] == -1) || (cell[0] >= 0 && cell[0] <= 2 && cell[1] >= 0 && cell[1] <= 9));
    for (int32_t d : e.scoreDigits) check(d >= -1 && d <= 9);
  }
  check(t.topRow() == 0);
  // Some play between load and save.
  t.insert(u"FUZZ", 1u + (size > 3 ? data[3] : 0) * 1000u);
  const std::vector<uint8_t> written = t.saveBytes(file);
  check(written.size() == std::max<std::size_t>(size, ScoreTable::kFileSize));
  check(size <= ScoreTable::kFileSize ||
        std::equal(data + ScoreTable::kFileSize, data + size, written.begin() + ScoreTable::kFileSize));
  // What was written reads back to the same table, with nothing to put right.
  check(t.loadBytes(written));
  check(t.repaired().empty());
  check(t.saveBytes(written) == written);
  return 0;
}
