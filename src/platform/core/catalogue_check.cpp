// The checks of a GNU .mo file: the header, the two string tables, the hash table and each string,
// all read in the byte order the magic number gives, with offsets checked against the file's size.
#include "platform/core/catalogue_check.h"

#include <cstdint>

namespace tv {
namespace {

constexpr std::uint32_t Magic = 0x950412de;
constexpr std::uint64_t HeaderSize = 28;          // magic, revision, N, O, T, S, H
constexpr std::uint64_t SystemHeaderSize = 48;    // revision x.1 adds the system-dependent tables
constexpr std::uint64_t SystemStringsField = 36;  // where x.1 keeps its count of such strings

struct Reader {
  std::string_view bytes;
  bool swapped;

  std::uint32_t word(std::uint64_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return swapped ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                   : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  }
};

// The N strings of the table at offset: each length-and-offset pair inside the file, and each string
// inside it with the terminating zero gettext's comparisons rely on.
std::string tableFault(const Reader& in, std::uint64_t count, std::uint64_t offset, const char* name) {
  const std::uint64_t size = in.bytes.size();
  if (offset > size || count * 8 > size - offset)
    return std::string("its ") + name + " table runs past its end";
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t length = in.word(offset + i * 8);
    const std::uint64_t at = in.word(offset + i * 8 + 4);
    if (at + length + 1 > size) return std::string("a string of its ") + name + " table runs past its end";
    if (in.bytes[at + length] != '\0') return std::string("a string of its ") + name + " table is not ended";
  }
  return "";
}

}  // namespace

std::string catalogueFault(std::string_view bytes) {
  if (bytes.size() < HeaderSize) return "its header is cut short";
  Reader in{bytes, false};
  if (in.word(0) != Magic) {
    in.swapped = true;
    if (in.word(0) != Magic) return "it is not a message catalogue";
  }
  const std::uint32_t revision = in.word(4);
  if (revision >> 16 > 1) return "its revision is unknown";
  const std::uint64_t count = in.word(8);
  if (std::string fault = tableFault(in, count, in.word(12), "original"); !fault.empty()) return fault;
  if (std::string fault = tableFault(in, count, in.word(16), "translation"); !fault.empty()) return fault;

  // gettext follows the hash table's entries straight into the tables (an entry is a string's number
  // plus one), and for a number past N into the system-dependent strings, which the game's
  // catalogues never carry.
  std::uint64_t systemStrings = 0;
  if ((revision & 0xffff) != 0) {
    if (bytes.size() < SystemHeaderSize) return "its header is cut short";
    systemStrings = in.word(SystemStringsField);
  }
  if (systemStrings != 0) return "it holds system-dependent strings";
  const std::uint64_t hashSize = in.word(20);
  const std::uint64_t hashOffset = in.word(24);
  if (hashSize == 0) return "";
  if (hashOffset > bytes.size() || hashSize * 4 > bytes.size() - hashOffset)
    return "its hash table runs past its end";
  for (std::uint64_t i = 0; i < hashSize; ++i)
    if (in.word(hashOffset + i * 4) > count) return "its hash table names a string it does not hold";
  return "";
}

}  // namespace tv
