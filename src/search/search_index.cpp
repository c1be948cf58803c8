#include "search/search_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "text/case_fold.h"

namespace tindrel::search {
namespace {

constexpr unsigned kFeatures = 80;
constexpr std::size_t kTailLimit = 256;
// Rebuild everything once dead slots or dead text outweigh the living.
constexpr std::size_t kDeadSlack = 4096;
constexpr std::size_t kGarbageSlack = std::size_t{1} << 20;

// Columns 0-31: single bytes; each letter gets a column of its own, digits
// share two, the separators one, other bytes (UTF-8 of Chinese) three. A
// byte of its own column filters little: most texts hold most letters.
unsigned UnigramBit(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 26u + (c - '0') % 2u;
  switch (c) {
    case ' ':
    case '.':
    case '-':
    case '_': return 28;
    default: return 29u + c % 3u;
  }
}

// Columns 32-79: byte pairs and triples, hashed. Each column costs 1 bit a
// slot (125 KB a million entries); these few still leave the text of few
// slots to be looked at.
unsigned GramBit(std::uint32_t packed) {
  const std::uint64_t h = packed * 0x9E3779B97F4A7C15ull;
  return 32u + static_cast<unsigned>((h >> 32) % (kFeatures - 32));
}

template <typename F>
void ForEachFeature(std::string_view s, F&& f) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    f(UnigramBit(p[i]));
    if (i + 1 < n) f(GramBit(p[i] | (std::uint32_t{p[i + 1]} << 8) | (2u << 24)));
    if (i + 2 < n) f(GramBit(p[i] | (std::uint32_t{p[i + 1]} << 8) | (std::uint32_t{p[i + 2]} << 16) | (3u << 24)));
  }
}

// NaN (never stored, but never let it break the order) goes last.
double OrderHot(double hot) { return std::isnan(hot) ? -std::numeric_limits<double>::infinity() : hot; }

// The first eight bytes of a name as a big-endian number: comparing these
// decides most name comparisons without touching the arena.
std::uint64_t NamePrefix(std::string_view name) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    v <<= 8;
    if (i < name.size()) v |= static_cast<unsigned char>(name[i]);
  }
  return v;
}

void AppendNumber(std::string& to, std::size_t value) {
  do {
    const auto low = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
    to.push_back(static_cast<char>(value != 0 ? low | 0x80 : low));
  } while (value != 0);
}

std::size_t ReadNumber(const char*& at) {
  std::size_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

std::uint32_t CheckedOffset(std::size_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("search index: text arena over 4 GiB");
  return static_cast<std::uint32_t>(value);
}

// Save's layout: a head of sizes with a checksum of its own, then the
// arrays, then a checksum of them all.
constexpr std::uint64_t kSaveMagic = 0x31484352'41455354ull;  // "TSEARCH1"
constexpr std::uint32_t kSaveVersion = 2;

struct TSaveHead {
  std::uint64_t magic;
  std::uint32_t version;
  std::uint32_t slot_bytes;  // a change of the slot's layout shows here
  std::uint64_t slots;
  std::uint64_t words;  // 64-slot words of each bit column
  std::uint64_t arena;
  std::uint64_t segments;
  std::uint64_t cells;
  std::uint64_t cells_used;
  std::uint64_t alive_count;
  std::uint64_t garbage;
};

// A checksum of what was saved, so that a file cut short or damaged is
// never taken for the structure. Not against tampering: the file is the
// user's own, beside the database it mirrors.
class TChecksum {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      Mix(w);
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, p + i, size - i);
    Mix(rest ^ (std::uint64_t{size} << 3));
  }
  std::uint64_t Value() const { return h_; }

 private:
  void Mix(std::uint64_t w) { h_ = std::rotl((h_ ^ w) * 0x9E3779B97F4A7C15ull, 31); }
  std::uint64_t h_ = 0x6A09E667F3BCC909ull;
};

class TSaveWriter {
 public:
  explicit TSaveWriter(std::ostream& out) : out_(out) {}
  void Write(const void* data, std::size_t size) {
    sum_.Add(data, size);
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  void WriteSum() {
    const std::uint64_t sum = sum_.Value();
    out_.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    sum_ = TChecksum();
  }

 private:
  std::ostream& out_;
  TChecksum sum_;
};

class TSaveReader {
 public:
  explicit TSaveReader(std::istream& in) : in_(in) {}
  bool Read(void* data, std::size_t size) {
    if (size == 0) return true;
    if (!in_.read(static_cast<char*>(data), static_cast<std::streamsize>(size))) return false;
    sum_.Add(data, size);
    return true;
  }
  bool SumMatches() {
    std::uint64_t sum = 0;
    const bool read = static_cast<bool>(in_.read(reinterpret_cast<char*>(&sum), sizeof sum));
    const bool matches = read && sum == sum_.Value();
    sum_ = TChecksum();
    return matches;
  }

 private:
  std::istream& in_;
  TChecksum sum_;
};

}  // namespace

// ---- IdMap ----

std::size_t TSearchIndex::IdMap::Home(std::int32_t id) const {
  const std::uint32_t h = static_cast<std::uint32_t>(id) * 0x9E3779B9u;
  return static_cast<std::size_t>((std::uint64_t{h} * cells_.size()) >> 32);
}

std::size_t TSearchIndex::IdMap::Locate(std::int32_t id, const std::vector<Slot>& slots) const {
  const std::size_t n = cells_.size();
  if (n == 0) return n;
  for (std::size_t i = Home(id);; i = i + 1 == n ? 0 : i + 1) {
    const std::uint32_t c = cells_[i];
    if (c == kNone) return n;
    if (c != kErased && slots[c].id == id) return i;
  }
}

std::uint32_t TSearchIndex::IdMap::Find(std::int32_t id, const std::vector<Slot>& slots) const {
  const std::size_t i = Locate(id, slots);
  return i == cells_.size() ? kNone : cells_[i];
}

std::size_t TSearchIndex::IdMap::CellOf(std::int32_t id, const std::vector<Slot>& slots) const {
  const std::size_t i = Locate(id, slots);
  if (i == cells_.size()) throw std::logic_error("search index: an indexed id has no cell");
  return i;
}

void TSearchIndex::IdMap::Assign(std::int32_t id, std::uint32_t slot, const std::vector<Slot>& slots) {
  if (const std::size_t i = Locate(id, slots); i != cells_.size()) {
    cells_[i] = slot;
    return;
  }
  // At most three cells in four in use, so that probes stay short.
  if ((used_ + 1) * 4 > cells_.size() * 3) {
    std::size_t living = 0;
    for (const std::uint32_t c : cells_) living += (c != kNone && c != kErased) ? 1 : 0;
    Rehash(std::max<std::size_t>(64, (living + 1) * 2), slots);
  }
  const std::size_t n = cells_.size();
  std::size_t i = Home(id);
  while (cells_[i] != kNone && cells_[i] != kErased) i = i + 1 == n ? 0 : i + 1;
  if (cells_[i] == kNone) ++used_;
  cells_[i] = slot;
}

void TSearchIndex::IdMap::Erase(std::int32_t id, const std::vector<Slot>& slots) {
  if (const std::size_t i = Locate(id, slots); i != cells_.size()) cells_[i] = kErased;
}

void TSearchIndex::IdMap::Reserve(std::size_t count, const std::vector<Slot>& slots) {
  const std::size_t wanted = std::max<std::size_t>(64, count * 4 / 3 + 1);
  if (wanted > cells_.size()) Rehash(wanted, slots);
}

void TSearchIndex::IdMap::Rehash(std::size_t cells, const std::vector<Slot>& slots) {
  std::vector<std::uint32_t> old(cells, kNone);
  old.swap(cells_);
  used_ = 0;
  for (const std::uint32_t c : old) {
    if (c == kNone || c == kErased) continue;
    std::size_t i = Home(slots[c].id);
    while (cells_[i] != kNone) i = i + 1 == cells_.size() ? 0 : i + 1;
    cells_[i] = c;
    ++used_;
  }
}

// ---- TSearchIndex ----

TSearchIndex::TSearchIndex() { EnsureCapacity(1); }

TSearchIndex::TTexts TSearchIndex::Texts(const Slot& s) const {
  const char* const head = arena_.data() + s.text_off;
  const char* at = head;
  const std::size_t text_len = ReadNumber(at);
  const std::size_t name_field = ReadNumber(at);
  const std::size_t name_len = name_field >> 1;
  const std::string_view text(at, text_len);
  if ((name_field & 1) != 0) {
    return {text, std::string_view(at + text_len, name_len), static_cast<std::size_t>(at - head) + text_len + name_len};
  }
  return {text, std::string_view(at, name_len), static_cast<std::size_t>(at - head) + std::max(text_len, name_len)};
}

bool TSearchIndex::Before(const Slot& a, const Slot& b) const {
  const double ha = OrderHot(a.hot);
  const double hb = OrderHot(b.hot);
  if (ha != hb) return ha > hb;
  const int c = Name(a).compare(Name(b));
  if (c != 0) return c < 0;
  return a.id < b.id;
}

// Growth by a quarter, not by doubling: at a million entries a doubling
// would hold tens of megabytes that are never used.
void TSearchIndex::EnsureCapacity(std::size_t slots) {
  if (slots > slots_.capacity()) slots_.reserve(std::max(slots, slots_.capacity() + slots_.capacity() / 4));
  const std::size_t words = (slots + 63) / 64;
  if (words <= words_cap_) return;
  const std::size_t cap = std::max({words, words_cap_ + words_cap_ / 4, std::size_t{16}});
  std::vector<std::uint64_t> bits(kFeatures * cap, 0);
  for (unsigned f = 0; f < kFeatures && words_cap_ > 0; ++f) {
    std::copy_n(bits_.begin() + static_cast<std::ptrdiff_t>(f * words_cap_), words_cap_,
                bits.begin() + static_cast<std::ptrdiff_t>(f * cap));
  }
  bits_.swap(bits);
  alive_.resize(cap, 0);
  alive_.shrink_to_fit();
  words_cap_ = cap;
}

void TSearchIndex::ReserveText(std::size_t more) {
  const std::size_t needed = arena_.size() + more;
  if (needed > arena_.capacity()) arena_.reserve(std::max(needed, arena_.capacity() + arena_.capacity() / 4));
}

void TSearchIndex::SetBits(std::uint32_t slot) {
  const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
  std::uint64_t* column_word = bits_.data() + slot / 64;
  ForEachFeature(Text(slots_[slot]), [&](unsigned f) { column_word[f * words_cap_] |= bit; });
  alive_[slot / 64] |= bit;
}

void TSearchIndex::ClearBits(std::uint32_t begin, std::uint32_t end) {
  if (begin >= end) return;
  const std::size_t first_word = begin / 64;
  const std::size_t last_word = (end - 1) / 64;
  const std::uint64_t first_mask = ~std::uint64_t{0} << (begin % 64);
  const std::uint64_t last_mask = end % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (end % 64)) - 1;
  const auto clear = [&](std::uint64_t* column) {
    if (first_word == last_word) {
      column[first_word] &= ~(first_mask & last_mask);
      return;
    }
    column[first_word] &= ~first_mask;
    std::fill(column + first_word + 1, column + last_word, 0);
    column[last_word] &= ~last_mask;
  };
  for (unsigned f = 0; f < kFeatures; ++f) clear(bits_.data() + f * words_cap_);
  clear(alive_.data());
}

void TSearchIndex::Append(const index::TFileData& entry) {
  EnsureCapacity(slots_.size() + 1);
  // The texts are lowered aside first: lower-casing may change a length a
  // little either way, and the lengths go ahead of the texts.
  thread_local std::string lowered;
  lowered.clear();
  const std::string_view full = entry.FullName;
  const bool name_heads_text = full.starts_with(entry.FileName) &&
                               (full.size() == entry.FileName.size() ||
                                (static_cast<unsigned char>(full[entry.FileName.size()]) & 0xC0) != 0x80);
  std::size_t text_len = 0;
  std::size_t name_len = 0;
  if (name_heads_text) {
    // The usual case: the name heads the search text, so it is stored once
    // (lower-cased in two pieces split between two characters).
    text::AppendToLower(lowered, entry.FileName);
    name_len = lowered.size();
    text::AppendToLower(lowered, full.substr(entry.FileName.size()));
    text_len = lowered.size();
  } else {
    text::AppendToLower(lowered, entry.FullName);
    text_len = lowered.size();
    text::AppendToLower(lowered, entry.FileName);
    name_len = lowered.size() - text_len;
  }
  ReserveText(lowered.size() + 20);
  Slot s{};
  s.id = entry.FileId;
  s.hot = entry.Hot;
  s.text_off = CheckedOffset(arena_.size());
  AppendNumber(arena_, text_len);
  AppendNumber(arena_, name_len * 2 + (name_heads_text ? 0 : 1));
  arena_.append(lowered);
  CheckedOffset(arena_.size());
  const auto slot = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back(s);
  // Under bulk the tail's bits are left for EndBulk, which sets them once
  // the tail is sorted; until then the tail is scanned without them.
  if (bulk_) {
    alive_[slot / 64] |= std::uint64_t{1} << (slot % 64);
  } else {
    SetBits(slot);
  }
  ids_.Assign(s.id, slot, slots_);
  ++alive_count_;
}

void TSearchIndex::Kill(std::uint32_t slot) {
  alive_[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
  --alive_count_;
  garbage_ += ArenaBytes(slots_[slot]);
}

void TSearchIndex::BeginBulk(std::size_t expected_rows) {
  bulk_ = true;
  if (expected_rows == 0) return;
  EnsureCapacity(slots_.size() + expected_rows);
  ids_.Reserve(alive_count_ + expected_rows, slots_);
}

void TSearchIndex::EndBulk() {
  bulk_ = false;
  FlushTail();
  MaybeCompact();
}

void TSearchIndex::RowStored(const index::TFileData& entry) {
  if (const std::uint32_t old = ids_.Find(entry.FileId, slots_); old != IdMap::kNone) Kill(old);
  Append(entry);
  if (bulk_) return;
  if (slots_.size() - TailBegin() >= kTailLimit) FlushTail();
  MaybeCompact();
}

void TSearchIndex::RowDeleted(std::int32_t file_id) {
  const std::uint32_t slot = ids_.Find(file_id, slots_);
  if (slot == IdMap::kNone) return;
  ids_.Erase(file_id, slots_);
  Kill(slot);
  if (!bulk_) MaybeCompact();
}

void TSearchIndex::HotDivided(double divisor) {
  // Division keeps the order of unequal values but may make neighbours
  // equal, and then their names decide. Neighbours equal before keep their
  // order, so a run of equal Hot is re-sorted only when it joined values
  // that were unequal: otherwise no name is compared (a million of them
  // at start-up, when the decay is due).
  for (const Segment& seg : segments_) {
    std::uint32_t run_begin = seg.begin;
    bool joined = false;
    bool first = true;
    double prev_before = 0;
    double prev_after = 0;
    for (std::uint32_t i = seg.begin; i < seg.end; ++i) {
      if (!IsAlive(i)) continue;
      const double before = OrderHot(slots_[i].hot);
      slots_[i].hot /= divisor;
      const double after = OrderHot(slots_[i].hot);
      if (!first && after != prev_after) {
        if (joined) ResortRange(run_begin, i);
        run_begin = i;
        joined = false;
      } else if (!first && before != prev_before) {
        joined = true;
      }
      prev_before = before;
      prev_after = after;
      first = false;
    }
    if (joined) ResortRange(run_begin, seg.end);
  }
  // The tail is in no order; dead slots are never compared.
  for (std::uint32_t i = TailBegin(); i < slots_.size(); ++i) slots_[i].hot /= divisor;
}

void TSearchIndex::ResortRange(std::uint32_t begin, std::uint32_t end) {
  std::vector<Slot> living;
  for (std::uint32_t i = begin; i < end; ++i) {
    if (IsAlive(i)) living.push_back(slots_[i]);
  }
  std::sort(living.begin(), living.end(), [this](const Slot& a, const Slot& b) { return Before(a, b); });
  // The cells are found while the slots still hold their ids.
  std::vector<std::size_t> cells;
  cells.reserve(living.size());
  for (const Slot& s : living) cells.push_back(ids_.CellOf(s.id, slots_));
  // The living take the front of the range in their order; the dead slots
  // after them stay dead (their texts are garbage already).
  ClearBits(begin, end);
  for (std::uint32_t i = 0; i < living.size(); ++i) {
    const std::uint32_t slot = begin + i;
    slots_[slot] = living[i];
    SetBits(slot);
    ids_.Repoint(cells[i], slot);
  }
}

void TSearchIndex::FlushTail() {
  RebuildFrom(TailBegin());
  while (segments_.size() >= 2) {
    const Segment& older = segments_[segments_.size() - 2];
    const Segment& younger = segments_.back();
    if (older.end - older.begin > 2 * (younger.end - younger.begin)) break;
    RebuildFrom(older.begin);
  }
}

void TSearchIndex::MaybeCompact() {
  const std::size_t dead = slots_.size() - alive_count_;
  if ((dead > kDeadSlack && dead > alive_count_) || (garbage_ > kGarbageSlack && garbage_ * 2 > arena_.size())) {
    RebuildFrom(0);
  }
}

void TSearchIndex::RebuildFrom(std::uint32_t first_slot) {
  struct Item {
    double hot;
    std::uint64_t prefix;
    std::uint32_t slot;
    std::uint32_t cell;  // of its id, found before the slots move
  };
  std::vector<Item> items;
  for (std::uint32_t i = first_slot; i < slots_.size(); ++i) {
    if (IsAlive(i)) items.push_back({OrderHot(slots_[i].hot), NamePrefix(Name(slots_[i])), i, 0});
  }
  std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
    if (a.hot != b.hot) return a.hot > b.hot;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return Before(slots_[a.slot], slots_[b.slot]);
  });

  // The texts move with the slots, so that a segment's texts lie in its
  // order and a scan reads the arena forward. A rebuild of everything
  // writes a fresh arena of exactly the living texts.
  std::size_t bytes = 0;
  for (const Item& it : items) bytes += ArenaBytes(slots_[it.slot]);
  std::string fresh;
  std::string& target = first_slot == 0 ? fresh : arena_;
  if (first_slot == 0) {
    target.reserve(bytes);
  } else {
    ReserveText(bytes);
  }
  CheckedOffset(target.size() + bytes);
  std::vector<Slot> moved;
  moved.reserve(items.size());
  for (Item& it : items) {
    Slot s = slots_[it.slot];
    const std::size_t slot_bytes = ArenaBytes(s);
    if (first_slot != 0) garbage_ += slot_bytes;
    const auto text_off = static_cast<std::uint32_t>(target.size());
    // No reallocation below: reserved above. Both texts move as one run.
    target.append(arena_.data() + s.text_off, slot_bytes);
    s.text_off = text_off;
    moved.push_back(s);
    it.cell = static_cast<std::uint32_t>(ids_.CellOf(s.id, slots_));
  }
  if (first_slot == 0) {
    arena_.swap(fresh);
    garbage_ = 0;
  }

  ClearBits(first_slot, static_cast<std::uint32_t>(slots_.size()));
  alive_count_ -= items.size();
  slots_.resize(first_slot);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const auto slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(moved[i]);
    SetBits(slot);
    ids_.Repoint(items[i].cell, slot);
    ++alive_count_;
  }
  while (!segments_.empty() && segments_.back().begin >= first_slot) segments_.pop_back();
  if (!moved.empty()) segments_.push_back({first_slot, static_cast<std::uint32_t>(slots_.size())});
}

void TSearchIndex::ScanRange(std::uint32_t begin, std::uint32_t end, const std::vector<unsigned>& features,
                             const std::vector<std::string>& words, std::size_t limit,
                             std::vector<std::uint32_t>& out) const {
  if (begin >= end) return;
  std::size_t found = 0;
  const std::size_t last_word = (end - 1) / 64;
  for (std::size_t w = begin / 64; w <= last_word; ++w) {
    std::uint64_t x = alive_[w];
    if (w == begin / 64) x &= ~std::uint64_t{0} << (begin % 64);
    if (w == last_word && end % 64 != 0) x &= (std::uint64_t{1} << (end % 64)) - 1;
    for (const unsigned f : features) {
      if (x == 0) break;
      x &= bits_[f * words_cap_ + w];
    }
    while (x != 0) {
      const auto slot = static_cast<std::uint32_t>(w * 64 + static_cast<unsigned>(std::countr_zero(x)));
      x &= x - 1;
      const std::string_view text = Text(slots_[slot]);
      const bool match = std::all_of(words.begin(), words.end(),
                                     [&](const std::string& word) { return text.find(word) != std::string_view::npos; });
      if (!match) continue;
      out.push_back(slot);
      if (++found == limit) return;
    }
  }
}

std::vector<std::int32_t> TSearchIndex::Search(const std::vector<std::string>& words) const {
  std::vector<std::string> lowered;
  lowered.reserve(words.size());
  bool wanted[kFeatures] = {};
  for (const std::string& word : words) {
    if (word.empty()) continue;
    lowered.push_back(text::ToLowerUtf8(word));
    ForEachFeature(lowered.back(), [&](unsigned f) { wanted[f] = true; });
  }
  std::vector<unsigned> features;
  for (unsigned f = 0; f < kFeatures; ++f) {
    if (wanted[f]) features.push_back(f);
  }

  std::vector<std::uint32_t> found;
  for (const Segment& seg : segments_) ScanRange(seg.begin, seg.end, features, lowered, kMaxResults, found);
  ScanRange(TailBegin(), static_cast<std::uint32_t>(slots_.size()), bulk_ ? std::vector<unsigned>{} : features,
            lowered, std::numeric_limits<std::size_t>::max(), found);

  const auto better = [this](std::uint32_t a, std::uint32_t b) { return Before(slots_[a], slots_[b]); };
  const std::size_t n = std::min(found.size(), kMaxResults);
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(), better);
  std::vector<std::int32_t> ids;
  ids.reserve(n);
  for (std::size_t i = 0; i < n; ++i) ids.push_back(slots_[found[i]].id);
  return ids;
}

void TSearchIndex::Save(std::ostream& out) const {
  if (bulk_) throw std::logic_error("search index: saved during a bulk load");
  // Only the columns' words in use are written: they are read back without
  // the room for growth.
  const std::size_t words = (slots_.size() + 63) / 64;
  const TSaveHead head{kSaveMagic,       kSaveVersion,  sizeof(Slot),       slots_.size(),
                       words,            arena_.size(), segments_.size(),   ids_.cells_.size(),
                       ids_.used_,       alive_count_,  garbage_};
  TSaveWriter writer(out);
  writer.Write(&head, sizeof head);
  writer.WriteSum();
  writer.Write(slots_.data(), slots_.size() * sizeof(Slot));
  writer.Write(alive_.data(), words * sizeof(std::uint64_t));
  for (unsigned f = 0; f < kFeatures; ++f) writer.Write(bits_.data() + f * words_cap_, words * sizeof(std::uint64_t));
  writer.Write(arena_.data(), arena_.size());
  writer.Write(segments_.data(), segments_.size() * sizeof(Segment));
  writer.Write(ids_.cells_.data(), ids_.cells_.size() * sizeof(std::uint32_t));
  writer.WriteSum();
}

bool TSearchIndex::Restore(std::istream& in) {
  TSaveReader reader(in);
  TSaveHead head{};
  if (!reader.Read(&head, sizeof head) || !reader.SumMatches()) return false;
  if (head.magic != kSaveMagic || head.version != kSaveVersion || head.slot_bytes != sizeof(Slot)) return false;
  // Sizes that fit together, before anything that large is made.
  if (head.slots > std::numeric_limits<std::uint32_t>::max() - 1 || head.words != (head.slots + 63) / 64 ||
      head.arena > std::numeric_limits<std::uint32_t>::max() || head.alive_count > head.slots ||
      head.segments > head.slots || head.cells_used > head.cells || head.cells > 4 * (head.slots + 64) ||
      head.garbage > head.arena) {
    return false;
  }
  TSearchIndex fresh;
  const std::size_t words = head.words;
  fresh.words_cap_ = std::max<std::size_t>(words, 16);
  fresh.slots_.resize(head.slots);
  fresh.alive_.assign(fresh.words_cap_, 0);
  fresh.bits_.assign(kFeatures * fresh.words_cap_, 0);
  fresh.arena_.resize(head.arena);
  fresh.segments_.resize(head.segments);
  fresh.ids_.cells_.resize(head.cells);
  bool read = reader.Read(fresh.slots_.data(), head.slots * sizeof(Slot)) &&
              reader.Read(fresh.alive_.data(), words * sizeof(std::uint64_t));
  for (unsigned f = 0; f < kFeatures && read; ++f) {
    read = reader.Read(fresh.bits_.data() + f * fresh.words_cap_, words * sizeof(std::uint64_t));
  }
  read = read && reader.Read(fresh.arena_.data(), head.arena) &&
         reader.Read(fresh.segments_.data(), head.segments * sizeof(Segment)) &&
         reader.Read(fresh.ids_.cells_.data(), head.cells * sizeof(std::uint32_t)) && reader.SumMatches();
  if (!read) return false;
  // The checksum vouches for the bytes; these vouch that no offset leads
  // outside what was read, whatever wrote them.
  std::uint32_t segment_end = 0;
  for (const Segment& seg : fresh.segments_) {
    if (seg.begin != segment_end || seg.end < seg.begin || seg.end > head.slots) return false;
    segment_end = seg.end;
  }
  for (const Slot& slot : fresh.slots_) {
    if (slot.text_off >= head.arena) return false;
  }
  for (const std::uint32_t cell : fresh.ids_.cells_) {
    if (cell >= head.slots && cell != IdMap::kNone && cell != IdMap::kErased) return false;
  }
  fresh.ids_.used_ = head.cells_used;
  fresh.alive_count_ = head.alive_count;
  fresh.garbage_ = head.garbage;
  *this = std::move(fresh);
  return true;
}

TSearchIndex::TMemoryUse TSearchIndex::MemoryUse() const {
  const std::size_t text = arena_.size() - garbage_;
  const std::size_t total = arena_.capacity() + slots_.capacity() * sizeof(Slot) +
                            (alive_.capacity() + bits_.capacity()) * sizeof(std::uint64_t) + ids_.Bytes() +
                            segments_.capacity() * sizeof(Segment);
  return {text, total};
}

}  // namespace tindrel::search
