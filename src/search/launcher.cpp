/*
 * Starts stored entries and typed text through the shell and records a visit only when the start
 * succeeded. Exec picks the start by the entry's stored kind, while ExecText first works out the
 * kind from the text. Both use StartPath for files and folders, and all starts end in Start.
 * Visits are recorded in two ways: RecordVisit changes the caller's entry and writes it back,
 * while UpdateOne lets the store find or create the row by its text. The browser list is read once
 * and kept until FreeBrowsers.
 */
#include "search/launcher.h"

#include "search/classify.h"
#include "text/case_fold.h"
#include "text/trim.h"

namespace tindrel::search {
namespace {

std::string Quoted(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted += '"';
  quoted += s;
  quoted += '"';
  return quoted;
}

// A web address gets "http://" unless it already names a scheme or port.
std::string WebAddress(std::string_view text) {
  std::string address;
  if (text.find(':') == std::string_view::npos) address = "http://";
  address += text;
  return address;
}

// For ipconfig this gives /C "ipconfig" && pause. The pause keeps the console open so that the
// output can be read, and && runs it only when the command succeeded.
std::string CommandParameters(std::string_view command) {
  std::string parameters = "/C ";
  parameters += Quoted(command);
  parameters += " && pause";
  return parameters;
}

}  // namespace

// c:\a\b.txt gives c:\a, c:\b.txt gives c:\, and a name without a backslash gives an empty string.
std::string WorkingFolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {};
  const std::string_view folder = path.substr(0, slash);
  // "c:" alone is the current folder of drive c, not its root.
  if (folder.size() == 2 && folder[1] == ':') return std::string(folder) + "\\";
  return std::string(folder);
}

// Only references are kept, so all six objects must outlive the launcher.
TLauncher::TLauncher(platform::IShell& shell, const platform::IFileSystem& files, ILaunchStore& store,
                     const ILaunchSettings& settings, const platform::IRegistryReader& registry,
                     const platform::IClock& clock)
    : shell_(shell), files_(files), store_(store), settings_(settings), registry_(registry), clock_(clock) {}

// The returned reference is valid only until FreeBrowsers; the next call reads the registry again.
const TBrowserList& TLauncher::Browsers() {
  if (!browsers_) browsers_ = GetBrowsers(registry_);
  return *browsers_;
}

bool TLauncher::Start(std::string verb, std::string file, std::string parameters, std::string directory) {
  return shell_.Execute({std::move(verb), std::move(file), std::move(parameters), std::move(directory),
                  platform::TShowState::Normal});
}

// Call this only after a successful start: it changes the caller's entry and then writes the whole
// row, including fields set just before the call.
void TLauncher::RecordVisit(index::TFileData& entry) {
  entry.VisitTime = clock_.Now();
  index::CountVisit(entry);
  entry.Hot += 1.0;
  store_.Update(entry);
}

// None and false must stay apart: Exec removes the rows of a path that is gone, but keeps them
// when the shell merely refused.
std::optional<bool> TLauncher::StartPath(const std::string& path, TShiftState Shift) {
  if (files_.FileExists(path)) {
    // Ctrl shows the file selected in its folder instead of opening it. It makes no difference for
    // a folder.
    if (Shift & ssCtrl) return Start("", "explorer.exe", "/e,/select," + Quoted(path));
    return Start("", path, "", WorkingFolderOf(path));
  }
  if (files_.DirectoryExists(path)) return Start("", "explorer.exe", "/e," + Quoted(path));
  return std::nullopt;
}

TExecResult TLauncher::Exec(index::TFileData& AFileData, TShiftState Shift) {
  bool started = false;
  switch (AFileData.FileType) {
    case index::ftInner:
      started = Start("", AFileData.FilePath, AFileData.FileParam);
      break;
    case index::ftEmail:
      started = Start("open", "mailto:" + AFileData.FileName);
      break;
    case index::ftUrl: {
      const std::string address = WebAddress(AFileData.FileName);
      if (AFileData.FileParam.empty()) {
        started = Start("open", address);
      } else if (const std::optional<std::string_view> browser = Browsers().Find(AFileData.FileParam)) {
        // FileParam holds a browser's name, not its command. If that name is no longer listed,
        // started stays false and no visit is recorded.
        started = Start("", std::string(*browser), address);
      }
      break;
    }
    case index::ftCommand:
      started = Start("", "cmd", CommandParameters(AFileData.FileName));
      break;
    case index::ftGoogle:
      started = Start("open",
                      GetSearchEngineUrl(settings_.SearchEngine(), AFileData.FileName, settings_.SearchEngineHosts()));
      break;
    case index::ftContact:
    case index::ftOutlook: {
      const std::string_view paths = AFileData.FilePath;
      // FilePath may hold several addresses separated by commas, and only the first is used.
      // Without a comma, find returns npos and substr takes the whole text.
      const std::string_view address = paths.substr(0, paths.find(','));
      if (!IsEmail(address)) return TExecResult::Ignored;
      started = Start("open", "mailto:" + std::string(address));
      break;
    }
    case index::ftAuto:
    case index::ftManual: {
      // Copies first: the store's writes may refill what AFileData belongs to.
      const std::string path = AFileData.FilePath;
      const index::TFileType type = AFileData.FileType;
      const std::optional<bool> path_started = StartPath(path, Shift);
      if (!path_started) {
        store_.DeleteAFile(path);
        return TExecResult::Vanished;
      }
      if (!*path_started) return TExecResult::Ignored;
      // The visit goes to the store by path and kind, so AFileData itself keeps its old values
      // here.
      store_.UpdateOne(path, type);
      return TExecResult::Visited;
    }
    default:
      return TExecResult::Ignored;
  }
  // Nothing started (the shell refused, the chosen browser is gone): no visit.
  if (!started) return TExecResult::Ignored;
  RecordVisit(AFileData);
  return TExecResult::Visited;
}

TExecResult TLauncher::ExecInBrowser(index::TFileData& AFileData, std::size_t browser) {
  const auto& rows = Browsers().Rows();
  if (browser >= rows.size()) return TExecResult::Ignored;
  const auto& [name, command] = rows[browser];
  if (!Start("", command, WebAddress(AFileData.FileName))) return TExecResult::Ignored;
  // Set before RecordVisit so that the same write stores the browser's name, which Exec later
  // looks up.
  AFileData.FileParam = name;
  RecordVisit(AFileData);
  return TExecResult::Visited;
}

TExecResult TLauncher::ExecText(std::string_view AText, TShiftState Shift) {
  const std::string text(tindrel::text::Trim(AText));
  if (text.empty()) return TExecResult::Ignored;
  // The pattern tests accept lower-case letters only, so they get this copy; the shell and the
  // store get the text as typed.
  const std::string lower = tindrel::text::ToLowerUtf8(text);
  index::TFileType type = index::ftGoogle;
  bool started = false;
  if (IsDir(lower)) {
    type = index::ftManual;
    // A typed path that does not exist counts as not started: no rows are removed, and the text is
    // not sent to the search engine instead.
    started = StartPath(text, Shift).value_or(false);
  } else if (IsEmail(lower)) {
    type = index::ftEmail;
    started = Start("open", "mailto:" + text);
  } else if (IsUrl(lower)) {
    type = index::ftUrl;
    started = Start("open", WebAddress(text));
  } else if (IsCommand(lower)) {
    // Tested after the web address: example.com opens as an address, while ping example.com, which
    // has a space, runs as a command.
    type = index::ftCommand;
    started = Start("", "cmd", CommandParameters(text));
  } else {
    started = Start("open", GetSearchEngineUrl(settings_.SearchEngine(), text, settings_.SearchEngineHosts()));
  }
  if (!started) return TExecResult::Ignored;
  store_.UpdateOne(text, type);
  return TExecResult::Visited;
}

}  // namespace tindrel::search
