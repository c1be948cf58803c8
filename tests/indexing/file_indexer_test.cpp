/*
 * Runs the file indexer against an in-memory disk, hand-fired folder watches and a real store in a
 * temporary folder, and checks which rows end up in the index. Changes arrive by three routes:
 * single reports that touch the rows they name, a full reindex that replaces the automatic rows,
 * and a reconcile of one folder whose reports were lost. The two long routes scan off the test's
 * thread and come back through jobs queued for the owner, which run only while a test drains the
 * queue. Blocking a listing in the fake disk holds a scan midway.
 */
#include "indexing/file_indexer.h"

#include "index/fakes.h"
#include "indexing/fakes.h"
#include "indexing/shell_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace tindrel::indexing {
namespace {

using index::TFileData;
using index::TFileStore;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;
using namespace platform;

// GoogleTest builds this anew for each test, so no rows, watches or recorded calls carry over from
// one test to the next.
class FileIndexerTest : public ::testing::Test {
 protected:
  FileIndexerTest() {
    settings.IncludeExt = ".txt,.doc";
    // With the two desktop folders these make a map of four: d:\docs, e:\, c:\all\desktop and
    // c:\me\desktop. That is the 4 the tests expect of watcher.active. The bare "e:" stands in the
    // map as e:\.
    settings.IncludeDir = "d:\\docs,e:";
    settings.AutoIndexAllPrograms = settings.AutoIndexAdministrativeTools = settings.AutoIndexFavorites = false;
    settings.AutoIndexDesktop = true;
    // Two identifiers share the desktop path, so these five give four distinct folders. A full
    // reindex stores one automatic row for each of the four, which the expected lists below
    // include.
    special.paths = {{csidlDesktop, "c:\\me\\desktop"}, {csidlDesktopDirectory, "c:\\me\\desktop"},
                     {csidlCommonDesktopDirectory, "c:\\all\\desktop"}, {csidlFavorites, "c:\\me\\favorites"},
                     {csidlWindows, "c:\\windows"}};
    for (const auto& [csidl, path] : special.paths) files.AddFolder(path);
    files.AddFolder("d:\\docs");
    files.AddFolder("e:\\");
    store = OpenStore();
    store->SyncDb();
    MakeIndexer();
  }

  // Each call opens another connection to the same database file. The indexer gets this as its
  // OpenStore service, and a test can use such a connection to see what has really been committed.
  std::unique_ptr<TFileStore> OpenStore() {
    return std::make_unique<TFileStore>(folder.path() / "Tindrel.db", clock, shortcuts, index::testing::FakeSpell);
  }

  // With no quiet time a reconcile need not wait for further losses, which keeps the tests short.
  // A second call replaces the indexer built by the constructor but keeps the store and the fakes.
  void MakeIndexer(std::chrono::milliseconds lost_reports_quiet = std::chrono::milliseconds(0)) {
    TFileIndexerServices services;
    services.LostReportsQuiet = lost_reports_quiet;
    services.files = &files;
    services.special = &special;
    services.watcher = &watcher;
    services.GetString = [](std::string_view key) {
      return key.ends_with("Hint") || key == "IndexingProgress" ? std::string(key) + "(%s)" : std::string(key);
    };
    services.ShowBalloon = [this](const std::string& title, const std::string& text) {
      balloons.push_back(title + ": " + text);
    };
    services.ShowProgress = [this](const std::string& text) { progress.push_back(text); };
    // Queued jobs run on the test's thread inside owner.RunUntil, so a test decides when the
    // outcome of a run comes in.
    services.PostToOwner = [this](std::function<void()> job) { owner.Post(std::move(job)); };
    services.OpenStore = [this] { return OpenStore(); };
    services.RowsCommitted = [this](const index::TCommittedRows& rows) { handed.push_back(rows); };
    services.IndexReplaced = [this] { ++replaced; };
    services.ReportError = [this](std::exception_ptr) { ++errors; };
    indexer = std::make_unique<TFileIndexer>(*store, settings, std::move(services));
  }

  // Writes straight to the store, past the folder and extension checks a report goes through.
  // Tests can so set up rows that no report would create, such as a manual entry or one with an
  // unlisted extension.
  std::int32_t Add(const std::string& path, index::TFileType type = index::ftAuto) {
    TFileData entry = store->GetFileData(path);
    entry.FileType = type;
    return store->Insert(entry);
  }
  // Lists automatic rows unless told otherwise; std::nullopt lists rows of every kind, the store's
  // built-in ones included.
  std::vector<std::string> Paths(std::optional<index::TFileType> type = index::ftAuto) {
    std::vector<std::string> paths;
    store->ForEach([&](const TFileData& row) {
      if (!type || row.FileType == *type) paths.push_back(row.FilePath);
    });
    return paths;
  }
  // Every row, by its path.
  std::map<std::string, TFileData> RowsByPath() const {
    std::map<std::string, TFileData> rows;
    store->ForEach([&](const TFileData& row) { rows[row.FilePath] = row; });
    return rows;
  }
  // Reindexing() is also false when nothing has run yet, so a result must be there too. Where an
  // earlier run has already left a result, a test waits for a reconcile with FinishReconciles
  // instead.
  bool FinishRuns() {
    return owner.RunUntil([this] { return !indexer->Reindexing() && indexer->LastResult().has_value(); });
  }
  bool FinishReconciles() {
    return owner.RunUntil([this] { return !indexer->Reconciling(); });
  }

  index::testing::TempFolder folder;
  index::testing::FakeClock clock;
  index::testing::FakeShortcutReader shortcuts;
  settings::TSettings settings;
  testing::FakeFileSystem files;
  testing::FakeSpecialFolders special;
  testing::FakeFolderWatcher watcher;
  testing::FakeOwnerQueue owner;
  index::testing::RecordingListener heard;  // outlives the store it may listen to
  // Members are destroyed in reverse order, so the indexer built on this store goes first and the
  // database's folder, declared above, goes last.
  std::unique_ptr<TFileStore> store;
  std::unique_ptr<TFileIndexer> indexer;
  std::vector<std::string> balloons;
  std::vector<std::string> progress;
  int replaced = 0;
  std::vector<index::TCommittedRows> handed;  // what each full run's commit told the search
  int errors = 0;
};

// -- Live maintenance: one report, one index operation --

struct NotifyCase {
  const char* name;
  std::vector<std::pair<std::string, index::TFileType>> rows;  // before
  std::string folder;                                          // the reporting watch
  TShellNotifyEvent event;
  std::string path1, path2;
  std::vector<std::string> paths;  // every stored file path after, any kind
};

class OnNotifyTest : public FileIndexerTest, public ::testing::WithParamInterface<NotifyCase> {};

// Sets up the rows, sends a single report and compares what is left. Rows of every kind are read,
// because deletions and folder changes must also reach entries that are not automatic.
TEST_P(OnNotifyTest, ActsByTheEventTable) {
  const NotifyCase& c = GetParam();
  for (const auto& [path, type] : c.rows) Add(path, type);
  indexer->OnNotify(c.folder, c.event, c.path1, c.path2);
  std::vector<std::string> paths = Paths(std::nullopt);
  std::erase_if(paths, [](const std::string& p) { return p.find('\\') == std::string::npos; });  // built-in rows
  EXPECT_THAT(paths, UnorderedElementsAreArray(c.paths));
}

const std::string kDocs = "d:\\docs";
const std::string kDesk = "c:\\me\\desktop";

// For files, the extension set of the reporting folder decides: .txt counts under d:\docs but not
// on the desktop, where shortcuts do. Reports about folders ignore extension and kind and cover
// whatever lies below the path, so renaming sub to new turns d:\docs\sub\x\b.exe into
// d:\docs\new\x\b.exe. The match ends at a backslash, which is why sub2 stays. An empty folder
// path must match nothing, or the removal would take in unrelated rows.
INSTANTIATE_TEST_SUITE_P(
    Events, OnNotifyTest,
    ::testing::Values(
        NotifyCase{"CreateListed", {}, kDocs, neCreate, "d:\\docs\\notes.txt", "", {"d:\\docs\\notes.txt"}},
        NotifyCase{"CreateUnlisted", {}, kDocs, neCreate, "d:\\docs\\notes.tmp", "", {}},
        NotifyCase{"CreateKnownUnderOtherKind", {{"d:\\docs\\a.txt", index::ftManual}}, kDocs, neCreate,
                   "d:\\docs\\a.txt", "", {"d:\\docs\\a.txt"}},
        NotifyCase{"DeleteListedAnyKind", {{"d:\\docs\\a.txt", index::ftManual}, {"d:\\docs\\b.txt", index::ftAuto}},
                   kDocs, neDelete, "d:\\docs\\a.txt", "", {"d:\\docs\\b.txt"}},
        NotifyCase{"DeleteUnlisted", {{"d:\\docs\\a.tmp", index::ftManual}}, kDocs, neDelete, "d:\\docs\\a.tmp", "",
                   {"d:\\docs\\a.tmp"}},
        NotifyCase{"RenameToUnlistedKeepsTheOldEntry", {{"d:\\docs\\a.txt", index::ftAuto}}, kDocs, neRenameItem,
                   "d:\\docs\\a.txt", "d:\\docs\\a.tmp", {"d:\\docs\\a.txt"}},
        NotifyCase{"RenameFromUnlistedInserts", {}, kDocs, neRenameItem, "d:\\docs\\a.tmp", "d:\\docs\\a.txt",
                   {"d:\\docs\\a.txt"}},
        NotifyCase{"RenameFolderMovesEverythingBelow",
                   {{"d:\\docs\\sub\\a.txt", index::ftAuto}, {"d:\\docs\\sub\\x\\b.exe", index::ftManual},
                    {"d:\\docs\\sub2\\c.txt", index::ftAuto}},
                   kDocs, neRenameFolder, "d:\\docs\\sub", "d:\\docs\\new",
                   {"d:\\docs\\new\\a.txt", "d:\\docs\\new\\x\\b.exe", "d:\\docs\\sub2\\c.txt"}},
        NotifyCase{"RmDirRemovesEverythingBelow",
                   {{"d:\\docs\\sub\\a.txt", index::ftAuto}, {"d:\\docs\\sub\\b.exe", index::ftManual},
                    {"d:\\docs\\sub2\\c.txt", index::ftAuto}},
                   kDocs, neRmDir, "d:\\docs\\sub", "", {"d:\\docs\\sub2\\c.txt"}},
        NotifyCase{"EmptyFolderPathChangesNothing", {{"d:\\docs\\a.txt", index::ftAuto}}, kDocs, neRmDir, "", "",
                   {"d:\\docs\\a.txt"}},
        NotifyCase{"MkDirIsNoEntry", {}, kDocs, neMkDir, "d:\\docs\\new.txt", "", {}},
        NotifyCase{"ShortcutOnTheDesktop", {}, kDesk, neCreate, "c:\\me\\desktop\\Site.url", "",
                   {"c:\\me\\desktop\\Site.url"}},
        NotifyCase{"TextOnTheDesktopIsNot", {}, kDesk, neCreate, "c:\\me\\desktop\\a.txt", "", {}},
        NotifyCase{"FolderNoLongerMapped", {}, "z:\\old", neCreate, "z:\\old\\a.txt", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rename has to change the row in place. Deleting the old path and inserting the new one would
// give the right path and name but lose the visit count and Hot.
TEST_F(FileIndexerTest, ARenamedFileKeepsItsVisits) {
  TFileData entry = store->GetFileData("d:\\docs\\a.txt");
  entry.FileType = index::ftAuto;
  entry.VisitCount = 7;
  entry.Hot = 4.5;
  store->Insert(entry);
  indexer->OnNotify(kDocs, neRenameItem, "d:\\docs\\a.txt", "d:\\docs\\b.txt");
  const auto row = store->GetOne("d:\\docs\\b.txt", index::ftAuto);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->FileName, "b.txt");
  EXPECT_EQ(row->VisitCount, 7);
  EXPECT_EQ(row->Hot, 4.5);
  EXPECT_FALSE(store->IsExist("d:\\docs\\a.txt"));
}

TEST_F(FileIndexerTest, TheReportsOfOneBurstReachTheDiskTogether) {
  indexer->OnNotify(kDocs, neCreate, "d:\\docs\\a.txt", "");
  indexer->OnNotify(kDocs, neCreate, "d:\\docs\\b.txt", "");
  // A second connection sees committed data only. The two rows are written at once through the
  // owner's connection, but their commit waits for a job in the queue, so one commit serves the
  // whole burst.
  const std::unique_ptr<TFileStore> other = OpenStore();
  EXPECT_FALSE(other->IsExist("d:\\docs\\a.txt"));
  // Once the owner's thread turns to its queue, both are there.
  ASSERT_TRUE(owner.RunUntil([&] { return other->IsExist("d:\\docs\\a.txt"); }));
  // Checked without running further jobs, so b.txt must have come with the same commit as a.txt.
  EXPECT_TRUE(other->IsExist("d:\\docs\\b.txt"));
}

// -- Watching --

TEST_F(FileIndexerTest, StartWatchWatchesEveryMapFolderAndSkipsOneThatCannotBeWatched) {
  watcher.missing = {"e:\\"};
  indexer->StartWatch();
  EXPECT_EQ(watcher.Folders(), (std::vector<std::string>{"d:\\docs", "c:\\all\\desktop", "c:\\me\\desktop"}));
  for (const auto& [id, watch] : watcher.active) EXPECT_EQ(watch.events, kFileIndexNotifyEvents);
  EXPECT_THAT(balloons, ElementsAre("WatchFailedBalloonTitle: WatchFailedBalloonHint(e:\\)"));
  // Reports reach the index through the watch.
  watcher.Notify("d:\\docs", neCreate, "d:\\docs\\n.txt");
  EXPECT_TRUE(store->IsExist("d:\\docs\\n.txt"));
  // The same folder is named once per run of the program.
  indexer->StopWatch();
  EXPECT_TRUE(watcher.active.empty());
  indexer->StartWatch();
  EXPECT_EQ(balloons.size(), 1u);
  EXPECT_EQ(watcher.active.size(), 3u);
}

// -- Special folders --

TEST_F(FileIndexerTest, UpdateSpecialDirEntersAFolderOnceAndSkipsFoldersWithoutAPath) {
  // The first two identifiers lead to the same path and must give one row. The third has no path
  // in the fake, which answers with an empty string, and must give none.
  indexer->UpdateSpecialDir(csidlDesktop);
  indexer->UpdateSpecialDir(csidlDesktopDirectory);
  indexer->UpdateSpecialDir(csidlBitBucket);
  EXPECT_EQ(Paths(), std::vector<std::string>{"c:\\me\\desktop"});
  EXPECT_EQ(store->GetOne("c:\\me\\desktop", index::ftAuto)->FileName, "desktop");
}

TEST_F(FileIndexerTest, SwitchingAGroupOnAddsItsShortcutsAndWatchesItsFolders) {
  files.AddFile("c:\\me\\favorites\\Site.url");
  files.AddFile("c:\\me\\favorites\\sub\\Tool.lnk");
  files.AddFile("c:\\me\\favorites\\notes.txt");
  Add("d:\\docs\\kept.txt");
  indexer->StartWatch();
  // The watches are already running and the indexer is not rebuilt, so the calls below have to
  // bring in both the shortcuts and the new watch themselves.
  settings.AutoIndexFavorites = true;
  indexer->UpdateShortcutsInSpecialFolder(csidlCommonFavorites);  // no path: nothing
  indexer->UpdateShortcutsInSpecialFolder(csidlFavorites);
  // The folder is searched with its subfolders for shortcuts only, so notes.txt stays out. Rows
  // outside it, such as kept.txt, are left alone.
  EXPECT_THAT(Paths(), UnorderedElementsAreArray({"d:\\docs\\kept.txt", "c:\\me\\favorites\\Site.url",
                                                  "c:\\me\\favorites\\sub\\Tool.lnk"}));
  // The fake lists watches in the order they were started, so the folder just added comes last.
  EXPECT_EQ(watcher.Folders().back(), "c:\\me\\favorites");
}

// -- The full reindex --

TEST_F(FileIndexerTest, UpdateFilterReplacesTheAutomaticEntriesAndKeepsTheOthers) {
  // What each entry tries: b.DOC matches .doc in other letters and inside a dotted folder, c.tmp
  // is not listed, manual.txt is already stored under another kind and gets no automatic row
  // beside it, loop is a link to a folder, and e.txt is no shortcut. Only vanished.txt is an
  // automatic row without a file, hence one removal.
  files.AddFile("d:\\docs\\a.txt");
  files.AddFile("d:\\docs\\.hidden\\b.DOC");
  files.AddFile("d:\\docs\\c.tmp");
  files.AddFile("d:\\docs\\manual.txt");
  files.AddFile("e:\\x\\d.txt");
  files.AddLink("e:\\x\\loop");
  files.AddFile("c:\\me\\desktop\\Site.url");
  files.AddFile("c:\\me\\desktop\\e.txt");
  Add("d:\\docs\\vanished.txt");
  Add("d:\\docs\\manual.txt", index::ftManual);
  const std::int32_t kept_manual = static_cast<std::int32_t>(Paths(index::ftManual).size());
  indexer->StartWatch();

  ASSERT_TRUE(indexer->UpdateFilter());
  // This holds however fast the worker is, because the jobs it posts do not run before FinishRuns
  // drains the queue.
  EXPECT_TRUE(watcher.active.empty());  // nothing watched while it runs
  ASSERT_TRUE(FinishRuns());

  EXPECT_THAT(Paths(), UnorderedElementsAreArray({"c:\\me\\desktop", "c:\\all\\desktop", "c:\\me\\favorites",
                                                  "c:\\windows", "d:\\docs\\a.txt", "d:\\docs\\.hidden\\b.DOC",
                                                  "e:\\x\\d.txt", "c:\\me\\desktop\\Site.url"}));
  EXPECT_EQ(static_cast<std::int32_t>(Paths(index::ftManual).size()), kept_manual);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_THAT(balloons, ElementsAre("CreateIndexBalloonTitle: CreateIndexBalloonHint()",
                                    "IndexCreatedBalloonTitle: IndexCreatedBalloonHint()"));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), "");  // the plain hint again
  EXPECT_EQ(watcher.active.size(), 4u);
  EXPECT_EQ(indexer->LastResult()->Removed, 1);
}

TEST_F(FileIndexerTest, ASecondReindexKeepsTheRowsItWouldWriteBackUnchanged) {
  files.AddFile("d:\\docs\\a.txt");
  files.AddFile("d:\\docs\\visited.txt");
  files.AddFile("d:\\docs\\gone.txt");
  ASSERT_TRUE(indexer->UpdateFilter());
  ASSERT_TRUE(FinishRuns());
  std::map<std::string, TFileData> first = RowsByPath();
  // Counts a visit, so this row no longer equals the one a reindex would write, although its file
  // is unchanged. It must therefore be replaced, while a.txt can stay as it is.
  store->UpdateOne("d:\\docs\\visited.txt", index::ftAuto);
  files.Remove("d:\\docs\\gone.txt");
  files.AddFile("d:\\docs\\new.txt");

  ASSERT_TRUE(indexer->UpdateFilter());
  ASSERT_TRUE(FinishRuns());

  std::map<std::string, TFileData> second = RowsByPath();
  EXPECT_EQ(second.count("d:\\docs\\gone.txt"), 0u);
  ASSERT_EQ(second.count("d:\\docs\\new.txt"), 1u);
  EXPECT_EQ(second["d:\\docs\\a.txt"], first["d:\\docs\\a.txt"]) << "kept, id and all";
  for (const char* folder : {"c:\\me\\desktop", "c:\\all\\desktop", "c:\\me\\favorites", "c:\\windows"}) {
    EXPECT_EQ(second[folder], first[folder]) << folder;
  }
  // The visited row comes back as the reindex found it: a new row, no visits.
  TFileData visited = second["d:\\docs\\visited.txt"];
  EXPECT_GT(visited.FileId, first["d:\\docs\\visited.txt"].FileId);
  EXPECT_EQ(visited.VisitCount, 0);
  EXPECT_EQ(visited.Hot, 0);
  // The id is the one difference allowed, so it is evened out before the whole rows are compared.
  visited.FileId = first["d:\\docs\\visited.txt"].FileId;
  EXPECT_EQ(visited, first["d:\\docs\\visited.txt"]);
  const TReindexResult& result = *indexer->LastResult();
  // The five kept are a.txt and the four special folders. The removed ones are gone.txt and the
  // old row of visited.txt; the inserted ones are new.txt and the fresh row of visited.txt.
  EXPECT_EQ(result.Kept, 5);
  EXPECT_EQ(result.Removed, 2);
  EXPECT_EQ(result.Inserted, 2);
  EXPECT_EQ(replaced, 2);
  // The search is told exactly what the commit removed and added, rows as stored.
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_THAT(handed.back().Removed, UnorderedElementsAreArray({first["d:\\docs\\gone.txt"].FileId,
                                                                  first["d:\\docs\\visited.txt"].FileId}));
  std::vector<TFileData> added;
  for (const char* path : {"d:\\docs\\new.txt", "d:\\docs\\visited.txt"}) added.push_back(second[path]);
  EXPECT_THAT(handed.back().Inserted, UnorderedElementsAreArray(added));
  // The rows have been handed over by then, so the result keeps its counts and lets go of the
  // lists.
  EXPECT_EQ(indexer->LastResult()->Rows, nullptr) << "not kept once told";
}

TEST_F(FileIndexerTest, ASecondReindexIsRefusedWhileOneRuns) {
  files.AddFile("d:\\docs\\a.txt");
  files.Block("d:\\docs");
  ASSERT_TRUE(indexer->UpdateFilter());
  // Waiting until the worker stands in the listing makes sure that the first run is still under
  // way when the second is asked for.
  ASSERT_TRUE(files.WaitUntilBlocked());
  EXPECT_FALSE(indexer->UpdateFilter());
  EXPECT_EQ(balloons.back(), "IndexBusyBalloonTitle: IndexBusyBalloonHint()");
  files.Release();
  ASSERT_TRUE(FinishRuns());
  EXPECT_EQ(Paths().size(), 5u);  // four special folders and a.txt
}

TEST_F(FileIndexerTest, EndingDuringAReindexLeavesThePreviousIndex) {
  files.AddFile("d:\\docs\\a.txt");
  Add("d:\\docs\\old.txt");
  files.Block("d:\\docs");
  ASSERT_TRUE(indexer->UpdateFilter());
  ASSERT_TRUE(files.WaitUntilBlocked());
  // The indexer is destroyed on another thread because the worker is held in a listing. If the
  // destructor waited for the worker on this thread, Release below would never be reached.
  std::thread closing([this] { indexer.reset(); });
  // The cancel is asked for first; the listing then returns into it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  files.Release();
  closing.join();
  // old.txt has no file on the fake disk, so a finished reindex would have removed it. That it
  // remains, and a.txt is absent, shows that nothing of the run was committed.
  EXPECT_EQ(Paths(), std::vector<std::string>{"d:\\docs\\old.txt"});
  EXPECT_EQ(replaced, 0);
  EXPECT_TRUE(handed.empty()) << "nothing committed, nothing told";
}

TEST_F(FileIndexerTest, AnErrorOfTheRunIsReportedAndTheIndexStays) {
  Add("d:\\docs\\old.txt");
  files.AddFile("d:\\docs\\a.txt");
  // The worker cannot open its connection.
  TFileIndexerServices services;
  services.files = &files;
  services.special = &special;
  services.watcher = &watcher;
  services.PostToOwner = [this](std::function<void()> job) { owner.Post(std::move(job)); };
  // Thrown off the owner's thread, the exception has to be carried over as an exception_ptr and
  // reported from a queued job. The services not set here stay empty, and the indexer must manage
  // without them.
  services.OpenStore = []() -> std::unique_ptr<TFileStore> { throw std::runtime_error("no database"); };
  services.ReportError = [this](std::exception_ptr) { ++errors; };
  indexer = std::make_unique<TFileIndexer>(*store, settings, std::move(services));
  // This test never calls StartWatch, so the four watches found at the end were started by the
  // indexer itself when the run failed.
  ASSERT_TRUE(indexer->UpdateFilter());
  ASSERT_TRUE(owner.RunUntil([this] { return errors > 0; }));
  EXPECT_FALSE(indexer->Reindexing());
  EXPECT_EQ(Paths(), std::vector<std::string>{"d:\\docs\\old.txt"});
  // The old index keeps following the disk.
  EXPECT_EQ(watcher.active.size(), 4u);
}

TEST_F(FileIndexerTest, LostReportsReconcileThatFolderWithTheDisk) {
  files.AddFile("d:\\docs\\kept.txt");
  files.AddFile("d:\\docs\\sub\\new.txt");
  files.AddFile("d:\\docs\\typed.txt");
  files.AddFile("e:\\x\\d.txt");
  Add("d:\\docs\\Kept.TXT");                    // the disk's file in other letters: the same
  const std::int32_t gone = Add("d:\\docs\\gone.txt");
  Add("d:\\docs\\Tool.lnk");                    // not of this folder's extensions: not this watch's business
  Add("d:\\docs\\typed.txt", index::ftManual);  // another kind stays, and is no file to add
  Add("d:\\docsx\\gone.txt");                   // beside the folder, not below it
  Add("e:\\elsewhere.txt");                     // another folder stays
  // Attached after the rows above were added, so the listener hears only what the reconcile
  // changes.
  store->AddListener(heard);
  indexer->StartWatch();
  watcher.Lose("d:\\docs");
  ASSERT_TRUE(FinishRuns());
  EXPECT_THAT(Paths(), UnorderedElementsAreArray({"d:\\docs\\Kept.TXT", "d:\\docs\\sub\\new.txt",
                                                  "d:\\docs\\Tool.lnk", "d:\\docsx\\gone.txt",
                                                  "e:\\elsewhere.txt"}));
  EXPECT_THAT(Paths(index::ftManual), ElementsAre("d:\\docs\\typed.txt"));
  EXPECT_EQ(indexer->LastResult()->Inserted, 1);
  EXPECT_EQ(indexer->LastResult()->Removed, 1);
  // The search hears the rows through the owner's connection, once the
  // owner's thread turns to its queue and the writes are committed.
  ASSERT_TRUE(owner.RunUntil([&] { return !heard.events.empty(); }));
  using Heard = index::testing::RecordingListener;
  // Exactly one deletion and then one insertion: rows that agree with the disk, or are not this
  // folder's business, must cause no event at all.
  ASSERT_EQ(heard.events.size(), 2u);
  EXPECT_EQ(heard.events[0], Heard::Event(Heard::Deleted{gone}));
  const auto* stored = std::get_if<Heard::Stored>(&heard.events[1]);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->entry.FilePath, "d:\\docs\\sub\\new.txt");
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(watcher.active.size(), 4u);  // watching went on

  // A drive root.
  watcher.Lose("e:\\");
  // The first reconcile already left a result, so FinishRuns could return too early here. This
  // pass drops e:\elsewhere.txt, which is not on the disk, and adds e:\x\d.txt, while the rows
  // under d: stay.
  ASSERT_TRUE(FinishReconciles());
  EXPECT_THAT(Paths(), UnorderedElementsAreArray({"d:\\docs\\Kept.TXT", "d:\\docs\\sub\\new.txt",
                                                  "d:\\docs\\Tool.lnk", "d:\\docsx\\gone.txt",
                                                  "e:\\x\\d.txt"}));
}

TEST_F(FileIndexerTest, RepeatedLossesOfAFolderAskForOneMoreReconcile) {
  files.AddFile("d:\\docs\\sub\\a.txt");
  files.AddFile("c:\\me\\desktop\\x\\Tool.lnk");
  indexer->StartWatch();
  // The block sits one level down. When the scan waits there, d:\docs itself has already been
  // listed, so a later change in it would be missed without a second pass.
  files.Block("d:\\docs\\sub");
  watcher.Lose("d:\\docs");
  ASSERT_TRUE(files.WaitUntilBlocked());
  // Lost again while the first reconcile lists: those changes may lie
  // behind its listing, so one more reconcile of each folder follows.
  for (int i = 0; i < 3; ++i) watcher.Lose("d:\\docs");
  // A loss in another folder between two of d:\docs must neither split those into separate passes
  // nor be swallowed by them.
  watcher.Lose(kDesk);
  watcher.Lose("d:\\docs");
  files.Release();
  ASSERT_TRUE(FinishReconciles());
  // d:\docs and its sub twice, the desktop and its x once.
  EXPECT_EQ(files.listings, 6);
  EXPECT_THAT(Paths(), UnorderedElementsAreArray({"d:\\docs\\sub\\a.txt", "c:\\me\\desktop\\x\\Tool.lnk"}));
}

TEST_F(FileIndexerTest, LossesWhileAReconcileWaitsToSettleAreTakenIn) {
  using namespace std::chrono;
  constexpr milliseconds kQuiet(1500);
  MakeIndexer(kQuiet);
  files.AddFile("d:\\docs\\sub\\a.txt");
  indexer->StartWatch();
  watcher.Lose("d:\\docs");
  // Well inside the quiet time, so the second loss must start the wait over. A wait counted from
  // the first loss would end about 1400 ms after the second, and the check against 1500 would
  // fail.
  std::this_thread::sleep_for(milliseconds(100));
  watcher.Lose("d:\\docs");
  const steady_clock::time_point last_loss = steady_clock::now();
  ASSERT_TRUE(FinishReconciles());
  EXPECT_GE(steady_clock::now() - last_loss, kQuiet);
  EXPECT_EQ(files.listings, 2);  // one reconcile: d:\docs and its sub
  EXPECT_THAT(Paths(), ElementsAre("d:\\docs\\sub\\a.txt"));
}

TEST_F(FileIndexerTest, AReconcileWritesInSlicesAndReportsBetweenThemStand) {
  constexpr int kFiles = 1100;  // more than one slice
  // Adding 10000 keeps the numbers at five digits, so the names sort in the order of i, from
  // f10000 to f11099.
  const auto name = [](int i) { return "d:\\docs\\f" + std::to_string(10000 + i) + ".txt"; };
  for (int i = 0; i < kFiles; ++i) files.AddFile(name(i));
  indexer->StartWatch();
  watcher.Lose("d:\\docs");
  ASSERT_TRUE(owner.RunUntil([&] { return store->IsExist(name(0)); }));
  // RunUntil tests its condition between batches of jobs, so it stops after the first slice. These
  // two checks make sure that the reports below really fall between slices.
  ASSERT_TRUE(indexer->Reconciling());
  ASSERT_FALSE(store->IsExist(name(kFiles - 1)));
  // Between the slices: one file deleted, one renamed, both reported.
  files.Remove(name(1050));
  // Neither of the two files is expected in the index yet, but the scan has found both. A later
  // slice must leave them out, or it would bring back rows for files that are gone.
  watcher.Notify("d:\\docs", neDelete, name(1050));
  files.Remove(name(1060));
  files.AddFile("d:\\docs\\g.txt");
  watcher.Notify("d:\\docs", neRenameItem, name(1060), "d:\\docs\\g.txt");
  ASSERT_TRUE(FinishReconciles());
  std::vector<std::string> expected;
  for (int i = 0; i < kFiles; ++i) {
    if (i != 1050 && i != 1060) expected.push_back(name(i));
  }
  expected.push_back("d:\\docs\\g.txt");
  EXPECT_THAT(Paths(), UnorderedElementsAreArray(expected));
  // The index ends with 1099 of these files, but g.txt came in through its rename report. The
  // reconcile itself inserted 1098.
  EXPECT_EQ(indexer->LastResult()->Inserted, kFiles - 2);
}

TEST_F(FileIndexerTest, ReportsHandledWhileAReconcileScansAreNotUndoneByIt) {
  // The fake lists entries in the order they were added, so folder a is scanned before b, where
  // the block holds the scan.
  files.AddFile("d:\\docs\\a\\early.txt");
  files.AddFile("d:\\docs\\b\\late.txt");
  Add("d:\\docs\\back.txt");
  indexer->StartWatch();
  files.Block("d:\\docs\\b");
  watcher.Lose("d:\\docs");
  // The scan has found early.txt and not back.txt, and waits at b.
  ASSERT_TRUE(files.WaitUntilBlocked());
  // Each report contradicts what the scan noted. Applied blindly, its findings would insert
  // early.txt, seen before it was deleted, and remove back.txt, which was missing when d:\docs was
  // listed. The later reports must win.
  files.Remove("d:\\docs\\a\\early.txt");
  watcher.Notify("d:\\docs", neDelete, "d:\\docs\\a\\early.txt", "");
  files.AddFile("d:\\docs\\back.txt");
  watcher.Notify("d:\\docs", neCreate, "d:\\docs\\back.txt", "");
  files.Release();
  ASSERT_TRUE(FinishRuns());
  EXPECT_THAT(Paths(), UnorderedElementsAreArray({"d:\\docs\\b\\late.txt", "d:\\docs\\back.txt"}));
}

// 999 is the last count without a separator, and 1234567 needs two, so grouping has to repeat
// every three digits from the right.
TEST(FormatCountTest, GroupsThousands) {
  EXPECT_EQ(FormatCount(0), "0");
  EXPECT_EQ(FormatCount(999), "999");
  EXPECT_EQ(FormatCount(12345), "12,345");
  EXPECT_EQ(FormatCount(1234567), "1,234,567");
}

}  // namespace
}  // namespace tindrel::indexing
