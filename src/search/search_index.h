// The in-memory answer to "the 14 best entries whose lower-cased search text
// contains every typed word", kept in step with the table through the store's
// change reports, so that typing never waits for the database.
//
// How it works. Every entry is a slot: its id, Hot, and the lower-cased
// FullName and FileName in one text arena. Slots are grouped in segments; a
// segment is a run of slots sorted in result order (Hot descending, name,
// id), so a scan of one segment can stop at its 14th match. New and changed
// entries go to an unsorted tail of at most kTailLimit slots; a full tail is
// sorted into a segment of its own, and the youngest segments are merged
// whenever the older is at most twice the size of the younger (a binary
// counter: each entry is merged O(log n) times, and there are O(log n)
// segments). A changed entry gets a new slot and its old one dies; dead
// slots are dropped when their segment is merged, or by a full rebuild once
// they outnumber the living.
//
// To skip quickly over entries that cannot match, each slot sets bits in 80
// bit columns: one per byte class (unigrams) and hashed columns for every
// byte pair and triple of its text. A word can only occur in a text whose
// bits include all of the word's own, so a scan ANDs the query's columns 64
// slots at a time and looks at the text only of the slots that survive. A
// rare word or no match therefore costs a few hundred kilobytes of AND, not
// a pass over the text.
//
// Matching is byte-wise on UTF-8, which is code-point-wise since UTF-8 is
// self-synchronising. Single-threaded: the owner calls it from the thread
// that owns the store.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "index/change_listener.h"
#include "index/file_data.h"

namespace tindrel::search {

inline constexpr std::size_t kMaxResults = 14;

class TSearchIndex final : public index::IFileChangeListener {
 public:
  TSearchIndex();

  // Between these, stored rows are only collected and are ordered once at
  // the end: for the initial load from all rows, and for bulk rewrites.
  // `expected_rows`, when known, sizes the structure once instead of by
  // doubling, which would leave up to half of it unused.
  void BeginBulk(std::size_t expected_rows = 0);
  void EndBulk();

  void RowStored(const index::TFileData& entry) override;
  void RowDeleted(std::int32_t file_id) override;
  void HotDivided(double divisor) override;

  // The ids of the best kMaxResults entries whose lower-cased FullName holds
  // every word (compared lower-cased), best first. No words: the hottest.
  std::vector<std::int32_t> Search(const std::vector<std::string>& words) const;

  std::size_t Size() const { return alive_count_; }
  // Whether the entry with this id is in.
  bool Holds(std::int32_t file_id) const { return ids_.Find(file_id, slots_) != IdMap::kNone; }

  // The whole structure as bytes, for a file to start from next time, and
  // back. Restore takes only what Save wrote, whole: for anything else
  // (cut short, changed, of another layout) it returns false and this
  // stays as it was. Not during bulk.
  void Save(std::ostream& out) const;
  bool Restore(std::istream& in);

  struct TMemoryUse {
    std::size_t text_bytes;   // lower-cased texts held, with their lengths
    std::size_t total_bytes;  // everything, by capacity
  };
  TMemoryUse MemoryUse() const;

 private:
  // 16 bytes. The lengths of the texts head them in the arena (see
  // TTexts), so a slot holds no more than where they begin. The name is
  // stored lower-cased once: as the head of the text when the text starts
  // with it (the usual case), else right after the text.
  struct Slot {
    double hot;
    std::int32_t id;
    std::uint32_t text_off;  // the texts' head in the arena
  };
  // A slot's texts as the arena holds them: a head of two numbers (7 bits a
  // byte, low first) -- the length of the lower-cased FullName, and that of
  // the lower-cased FileName times two plus one when the name follows the
  // text -- then the text, then the name when it does not head the text.
  struct TTexts {
    std::string_view text;
    std::string_view name;
    std::size_t bytes;  // in the arena, head included
  };
  // id -> slot, open addressing over slot numbers only: a cell's id is read
  // from its slot, so a cell takes 4 bytes. Every cell that is not kNone or
  // kErased names a living slot.
  class IdMap {
   public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t Find(std::int32_t id, const std::vector<Slot>& slots) const;  // kNone when absent
    // The cell of a known id, to be pointed at the slot it moves to.
    std::size_t CellOf(std::int32_t id, const std::vector<Slot>& slots) const;
    void Repoint(std::size_t cell, std::uint32_t slot) { cells_[cell] = slot; }
    void Assign(std::int32_t id, std::uint32_t slot, const std::vector<Slot>& slots);
    void Erase(std::int32_t id, const std::vector<Slot>& slots);
    // Room for `count` ids without growing.
    void Reserve(std::size_t count, const std::vector<Slot>& slots);
    std::size_t Bytes() const { return cells_.capacity() * sizeof(std::uint32_t); }

   private:
    friend class TSearchIndex;  // Save and Restore
    static constexpr std::uint32_t kErased = 0xFFFFFFFEu;
    std::size_t Home(std::int32_t id) const;
    std::size_t Locate(std::int32_t id, const std::vector<Slot>& slots) const;  // cells_.size() when absent
    void Rehash(std::size_t cells, const std::vector<Slot>& slots);
    std::vector<std::uint32_t> cells_;
    std::size_t used_ = 0;  // cells not kNone (living and erased)
  };

  struct Segment {
    std::uint32_t begin;
    std::uint32_t end;
  };

  bool Before(const Slot& a, const Slot& b) const;
  TTexts Texts(const Slot& s) const;
  std::string_view Text(const Slot& s) const { return Texts(s).text; }
  std::string_view Name(const Slot& s) const { return Texts(s).name; }
  std::size_t ArenaBytes(const Slot& s) const { return Texts(s).bytes; }
  bool IsAlive(std::uint32_t slot) const { return (alive_[slot / 64] >> (slot % 64)) & 1u; }

  std::uint32_t TailBegin() const { return segments_.empty() ? 0 : segments_.back().end; }
  void Append(const index::TFileData& entry);
  void Kill(std::uint32_t slot);
  void FlushTail();
  void RebuildFrom(std::uint32_t first_slot);
  void EnsureCapacity(std::size_t slots);
  void ReserveText(std::size_t more);
  void SetBits(std::uint32_t slot);
  void ClearBits(std::uint32_t begin, std::uint32_t end);
  void ResortRange(std::uint32_t begin, std::uint32_t end);
  void MaybeCompact();

  void ScanRange(std::uint32_t begin, std::uint32_t end, const std::vector<unsigned>& features,
                 const std::vector<std::string>& words, std::size_t limit, std::vector<std::uint32_t>& out) const;

  std::vector<Slot> slots_;
  std::vector<std::uint64_t> alive_;  // one bit per slot
  std::vector<std::uint64_t> bits_;   // kFeatures columns of words_cap_ words each
  std::size_t words_cap_ = 0;
  std::string arena_;
  std::size_t garbage_ = 0;  // arena bytes no living slot uses
  std::vector<Segment> segments_;
  IdMap ids_;
  std::size_t alive_count_ = 0;
  bool bulk_ = false;
};

}  // namespace tindrel::search
