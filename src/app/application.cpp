#include "app/application.h"

#include "app/hot_decay_mark.h"
#include "index/check_is_shortcut.h"
#include "index/open_index.h"
#include "lookup/info_lookup.h"
#include "pinyin/builtin_words.h"
#include "pinyin/spell_version.h"
#include "settings/hot_key_text.h"
#include "win32/about_form.h"
#include "win32/error.h"
#include "win32/exception_form.h"
#include "win32/file_paths.h"
#include "win32/wide.h"

namespace tindrel::app {

bool& TWindowSettings::FlagField(win32::TSettingFlag flag) const {
  using win32::TSettingFlag;
  switch (flag) {
    case TSettingFlag::AutoStart: return values_.AutoStart;
    case TSettingFlag::SendTo: return values_.SendTo;
    case TSettingFlag::ShowTrayIcon: return values_.ShowTrayIcon;
    case TSettingFlag::CheckForUpdate: return values_.CheckForUpdate;
    case TSettingFlag::AutoIndexWindowsAddressBook: return values_.AutoIndexWindowsAddressBook;
    case TSettingFlag::AutoIndexOutlookContacts: return values_.AutoIndexOutlookContacts;
    case TSettingFlag::AutoIndexAllPrograms: return values_.AutoIndexAllPrograms;
    case TSettingFlag::AutoIndexDesktop: return values_.AutoIndexDesktop;
    case TSettingFlag::AutoIndexAdministrativeTools: return values_.AutoIndexAdministrativeTools;
    case TSettingFlag::AutoIndexFavorites: return values_.AutoIndexFavorites;
  }
  throw std::invalid_argument("unknown setting flag");
}

bool TWindowSettings::Flag(win32::TSettingFlag flag) const { return FlagField(flag); }

void TWindowSettings::SetFlag(win32::TSettingFlag flag, bool value) { FlagField(flag) = value; }

void TWindowSettings::SetLanguageId(std::int32_t language_id) {
  values_.LanguageId = language_id;
  if (utility_) utility_->SetLanguageId(language_id);
}

void TWindowSettings::SaveConfig() {
  if (store_) settings::SaveConfig(values_, *store_, layout_);
}

TApplication::TApplication(HINSTANCE instance) : program_(win32::ProgramFile()) {
  // The search's snapshot is read beside everything else start-up does.
  snapshot_ahead_.emplace(SearchSnapshotFile(program_.parent_path() / L"Tindrel.db"));
  // The strings in the system's language until the settings are read, so a
  // report of an early failure has its captions.
  utility_.emplace(file_version_.GetFileVersion(program_), settings::TServiceHosts{}, system_.SystemDefaultLangId());
  // The optional polyphone words in the working folder, then the built-in ones.
  pinyin::LoadPolyPhoneWithBuiltInWords(polyphone_, L"polyphone.db", ::GetACP());
  // The window with its colours and icons; the polyphone words come first
  // because every name the window shows is spelled with them.
  form_ = std::make_unique<win32::TFormMain>(instance, Services());
}

TApplication::~TApplication() { Stop(); }

std::string TApplication::GetString(std::string_view key) const {
  return utility_ ? utility_->GetString(key) : std::string();
}

std::wstring TApplication::SupportEmail() const { return win32::Widen(settings_.Hosts.SupportEmail); }

void TApplication::ShowFaultReport(const std::string& report) const {
  win32::TFormException form(report, SupportEmail(), [this](std::string_view key) { return GetString(key); });
  form.RunModal(nullptr);
}

win32::TFormMainServices TApplication::Services() {
  win32::TFormMainServices services{search_, window_store_, launcher_, window_settings_, files_};
  services.RefreshIndex = [this] { return index_sync_ && index_sync_->Refresh() != TIndexSync::TRefresh::Unchanged; };
  services.SaveIndexSnapshot = [this] { SaveIndexSnapshot(); };
  services.GetString = [this](std::string_view key) { return GetString(key); };
  services.TextToShortCut = [this](std::string_view text) { return settings::TextToShortCut(text, layout_); };
  services.ShortCutToText = [this](std::uint16_t shortcut) { return settings::ShortCutToText(shortcut, layout_); };
  services.RequestIcon = [this](win32::TIconRequest request) {
    if (icon_thread_) icon_thread_->Request(std::move(request));
  };
  services.TakeLoadedIcons = [this] {
    return icon_thread_ ? icon_thread_->TakeLoaded() : std::vector<win32::TLoadedIcon>{};
  };
  services.RestIcons = [this] {
    if (icon_thread_) icon_thread_->Rest();
  };
  services.info.TextChanged = [this](std::string text) {
    if (info_thread_) info_thread_->SetText(std::move(text));
  };
  services.info.Request = [this](lookup::TInfoRequest request) {
    if (info_thread_) info_thread_->Request(request);
  };
  services.info.TakeShown = [this] {
    return info_thread_ ? info_thread_->TakeShown() : std::optional<std::string>();
  };
  services.ReportException = [this](std::exception_ptr error) {
    return win32::ShowExceptionReport(error, SupportEmail(),
                                      [this](std::string_view key) { return GetString(key); });
  };
  services.integration = &integration_;
  services.index = &window_index_;
  services.contacts = &contacts_;
  services.ShowAbout = [this](HWND owner) {
    win32::TFormAbout about(SupportEmail(), [this](std::string_view key) { return GetString(key); },
                            [this](std::exception_ptr error) { form_->ApplicationException(error); });
    about.RunModal(owner);
  };
  return services;
}

void TApplication::StartIndexer() {
  const auto sink = [this](std::exception_ptr error) { form_->ApplicationException(error); };
  folder_watcher_.emplace(sink);
  indexing::TFileIndexerServices services;
  services.files = &files_;
  services.special = &special_folders_;
  services.watcher = &*folder_watcher_;
  services.GetString = [this](std::string_view key) { return GetString(key); };
  services.ShowBalloon = [this](const std::string& title, const std::string& text) {
    form_->TrayIcon().ShowBalloon(win32::Widen(title), win32::Widen(text));
  };
  services.ShowProgress = [this](const std::string& text) {
    form_->TrayIcon().SetHint(text.empty() ? std::wstring(win32::TFormMain::kCaption) : win32::Widen(text));
  };
  services.PostToOwner = [this](std::function<void()> job) { owner_queue_->Post(std::move(job)); };
  // The worker's own connection, with the same spelling of names.
  services.OpenStore = [this] {
    return std::make_unique<index::TFileStore>(store_->file(), clock_, shortcuts_,
                                               index::PinyinSpellCoder(polyphone_));
  };
  // Shortcut targets are read through COM on the worker too.
  services.EnterWorker = [](const std::function<void()>& run) {
    win32::ComApartment apartment;
    run();
  };
  services.RowsCommitted = [this](const index::TCommittedRows& rows) {
    if (!index_sync_) return;
    index_sync_->Follow(rows);
    if (form_->Showing()) form_->edChange();
  };
  services.IndexReplaced = [this] {
    if (index_sync_) index_sync_->Refresh();
    window_index_.Committed();
    // What the window lists may have changed under it.
    if (form_->Showing()) form_->edChange();
  };
  services.ReportError = sink;
  indexer_.emplace(*store_, settings_, std::move(services));
}

namespace {

// A text of the strings table with its "{field}" replaced by `value`.
void Fill(std::string& text, std::string_view field, std::string_view value) {
  if (const auto at = text.find(field); at != std::string::npos) text.replace(at, field.size(), value);
}

}  // namespace

void TApplication::ReportIndexKeptAside(const index::TKeptAside& kept) {
  std::string text = GetString("IndexKeptAsideText");
  Fill(text, "{reason}", kept.reason);
  const std::u8string kept_as = kept.kept_as.u8string();
  Fill(text, "{file}", std::string(kept_as.begin(), kept_as.end()));
  ::MessageBoxW(form_->handle(), win32::Widen(text).c_str(), win32::TFormMain::kCaption, MB_OK | MB_ICONWARNING);
}

void TApplication::Start() {
  win32::TFormMain& form = *form_;
  const auto step = [&form](auto&& body) { return form.Guarded(body); };
  const std::filesystem::path folder = program_.parent_path();
  std::unique_ptr<index::TPendingHotDecay> pending_decay;  // found due, handed to the background load
  const bool ready =
      // The index beside the program, created when missing, brought to the
      // current form. A file that is no index is put aside and a new one
      // started, so the program always comes up; the user hears of it once
      // the texts are read.
      step([&] {
        index_kept_aside_ =
            index::OpenIndex(store_, folder / L"Tindrel.db", clock_, shortcuts_, index::PinyinSpellCoder(polyphone_));
      }) &&
      // The daily decay of Hot is checked against its date in the
      // settings file (read as the window is made); it is written in steps
      // after the rows are read, in the background, below. Then the shortcut arrow's
      // registry value.
      step([&] {
        config_.emplace(folder / std::string(settings::kConfigFileName), ansi_);
        TConfigHotDecayMark mark(*config_);
        const double now = clock_.Now();
        const index::TFileStore::THotDecay decay = store_->CheckHotDecay(mark, now);
        if (decay == index::TFileStore::THotDecay::kUnrecorded) store_->RecordHotDecay(mark, now);
        if (decay == index::TFileStore::THotDecay::kDue) {
          decay_now_ = now;
          pending_decay = store_->BeginHotDecay(now);
        }
        index::CheckIsShortcut(registry_);
      }) &&
      // The search answers from memory once a thread of its own has read
      // every row (and decayed Hot when due); until then from the store.
      step([&] {
        owner_queue_.emplace([this](std::exception_ptr error) { form_->ApplicationException(error); });
        auto reader = std::make_unique<index::TFileStore>(store_->file(), clock_, shortcuts_,
                                                          index::PinyinSpellCoder(polyphone_));
        // Names stored with other readings are spelled anew on the load's
        // thread, before it reads them: a million of them take a while.
        std::optional<std::string> respell = pinyin::SpellCodeVersion(polyphone_);
        if (store_->NamesSpelledBy(*respell)) respell.reset();
        auto load = std::make_unique<TIndexLoad>(std::move(reader), std::move(pending_decay),
                                                 [this] { owner_queue_->Post([this] { InstallIndex(); }); },
                                                 TIndexLoad::TSnapshotSource{
                                                     [this](std::uint64_t token) { return snapshot_ahead_->Carries(token); },
                                                     [this](std::uint64_t token) { return snapshot_ahead_->Take(token); }},
                                                 std::move(respell));
        index_sync_.emplace(*store_, search_index_, std::move(load));
      }) &&
      // The settings, then the captions in their language: the captions
      // follow the language the settings name.
      step([&] {
        settings_ = settings::LoadConfig(*config_, system_, layout_);
        utility_.emplace(file_version_.GetFileVersion(program_), settings_.Hosts, settings_.LanguageId);
        form.Commands().LoadString();
        if (index_kept_aside_) ReportIndexKeptAside(*index_kept_aside_);
      }) &&
      // The main hot key first, so an entry's hot key cannot take its keys.
      step([&] {
        form.RegHotKey();
        form.HotKeys().RegHotKeys();
      }) &&
      // The list and the edit icon for the empty line, while the window
      // stays hidden: what the first call of the window shows.
      step([&] { form.edChange(); });
  if (!ready) {
    KeepReachable(false);
    return;
  }
  // The rest of start-up is not needed to answer the hot key: it runs a step
  // at a time once the window has taken what waits in its queue.
  later_timer_.emplace([this](std::exception_ptr error) { form_->ApplicationException(error); });
  later_steps_.emplace(*later_timer_, LaterSteps(), [this](bool completed) {
    KeepReachable(completed);
    // A first start (no index built yet) asks what to index instead, and
    // confirming builds the first index. It comes last, so the program is
    // whole while the dialog is open.
    if (completed && !settings_.Cached) form_->Guarded([&] { form_->Commands().DoConfig(); });
  });
}

std::vector<TLaterSteps::TStep> TApplication::LaterSteps() {
  // Each step reports its own failure, which ends the steps after it.
  const auto guarded = [this](std::function<void()> body) -> TLaterSteps::TStep {
    return [this, body = std::move(body)] { return form_->Guarded(body); };
  };
  return {
      // The menu marks, the tray icon, the update check's timer (nothing
      // leaves the machine without an update host).
      guarded([this] {
        form_->Commands().ApplySettingMarks();
        // Every start writes the registrations that are on again, so a moved
        // program registers its new place.
        form_->Commands().RefreshRegistrations();
        if (settings_.CheckForUpdate && !settings_.Hosts.UpdateHost.empty()) {
          update_thread_.emplace(win32::TUpdateThread::kDelay, http_, settings_.Hosts.UpdateHost, *utility_, shell_);
        }
      }),
      // The file index follows the disk once it was built. A folder that
      // cannot be watched is named in a balloon and skipped, so the steps
      // after this one run whatever the include folders hold.
      guarded([this] {
        StartIndexer();
        if (settings_.Cached) indexer_->StartWatch();
      }),
      // The contact watches. One whose folder cannot be watched is reported,
      // and start-up goes on without it.
      guarded([this] {
        contacts_.Start(
            {&*store_, &settings_, &clock_, &*folder_watcher_, &registry_reader_, &special_folders_, &files_},
            [this](std::exception_ptr error) { form_->ApplicationException(error); });
        form_->Guarded([&] { contacts_.StartWatchWab(); });
        form_->Guarded([&] { contacts_.StartWatchOutlook(); });
      }),
      // The icon thread, then the info thread, now that the window they
      // serve and the settings they read exist; then the icons of the rows
      // listed before them. Without a lookup service (the default) the info
      // thread would serve nothing: it is not started, which spares a
      // thread (about a megabyte under Wine) for the whole run.
      guarded([this] {
        win32::TFormMain& form = *form_;
        icon_thread_.emplace(form.handle(), win32::TFormMain::kIconMessage, [&form] { return form.SyncId(); });
        if (lookup::AnyLookupService(settings_.Hosts)) {
          info_thread_.emplace(form.handle(), win32::TInfoPanel::kShownMessage, http_, settings_.Hosts,
                               [this](std::string_view key) { return GetString(key); });
        }
        form.RequestIcons();
      }),
  };
}

void TApplication::KeepReachable(bool started) {
  win32::TFormMain& form = *form_;
  // Whatever failed, the tray icon stays, with its commands and Exit.
  if (!started) form.TrayIcon().SetVisible(true);
  if (form.HotKeys().MainRegistered()) return;
  // Without its hot key only the tray icon calls the window up, whatever
  // the settings say; the balloon names the key that failed.
  std::string hot_key = settings_.HotKey != 0 ? settings::ShortCutToText(settings_.HotKey, layout_) : std::string();
  if (hot_key.empty() && config_) hot_key = config_->ReadString("HotKey", "");
  std::string hint = GetString("HotKeyFailedBalloonHint");
  Fill(hint, "{hotkey}", hot_key);
  form.TrayIcon().SetVisible(true);
  form.TrayIcon().ShowBalloon(win32::Widen(GetString("HotKeyFailedBalloonTitle")), win32::Widen(hint));
}

int TApplication::Run() {
  const int exit_code = win32::RunMessageLoop();
  Stop();
  return exit_code;
}

void TApplication::InstallIndex() {
  if (!index_sync_) return;
  if (!index_sync_->IsReady()) index_sync_->Install();
  if (index_sync_->TakeFinishedDecay() && config_) {
    TConfigHotDecayMark mark(*config_);
    store_->RecordHotDecay(mark, *decay_now_);
  }
  // The pages the store's statement read meanwhile are not needed again;
  // while the window is hidden, nothing else is either.
  if (form_->Showing()) {
    store_->ReleaseMemory();
  } else {
    form_->TrimWhileHidden();
  }
}

void TApplication::SaveIndexSnapshot() {
  // Not while a reindex or reconcile runs: its connection may hold the
  // write lock, and its commit may not have reached the search yet.
  if (!index_sync_ || (indexer_ && (indexer_->Reindexing() || indexer_->Reconciling()))) return;
  try {
    index_sync_->SaveSnapshot(SearchSnapshotFile(store_->file()));
  } catch (const std::exception&) {
    // The snapshot only spares the next start-up time; without it that
    // start reads every row, and the last snapshot and its mark stand or
    // fall together. The next hide tries again.
  }
}

void TApplication::Stop() {
  if (!form_) return;
  // What changed since the last hide is in the snapshot the next start reads.
  SaveIndexSnapshot();
  // Start-up steps still waiting do not run.
  later_steps_.reset();
  later_timer_.reset();
  // The worker threads end before anything they reach goes.
  icon_thread_.reset();
  info_thread_.reset();
  update_thread_.reset();
  // The watchers stop; a reindex still running is cancelled, which leaves
  // the index as it was.
  indexer_.reset();
  contacts_.Stop();
  // The search's background load ends before the queue it reports to.
  index_sync_.reset();
  owner_queue_.reset();
  folder_watcher_.reset();
  // The hot keys go while the window they are registered to still exists.
  form_->HotKeys().UnregHotKey();
  form_->HotKeys().UnregHotKeys();
  // The index closes after everything that writes to it has stopped.
  store_.reset();
  // The tables built on first use, then the window that used them.
  launcher_.FreeBrowsers();
  form_.reset();
  // Exception tracking goes last, with tracking_, so it covers all of the above.
}

}  // namespace tindrel::app
