// Procedure names from the COFF symbol table that the linker leaves in a
// program file (mingw-w64 keeps it unless the file is stripped), so a stack
// line can name the procedure without a PDB. System libraries carry no such
// table; their frames keep module and offset only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tindrel::win32 {

class TCoffSymbols {
 public:
  // Reads the table of a PE file image (its bytes as on disk); empty when the
  // image has none or is malformed.
  explicit TCoffSymbols(std::span<const std::uint8_t> image);
  static TCoffSymbols FromFile(const std::filesystem::path& file);

  bool empty() const noexcept { return functions_.empty(); }

  struct Found {
    std::string name;         // demangled
    std::uint32_t offset;     // of the address from the procedure's start
  };
  // The procedure holding `rva` (an address relative to the image base).
  std::optional<Found> Lookup(std::uint32_t rva) const;

 private:
  struct Function {
    std::uint32_t rva;
    std::string name;
  };
  std::vector<Function> functions_;  // by rva
};

}  // namespace tindrel::win32
