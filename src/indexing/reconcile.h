// Reconciling folders whose change reports were lost with the disk.
//
// The worker finds the differences: it reads the index's rows below each
// folder, then lists the folder, and compares the two sorted by the folded
// path; only the files without a row have their entries built. The owner's
// thread then writes them in slices, between the change reports it goes on
// handling: each candidate is checked against the disk as its slice is
// written, so a report handled since the listing (a file deleted, created
// again, renamed) is never undone. Through the owner's own connection the
// in-memory search hears every row, as it hears the reports' writes.
#pragma once

#include "index/file_store.h"
#include "indexing/reindex.h"
#include "platform/file_system.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tindrel::indexing {

// Fills result.Found for the scans of `plan` (a reconcile plan; its Settle
// is waited for first): wanted files with no row of any kind come in as
// built entries, ftAuto rows of a wanted extension whose file was not listed
// leave. Writes nothing. Committed stays false; cancelled, Found is empty.
TReindexResult FindReconcileChanges(const TReindexPlan& plan, const platform::IFileSystem& files,
                                    index::TFileStore& store, const std::atomic<bool>& cancelled);

// Writes the next at most `count` candidates of `found` from `next` on
// (vanished ones first) into `store`, those the disk still bears out: a
// vanished file that exists again stays, a found one that is gone again or
// has a row by now does not come in. Adds what it wrote to `result`;
// returns whether candidates remain. One transaction (the caller's, when
// one is open).
bool WriteReconcileSlice(const TReconcileFindings& found, std::size_t& next, std::size_t count,
                         const platform::IFileSystem& files, index::TFileStore& store, TReindexResult& result);

}  // namespace tindrel::indexing
