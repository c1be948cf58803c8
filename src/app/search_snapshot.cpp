/*
 * Stores the search in a file beside the index, tied to the table by a token, and reads it back
 * only when the caller's token matches. The file holds a magic number, the token, then what the
 * search saves of itself. The token can be had from the head alone, while the rest is read at once
 * or on a thread started ahead of need.
 */
#include "app/search_snapshot.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tindrel::app {
namespace {

constexpr std::uint64_t kFileMagic = 0x50414E53'4C444E54ull;  // "TNDLSNAP"

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// Works on a copy, as replace_extension changes its path in place: files.db gives files.search in
// the same folder.
std::filesystem::path SearchSnapshotFile(const std::filesystem::path& index_file) {
  return std::filesystem::path(index_file).replace_extension(".search");
}

std::uint64_t NewSnapshotToken() {
  std::random_device device;
  const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::uint64_t token = (std::uint64_t{device()} << 32 | device()) ^ (now * 0x9E3779B97F4A7C15ull);
  // Zero is no token.
  return token == 0 ? 1 : token;
}

void WriteSearchSnapshot(const std::filesystem::path& file, const search::TSearchIndex& index, std::uint64_t token) {
  std::filesystem::path part = file;
  part += ".new";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write the search's snapshot " + Utf8(part));
    out.write(reinterpret_cast<const char*>(&kFileMagic), sizeof kFileMagic);
    out.write(reinterpret_cast<const char*>(&token), sizeof token);
    index.Save(out);
    // Closing writes out what is still buffered, so a full disk may show only here; the check
    // below also catches earlier failed writes, since the stream keeps its error state.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      throw std::runtime_error("cannot write the search's snapshot " + Utf8(part));
    }
  }
  std::error_code error;
  // Until this succeeds, the previous snapshot stays under its name.
  std::filesystem::rename(part, file, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    throw std::runtime_error("cannot put the search's snapshot in place at " + Utf8(file) + ": " + error.message());
  }
}

namespace {

// The token of the file open in `in`, read from its head; 0 for none.
std::uint64_t ReadHead(std::ifstream& in) {
  std::uint64_t magic = 0;
  std::uint64_t token = 0;
  in.read(reinterpret_cast<char*>(&magic), sizeof magic);
  in.read(reinterpret_cast<char*>(&token), sizeof token);
  // A file too short for both numbers fails the stream and so counts as having no token.
  return in && magic == kFileMagic ? token : 0;
}

std::optional<search::TSearchIndex> ReadRest(std::ifstream& in) {
  search::TSearchIndex index;
  if (!index.Restore(in)) return std::nullopt;
  return index;
}

}  // namespace

std::optional<search::TSearchIndex> ReadSearchSnapshot(const std::filesystem::path& file, std::uint64_t token) {
  std::ifstream in(file, std::ios::binary);
  // Zero is refused first, because ReadHead returns it for a foreign file and the two would match.
  if (!in || token == 0 || ReadHead(in) != token) return std::nullopt;
  return ReadRest(in);
}

std::uint64_t SearchSnapshotToken(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return in ? ReadHead(in) : 0;
}

// The head is read before the thread starts, which needs in_ and token_ declared ahead of thread_.
TSnapshotReadAhead::TSnapshotReadAhead(const std::filesystem::path& file)
    : in_(file, std::ios::binary), token_(in_ ? ReadHead(in_) : 0), thread_([this] {
        if (token_ == 0) return;
        try {
          index_ = ReadRest(in_);
        } catch (...) {
          // Out of memory, say: the load reads every row instead.
          index_.reset();
        }
        in_.close();
      }) {}

TSnapshotReadAhead::~TSnapshotReadAhead() {
  if (thread_.joinable()) thread_.join();
}

// Joining first lets index_ be read without a lock. The search is given up on the first call, even
// when the token differs; later calls return nothing.
std::optional<search::TSearchIndex> TSnapshotReadAhead::Take(std::uint64_t token) {
  if (thread_.joinable()) thread_.join();
  std::optional<search::TSearchIndex> index = std::move(index_);
  index_.reset();
  if (!index || token_ != token) return std::nullopt;
  return index;
}

}  // namespace tindrel::app
