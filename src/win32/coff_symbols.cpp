/*
 * Reads function names and addresses from the COFF symbol table of a PE image and finds the
 * function for an address. The constructor follows the headers to the sections, symbols and
 * strings, checks the bounds of each part before reading it, and leaves the list empty if a check
 * fails. Names are stored as found and demangled in Lookup, so the cost falls on the names asked
 * for.
 */
#include "win32/coff_symbols.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace tindrel::win32 {
namespace {

// Little-endian access to the image. U16, U32 and At do not check bounds, so a Has covering the
// range must come first.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Subtracting instead of adding at + size keeps a huge size from wrapping round and passing.
  bool Has(size_t at, size_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }
  std::uint16_t U16(size_t at) const { return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8)); }
  std::uint32_t U32(size_t at) const { return static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16); }
  const std::uint8_t* At(size_t at) const { return bytes_.data() + at; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// __cxa_demangle allocates with malloc, hence std::free. A name that is not mangled, such as a C
// function's, comes back as it is.
std::string Demangled(const std::string& name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                    &std::free);
  return status == 0 && plain ? std::string(plain.get()) : name;
}

// Text up to its terminating zero, or `limit` bytes.
std::string TerminatedText(const std::uint8_t* bytes, size_t limit) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), limit);
  return std::string(text.substr(0, text.find('\0')));
}

constexpr size_t kSymbolSize = 18;
constexpr size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kFunctionType = 0x20;

}  // namespace

TCoffSymbols::TCoffSymbols(std::span<const std::uint8_t> image) {
  const Reader r(image);
  if (!r.Has(0, 0x40) || r.U16(0) != 0x5A4D) return;  // "MZ"
  const size_t pe = r.U32(0x3C);
  // 24 bytes are the four-byte signature and the 20-byte file header.
  if (!r.Has(pe, 24) || r.U32(pe) != 0x00004550) return;  // "PE\0\0"
  const size_t file_header = pe + 4;
  const size_t section_count = r.U16(file_header + 2);
  const size_t symbol_table = r.U32(file_header + 8);
  const size_t symbol_count = r.U32(file_header + 12);
  // The section headers follow the optional header, whose size varies and is read from the file
  // header.
  const size_t sections = file_header + 20 + r.U16(file_header + 16);
  if (symbol_table == 0 || symbol_count == 0 || !r.Has(sections, section_count * kSectionHeaderSize)) return;
  // The extra 4 bytes hold the size of the string table, which directly follows the symbols.
  if (!r.Has(symbol_table, symbol_count * kSymbolSize + 4)) return;
  const size_t strings = symbol_table + symbol_count * kSymbolSize;
  const size_t strings_size = r.U32(strings);
  if (!r.Has(strings, strings_size)) return;

  for (size_t i = 0; i < symbol_count; ++i) {
    const size_t symbol = symbol_table + i * kSymbolSize;
    const auto section = static_cast<std::int16_t>(r.U16(symbol + 12));
    const std::uint16_t type = r.U16(symbol + 14);
    const size_t aux = r.At(symbol + 17)[0];
    // Section numbers count from 1; zero and negative ones mark symbols that lie in no section.
    if (type == kFunctionType && section > 0 && static_cast<size_t>(section) <= section_count) {
      std::string name;
      // Four zero bytes mean a long name, kept in the string table at the offset that follows.
      // Otherwise the name sits in the eight bytes themselves, with no terminator when it fills
      // them.
      if (r.U32(symbol) == 0) {
        const size_t offset = r.U32(symbol + 4);
        if (offset < strings_size) {
          name = TerminatedText(r.At(strings + offset), strings_size - offset);
        }
      } else {
        name = TerminatedText(r.At(symbol), 8);
      }
      // A symbol's value is relative to its section: section 0x1000 and value 0x250 give 0x1250.
      const std::uint32_t section_rva = r.U32(sections + (static_cast<size_t>(section) - 1) * kSectionHeaderSize + 12);
      if (!name.empty()) functions_.push_back(Function{section_rva + r.U32(symbol + 8), std::move(name)});
    }
    // Auxiliary records take up whole slots and would be misread as symbols. With one of them at i
    // = 10, the next symbol read is 12.
    i += aux;
  }
  // Lookup's binary search depends on this order.
  std::sort(functions_.begin(), functions_.end(), [](const Function& a, const Function& b) { return a.rva < b.rva; });
}

TCoffSymbols TCoffSymbols::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return TCoffSymbols(bytes);
}

// Takes the last function starting at or before rva: with starts 0x1000 and 0x1250, 0x1260 gives
// the second at offset 0x10, and 0xFFF gives nothing.
std::optional<TCoffSymbols::Found> TCoffSymbols::Lookup(std::uint32_t rva) const {
  auto after = std::upper_bound(functions_.begin(), functions_.end(), rva,
                                [](std::uint32_t value, const Function& f) { return value < f.rva; });
  if (after == functions_.begin()) return std::nullopt;
  const Function& function = *std::prev(after);
  return Found{Demangled(function.name), rva - function.rva};
}

}  // namespace tindrel::win32
