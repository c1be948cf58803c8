/*
 * Opens the store and, when the file proves to be no index, moves it aside and tries once more; a
 * second failure goes to the caller.
 */
#include "index/open_index.h"

#include "text/keep_aside.h"

namespace tindrel::index {

std::optional<TKeptAside> OpenIndex(std::optional<TFileStore>& store, const std::filesystem::path& file,
                                    const platform::IClock& clock, const platform::IShortcutReader& shortcuts,
                                    const SpellCoder& spell) {
  const auto open = [&] {
    store.emplace(file, clock, shortcuts, spell);
    store->SyncDb();
  };
  try {
    open();
    return std::nullopt;
  } catch (const sql::NotAnIndexError& e) {
    // Closed first: an open file cannot be renamed on Windows.
    store.reset();
    const std::optional<std::filesystem::path> kept = text::KeepAside(file, {"-wal", "-shm"});
    if (!kept) throw;
    TKeptAside result{e.what(), *kept};
    try {
      open();
    } catch (...) {
      // The store may already be constructed when SyncDb throws, so it is emptied here to keep a
      // half-prepared one from the caller.
      store.reset();
      throw;
    }
    return result;
  } catch (...) {
    store.reset();
    throw;
  }
}

}  // namespace tindrel::index
