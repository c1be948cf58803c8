/*
 * Holds the launcher's texts in one constant table and gives access to it in two ways: as a span
 * over all rows, or as a pointer to the row with a given key. Neither picks a language or
 * completes a text; TUtility::GetString does that, taking a column by language and then acting on
 * the row's fill. The table is a compile-time constant that nothing writes to, so it needs no
 * setup call, several threads can read it at once, and pointers and views into it stay valid until
 * the program ends.
 */
#include "settings/localized_strings.h"

#include <algorithm>
#include <iterator>

namespace tindrel::settings {
namespace {

// Fills both language columns of the lblCopyrightCaption row, so the notice reads the same in
// either language. The table copies only the view, not the characters, so this must keep pointing
// at storage that lasts, as a string literal does.
constexpr std::string_view kCopyright = "Copyright (C) The Tindrel developers";

// Key, English and Chinese are all string_view, so swapped columns still compile. A row with a
// host fill needs "{host}" in both texts, or GetString leaves the host out without notice: with
// host "abc", "Get IP info from {host}..." becomes "Get IP info from abc...". "%s", "{reason}",
// "{file}" and "{hotkey}" stand in rows with TFill::None and come back from GetString unreplaced,
// so a translation has to keep them too. "Tindrel Version " ends in a blank because the version is
// appended directly. In menu and button captions "&" marks the access key.
constexpr TLocalizedString kStrings[] = {
    {"miBrowserMenuCaption", "Select &Browser", "选择浏览器(&B)", TFill::None},
    {"miSystemMenuCaption", "&System Menu", "系统菜单(&S)", TFill::None},
    {"miConfigCaption", "&Config", "配置(&C)", TFill::None},
    {"miAutoStartCaption", "&AutoStart", "自启动(&A)", TFill::None},
    {"miSendToCaption", "Add Explorer Context &Menu", "添加资源管理器右键菜单(&M)", TFill::None},
    {"miShowTrayIconCaption", "Show &TrayIcon", "显示托盘图标(&T)", TFill::None},
    {"miCheckForUpdateCaption", "Check for &Update", "自动检查新版本(&U)", TFill::None},
    {"miSearchEngineCaption", "Search &Engine", "搜索引擎(&E)", TFill::None},
    {"miSearchEngineGoogleCaption", "&Google", "&Google", TFill::None},
    {"miSearchEngineGoogleChinaCaption", "Google &China", "Google 中国(&C)", TFill::None},
    {"miSearchEngineBaiduCaption", "&Baidu", "百度(&B)", TFill::None},
    {"miLanguageCaption", "Select &Language", "选择语言(&L)", TFill::None},
    {"miLanguageEnglishCaption", "&English", "英语(&E)", TFill::None},
    {"miLanguageSimplifiedChineseCaption", "&Simplified Chinese", "简体中文(&S)", TFill::None},
    {"miAutoIndexCaption", "Auto &Index", "自动索引(&I)", TFill::None},
    {"miAutoIndexWindowsAddressBookCaption", "&Windows Address Book", "&Windows 通讯簿", TFill::None},
    {"miAutoIndexOutlookContactsCaption", "&Outlook Contacts", "&Outlook 联系人", TFill::None},
    {"miAutoIndexAllProgramsCaption", "Start -> All &Programs", "开始 -> 所有程序(&P)", TFill::None},
    {"miAutoIndexDesktopCaption", "&Desktop", "桌面(&D)", TFill::None},
    {"miAutoIndexAdministrativeToolsCaption", "&Administrative Tools", "管理工具(&A)", TFill::None},
    {"miAutoIndexFavoritesCaption", "&Favorites", "收藏夹(&F)", TFill::None},
    {"miArrangeIndexCaption", "&Arrange Index", "整理索引(&A)", TFill::None},
    {"miArrangeIndexReindexFilesCaption", "&Reindex Files", "重建文件索引(&R)", TFill::None},
    {"miArrangeIndexSyncWindowsAddressBookCaption", "Sync &Windows Address Book", "同步 &Windows 通讯簿", TFill::None},
    {"miArrangeIndexSyncOutlookContactsCaption", "Sync &Outlook Contacts", "同步 &Outlook 联系人", TFill::None},
    {"miArrangeIndexClearManuallyAddedFilesCaption", "Clear &Manually Added Files", "清理手工添加的文件(&M)", TFill::None},
    {"miArrangeIndexClearDosCommandsCaption", "Clear &Dos Commands", "清理 &Dos 命令", TFill::None},
    {"miArrangeIndexClearURLsCaption", "Clear &URLs", "清理 &URL", TFill::None},
    {"miArrangeIndexClearEmailAddressesCaption", "Clear &Email Addresses", "清理 &Email 地址", TFill::None},
    {"miArrangeIndexClearKeywordsCaption", "Clear &Keywords", "清理搜索关键字(&K)", TFill::None},
    {"miExitCaption", "&Exit", "退出(&E)", TFill::None},
    {"miOnlineHelpCaption", "&Online Help", "在线帮助(&O)", TFill::None},
    {"miAboutTindrelCaption", "About &Tindrel", "关于 &Tindrel", TFill::None},
    {"CreateIndexBalloonTitle", "Create index ...", "正在创建索引...", TFill::None},
    {"CreateIndexBalloonHint", "Now Tindrel is creating index, you can do something else, it will notify you when finished.", "Tindrel 正在创建索引，请稍候，索引创建完成时会通知您。", TFill::None},
    {"IndexCreatedBalloonTitle", "Index created", "索引创建完成", TFill::None},
    {"IndexKeptAsideText", "The index file could not be used: {reason}\n\nIt was moved to {file}, and a new index was started.", "索引文件无法使用：{reason}\n\n它已被移到 {file}，并已建立新的索引。", TFill::None},
    {"HotKeyFailedBalloonTitle", "Hot key not available", "热键不可用", TFill::None},
    {"HotKeyFailedBalloonHint", "The hot key {hotkey} could not be registered; another program may hold it. Click this icon to open Tindrel.", "无法注册热键 {hotkey}，它可能已被其他程序占用。请单击此图标打开 Tindrel。", TFill::None},
    {"IndexCreatedBalloonHint", "you can use Tindrel function now.", "现在您可以使用 Tindrel 了。", TFill::None},
    {"IndexingProgress", "Indexing… %s files", "正在索引… %s 个文件", TFill::None},
    {"IndexBusyBalloonTitle", "Index is being created", "正在创建索引", TFill::None},
    {"IndexBusyBalloonHint", "Tindrel is creating the index already, it will notify you when finished.", "Tindrel 已在创建索引，完成时会通知您。", TFill::None},
    {"WatchFailedBalloonTitle", "Folder not watched", "无法监视文件夹", TFill::None},
    {"WatchFailedBalloonHint", "Changes in %s cannot be followed; the next reindex brings them in.", "无法跟踪 %s 中的变化，下次重建索引时会更新。", TFill::None},
    {"FormAboutCaption", "About Tindrel", "关于 Tindrel", TFill::None},
    {"lblTindrelCaption", "Tindrel Version ", "Tindrel Version ", TFill::ProductVersion},
    {"lblCopyrightCaption", kCopyright, kCopyright, TFill::None},
    {"btnOkCaption", "&OK", "确定(&O)", TFill::None},
    {"FormConfigCaption", "Config", "配置", TFill::None},
    {"lblTipCaption", "If you change \"Include Extension\" or \"Include Dir\", index will be updated, it will take several minutes or more.", "如果您改变“包含后缀名”或者“包含目录”的设置, 将会重新建立索引，这需要大约几分钟的时间。", TFill::None},
    {"lblIncludeExtCaption", "Include Extension:", "包含后缀名：", TFill::None},
    {"lblIncludeDirCaption", "Include Dir:", "包含目录：", TFill::None},
    {"lblHotKeyCaption", "HotKey:", "热键：", TFill::None},
    {"btnCancelCaption", "&Cancel", "取消(&C)", TFill::None},
    {"FormExceptionCaption", "Unknown Exception", "未知异常", TFill::None},
    {"FormExceptionlbl1", "A unknown exception occurred.", "应用程序发生了一个未知异常。", TFill::None},
    {"FormExceptionlbl2", "You can send us a email with following exception detail info to help us to solve this problem.", "您可以将下面的异常详细信息发送电子邮件给我们，以帮助我们解决该问题。", TFill::None},
    {"FormExceptionbtnCloseApplication", "Close &Application", "关闭应用程序(&A)", TFill::None},
    {"FormExceptionbtnContinue", "&Continue", "继续(&C)", TFill::None},
    {"UpdateMsg", "New version %s found, download now?", "有新版本%s，是否立即下载？", TFill::None},
    {"UpdateTitle", "Tindrel New version found", "Tindrel 新版本下载", TFill::None},
    {"DictDef", "def: ", "解释内容: ", TFill::None},
    {"DictRel", "rel: ", "相关词条: ", TFill::None},
    {"DictSugg", "sugg: ", "纠错候选词: ", TFill::None},
    {"DictHintTranslator", "Looking up in the dictionary from {host}...", "正在从{host}查找词典...", TFill::TranslatorHost},
    {"DictHintDictionary", "Looking up in the dictionary from {host}...", "正在从{host}查找词典...", TFill::DictionaryHost},
    {"ExplorerContextMenu", "Add to Tindrel", "添加到 Tindrel", TFill::None},
    {"gbAutoIndexCaption", "Auto Index", "自动索引", TFill::None},
    {"cbWindowsAddressBookCaption", "Windows Address Book", "Windows 通讯簿", TFill::None},
    {"cbOutlookContactsCaption", "Outlook Contacts", "Outlook 联系人", TFill::None},
    {"cbAllProgramsCaption", "Start -> All Programs", "开始 -> 所有程序", TFill::None},
    {"cbDesktopCaption", "Desktop", "桌面", TFill::None},
    {"cbAdministrativeToolsCaption", "Administrative Tools", "管理工具", TFill::None},
    {"cbFavoritesCaption", "Favorites", "收藏夹", TFill::None},
    {"WeatherHint", "Get weather info from {host}...", "正在从{host}获得天气信息...", TFill::WeatherHost},
    {"IpHint", "Get IP info from {host}...", "正在从{host}获得IP信息...", TFill::IpHost},
};

}  // namespace

// The span takes its length from the array, so rows can be added or removed without a count to
// update here. It refers to the table itself: nothing is copied, and rows cannot be changed
// through it.
std::span<const TLocalizedString> LocalizedStrings() { return kStrings; }

// The result points into the table, so the caller must not free it and may keep it. If a key were
// entered twice, the earlier row would be the one returned, while LocalizedStrings would still
// list both. An empty key gives null, since no row has one.
const TLocalizedString* FindLocalizedString(std::string_view key) {
  // The rows are not sorted by key, so this is a linear scan from the top. A binary search would
  // first need them sorted, which would also change the order that LocalizedStrings gives.
  const auto found =
      std::find_if(std::begin(kStrings), std::end(kStrings), [&](const TLocalizedString& s) { return s.key == key; });
  // A miss comes back from find_if as the position past the last row, which must not be
  // dereferenced. Turning it into null gives callers a plain test, which GetString makes before it
  // touches a column.
  return found == std::end(kStrings) ? nullptr : &*found;
}

}  // namespace tindrel::settings
