/*
 * Draws an entry from a single random engine: first its kind, then its name and search text, then
 * its folder and Hot value. Make is the entry point and hands the naming to LatinName or Chinese,
 * except for addresses, which it builds from the word table itself. Each draw advances the same
 * engine, so an added or dropped Pick changes the entries that follow it for a given seed. Nothing
 * keeps names or paths unique; the id passed in by the caller is what tells entries apart.
 */
#include "entry_generator.h"

#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "index/full_name.h"

namespace tindrel::bench {
namespace {

// Each word must start with a lower-case ASCII letter, because Word capitalises the first
// character by plain arithmetic.
constexpr const char* kWords[] = {
    "report", "budget", "setup", "install", "readme", "notes", "invoice", "photo", "img", "dsc", "scan", "letter",
    "contract", "draft", "final", "backup", "project", "plan", "meeting", "minutes", "summary", "data", "log",
    "config", "settings", "manual", "guide", "chapter", "lecture", "homework", "thesis", "paper", "slides", "resume",
    "cover", "music", "song", "track", "album", "video", "movie", "clip", "trailer", "episode", "season", "windows",
    "office", "word", "excel", "powerpoint", "adobe", "reader", "acrobat", "visual", "studio", "python", "java",
    "node", "chrome", "firefox", "player", "media", "driver", "update", "patch", "release", "version", "source",
    "build", "test", "debug", "main", "index", "home", "work", "school", "family", "holiday", "trip", "beach",
    "party", "wedding", "birthday", "christmas", "tax", "bank", "statement", "receipt", "order", "shipping",
    "customer", "sales", "marketing", "strategy", "analysis", "results", "q1", "q2", "q3", "q4", "annual",
    "monthly", "weekly", "daily", "temp", "old", "new", "copy", "archive", "misc", "todo", "ideas", "recipes"};
constexpr const char* kExts[] = {".txt", ".doc", ".docx", ".xls", ".xlsx", ".ppt", ".pdf", ".jpg", ".png", ".mp3",
                                 ".mp4", ".avi", ".exe", ".lnk", ".zip", ".rar", ".chm", ".html", ".ini", ".log",
                                 ".cpp", ".h",   ".py",  ".sln", ".mdb"};
// The empty separator runs two words together, as in "setupguide".
constexpr const char* kSeparators[] = {" ", "_", "-", ".", " - ", ""};

// Common characters of file names.
constexpr const char* kHanzi[] = {
    "记", "事", "本", "文", "档", "音", "乐", "图", "片", "视", "频", "工", "作", "报", "告", "计", "划",
    "总", "结", "会", "议", "学", "习", "资", "料", "项", "目", "合", "同", "财", "务", "数", "据", "备",
    "份", "新", "建", "电", "脑", "游", "戏", "照", "家", "庭", "旅", "行", "中", "国", "北", "京", "上",
    "海", "年", "月", "日", "程", "序", "设", "置", "管", "理", "器", "系", "统", "网", "络"};

}  // namespace

// A quarter of the words are capitalised and 1 in 32 (1/4 times 1/8) is all capitals; the rest
// stay lower case.
std::string TEntryGenerator::Word() {
  std::string w = kWords[Pick(static_cast<int>(std::size(kWords)))];
  switch (Pick(4)) {
    case 0: w[0] = static_cast<char>(w[0] - 'a' + 'A'); break;  // Capitalised
    case 1:
      if (Pick(8) == 0) {
        // The range test leaves digits alone, so "q1" becomes "Q1".
        for (char& c : w) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      }
      break;
    default: break;
  }
  return w;
}

// Joins one to three words, then may add a number (0 to 99, or a year from 2000 to 2025) and a
// copy mark from (1) to (5), as in "Budget_plan 2019 (2)".
std::string TEntryGenerator::LatinName() {
  std::string name = Word();
  const int more = Pick(3);
  for (int i = 0; i < more; ++i) {
    name += kSeparators[Pick(static_cast<int>(std::size(kSeparators)))];
    name += Word();
  }
  if (Pick(3) == 0) name += (Pick(2) == 0 ? "_" : " ") + std::to_string(Pick(2) == 0 ? Pick(100) : 2000 + Pick(26));
  if (Pick(12) == 0) name += " (" + std::to_string(1 + Pick(5)) + ")";
  return name;
}

// Sets both FileName and FullName: two to six characters, a year on a quarter of the names, and a
// shortcut ending on a third of them.
void TEntryGenerator::Chinese(index::TFileData& e) {
  std::string name;
  const int n = 2 + Pick(5);
  for (int i = 0; i < n; ++i) name += kHanzi[Pick(static_cast<int>(std::size(kHanzi)))];
  if (Pick(4) == 0) name += std::to_string(2000 + Pick(26));
  if (Pick(3) == 0) {
    e.FileName = name + ".lnk - " + Word() + ".exe";
  } else {
    e.FileName = name + kExts[Pick(static_cast<int>(std::size(kExts)))];
  }
  // The search text as the store builds it.
  static const index::SpellCoder spell = index::PinyinSpellCoder();
  e.FullName = index::BuildFullName(e.FileName, spell);
}

double TEntryGenerator::Hot() {
  // Most entries were never launched; the launched ones decay by thirds a
  // day and gain 1 a launch. Of the launched, 70 in 100 have decayed below 1.
  if (Pick(100) >= profile_.launched_percent) return 0;
  // Powers 0 to 11 give 1, 1/3, 1/9 and so on down to 1/177147. With just twelve possible values
  // here, many entries tie on Hot.
  if (Pick(100) < 70) return 1.0 / std::pow(3.0, Pick(12));
  // Gives 1.00 to 3.49 in all.
  return 1.0 + Pick(200) / 100.0 + (Pick(2) == 0 ? 0.5 : 0);
}

// The result ends in a backslash in both profiles, so Make can append the file name directly.
std::string TEntryGenerator::Folder() {
  if (!profile_.deep_paths) return "d:\\data\\";
  std::string folder = Pick(2) == 0 ? "d:\\" : "e:\\";
  const int depth = 1 + Pick(4);
  for (int i = 0; i < depth; ++i) folder += kWords[Pick(static_cast<int>(std::size(kWords)))] + std::string("\\");
  return folder;
}

index::TFileData TEntryGenerator::Make(std::int32_t id) {
  index::TFileData e;
  e.FileId = id;
  // The shares of the other kinds stay as they are; Chinese names take
  // their share from the plain file names.
  const int kind = Pick(100);
  // At 20 percent the Chinese names take kinds 0 to 19. At 5 percent, kinds 5 to 19 fall through
  // to the plain names below. A share above 20 would eat into the shortcuts (20 to 24) and then
  // the addresses (25 and 26), since this test comes first.
  if (kind < profile_.chinese_percent) {
    Chinese(e);
  } else if (kind >= 20 && kind < 25) {
    e.FileName = LatinName() + ".lnk - " + Word() + ".exe";
    e.FullName = e.FileName;
  } else if (kind >= 25 && kind < 27) {
    e.FileName = "www." + std::string(kWords[Pick(static_cast<int>(std::size(kWords)))]) + ".com";
    e.FullName = e.FileName;
  } else {
    e.FileName = LatinName() + kExts[Pick(static_cast<int>(std::size(kExts)))];
    e.FullName = e.FileName;
  }
  e.FilePath = Folder() + e.FileName;
  e.FileType = index::ftAuto;
  e.Hot = Hot();
  return e;
}

}  // namespace tindrel::bench
