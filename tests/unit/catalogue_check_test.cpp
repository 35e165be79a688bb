// The check of a message catalogue before gettext may open it: whole catalogues of either byte
// order pass, and each damage that would crash a lookup or blank a text is named.
#include "platform/core/catalogue_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

// A catalogue laid out as msgfmt lays it: header (room for revision 1's longer one, zero), original
// table, translation table, hash table (three entries naming strings 1 and 2), then the strings.
struct Catalogue {
  std::string bytes;
  bool bigEndian = false;

  // Writes value as four bytes starting at at, lowest byte first, or highest first when bigEndian;
  // 2 becomes 02 00 00 00 or 00 00 00 02. It indexes bytes directly, so at + 3 must already lie
  // inside the string.
  void put(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
  }
};

// The tables sit end to end: the 28-byte header padded to 48, two 8-byte original entries to 64,
// two translation entries to 80, three 4-byte hash entries to 92, where the strings begin.
constexpr std::size_t OriginalsAt = 48, TranslationsAt = 64, HashAt = 80, StringsAt = 92;

Catalogue make(bool bigEndian) {
  const std::vector<std::pair<std::string, std::string>> entries = {{"one", "eins"}, {"two", "zwei"}};
  Catalogue mo{std::string(StringsAt, '\0'), bigEndian};
  // Header word i lands at byte 4 * i: magic, revision 0, string count, original table offset,
  // translation table offset, hash size 3, hash offset. The damages below rewrite these words by
  // their byte offsets.
  const std::uint32_t header[] = {0x950412de, 0, 2, OriginalsAt, TranslationsAt, 3, HashAt};
  for (std::size_t i = 0; i < 7; ++i) mo.put(4 * i, header[i]);
  // Each entry gets its original and then its translation, as a length without the ending zero
  // plus an offset, so "one" sits at 92, "eins" at 96, "two" at 101 and "zwei" at 105, giving 110
  // bytes.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (const auto& [table, text] :
         {std::pair{OriginalsAt, entries[i].first}, {TranslationsAt, entries[i].second}}) {
      mo.put(table + 8 * i, static_cast<std::uint32_t>(text.size()));
      // The offset is read before the append, so it points at the first byte of the string about
      // to be added.
      mo.put(table + 8 * i + 4, static_cast<std::uint32_t>(mo.bytes.size()));
      mo.bytes += text + '\0';
    }
  }
  // Slot 0 holds 2, slot 1 stays 0 and slot 2 holds 1; the damage that writes 3 into slot 1 is
  // refused with two strings held.
  mo.put(HashAt, 2);
  mo.put(HashAt + 8, 1);
  return mo;
}

struct Damage {
  const char* name;
  std::function<void(Catalogue&)> apply;
  const char* fault;  // what the check says; "" for a whole catalogue
};

class CatalogueCheckTest : public ::testing::TestWithParam<bool> {};

TEST_P(CatalogueCheckTest, NamesEachDamageAndPassesWholeCatalogues) {
  // Traced on the 110-byte catalogue: half is 55 bytes, short of the original table's end at 64;
  // cutting 3 bytes leaves "zwei" at 105 without room for its 4 bytes and zero; a length of 2 for
  // "one" finds 'e', not a zero, at byte 94. A count of 0x40000000 times 8 wraps to 0 in 32 bits,
  // yet the expected fault is still a table past the end.
  const Damage damages[] = {
      {"whole", [](Catalogue&) {}, ""},
      {"without a hash table", [](Catalogue& mo) { mo.put(20, 0); }, ""},
      {"revision 1 without system strings", [](Catalogue& mo) { mo.put(4, 1); }, ""},
      {"empty", [](Catalogue& mo) { mo.bytes.clear(); }, "its header is cut short"},
      {"header cut", [](Catalogue& mo) { mo.bytes.resize(27); }, "its header is cut short"},
      {"other magic", [](Catalogue& mo) { mo.put(0, 0x12345678); }, "it is not a message catalogue"},
      {"revision 2", [](Catalogue& mo) { mo.put(4, 0x20000); }, "its revision is unknown"},
      {"cut in half", [](Catalogue& mo) { mo.bytes.resize(mo.bytes.size() / 2); },
       "its original table runs past its end"},
      {"last string cut", [](Catalogue& mo) { mo.bytes.resize(mo.bytes.size() - 3); },
       "a string of its translation table runs past its end"},
      {"last zero cut", [](Catalogue& mo) { mo.bytes.pop_back(); },
       "a string of its translation table runs past its end"},
      {"count too large", [](Catalogue& mo) { mo.put(8, 0x40000000); },
       "its original table runs past its end"},
      {"originals past the end", [](Catalogue& mo) { mo.put(12, 0xfffffff0); },
       "its original table runs past its end"},
      {"translations past the end",
       [](Catalogue& mo) { mo.put(16, static_cast<std::uint32_t>(mo.bytes.size())); },
       "its translation table runs past its end"},
      {"string offset past the end", [](Catalogue& mo) { mo.put(TranslationsAt + 12, 0xffffffff); },
       "a string of its translation table runs past its end"},
      {"string length past the end", [](Catalogue& mo) { mo.put(OriginalsAt, 0xfffffff0); },
       "a string of its original table runs past its end"},
      {"string not ended", [](Catalogue& mo) { mo.put(OriginalsAt, 2); },
       "a string of its original table is not ended"},
      {"hash table past the end", [](Catalogue& mo) { mo.put(20, 0x10000000); },
       "its hash table runs past its end"},
      {"hash entry past the strings", [](Catalogue& mo) { mo.put(HashAt + 4, 3); },
       "its hash table names a string it does not hold"},
      {"system strings", [](Catalogue& mo) { mo.put(4, 1), mo.put(36, 1); },
       "it holds system-dependent strings"},
  };
  // Every damage starts from a fresh catalogue, so no damage carries over into the next, and the
  // trace names the failing one.
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    Catalogue mo = make(GetParam());
    damage.apply(mo);
    EXPECT_EQ(catalogueFault(mo.bytes), damage.fault);
  }
}

// The bool is the bigEndian flag given to make, so every damage runs once in each byte order.
INSTANTIATE_TEST_SUITE_P(ByteOrders, CatalogueCheckTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

}  // namespace
}  // namespace tv
