#include "entry_generator.h"

#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace tindrel::bench {
namespace {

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
constexpr const char* kSeparators[] = {" ", "_", "-", ".", " - ", ""};

// Common characters of file names with their readings.
constexpr std::pair<const char*, const char*> kHanzi[] = {
    {"记", "ji"},   {"事", "shi"},   {"本", "ben"},   {"文", "wen"},   {"档", "dang"},  {"音", "yin"},
    {"乐", "yue"},  {"图", "tu"},    {"片", "pian"},  {"视", "shi"},   {"频", "pin"},   {"工", "gong"},
    {"作", "zuo"},  {"报", "bao"},   {"告", "gao"},   {"计", "ji"},    {"划", "hua"},   {"总", "zong"},
    {"结", "jie"},  {"会", "hui"},   {"议", "yi"},    {"学", "xue"},   {"习", "xi"},    {"资", "zi"},
    {"料", "liao"}, {"项", "xiang"}, {"目", "mu"},    {"合", "he"},    {"同", "tong"},  {"财", "cai"},
    {"务", "wu"},   {"数", "shu"},   {"据", "ju"},    {"备", "bei"},   {"份", "fen"},   {"新", "xin"},
    {"建", "jian"}, {"电", "dian"},  {"脑", "nao"},   {"游", "you"},   {"戏", "xi"},    {"照", "zhao"},
    {"家", "jia"},  {"庭", "ting"},  {"旅", "lv"},    {"行", "xing"},  {"中", "zhong"}, {"国", "guo"},
    {"北", "bei"},  {"京", "jing"},  {"上", "shang"}, {"海", "hai"},   {"年", "nian"},  {"月", "yue"},
    {"日", "ri"},   {"程", "cheng"}, {"序", "xu"},    {"设", "she"},   {"置", "zhi"},   {"管", "guan"},
    {"理", "li"},   {"器", "qi"},    {"系", "xi"},    {"统", "tong"},  {"网", "wang"},  {"络", "luo"}};

}  // namespace

std::string TEntryGenerator::Word() {
  std::string w = kWords[Pick(static_cast<int>(std::size(kWords)))];
  switch (Pick(4)) {
    case 0: w[0] = static_cast<char>(w[0] - 'a' + 'A'); break;  // Capitalised
    case 1:
      if (Pick(8) == 0) {
        for (char& c : w) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      }
      break;
    default: break;
  }
  return w;
}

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

void TEntryGenerator::Chinese(index::TFileData& e) {
  std::string name, full, initials;
  const int n = 2 + Pick(5);
  for (int i = 0; i < n; ++i) {
    const auto& [hanzi, syllable] = kHanzi[Pick(static_cast<int>(std::size(kHanzi)))];
    name += hanzi;
    full += syllable;
    initials += syllable[0];
  }
  if (Pick(4) == 0) name += std::to_string(2000 + Pick(26));
  if (Pick(3) == 0) {
    e.FileName = name + ".lnk - " + Word() + ".exe";
  } else {
    e.FileName = name + kExts[Pick(static_cast<int>(std::size(kExts)))];
  }
  e.FullName = e.FileName + " " + full + " " + initials;
}

double TEntryGenerator::Hot() {
  // Most entries were never launched; the launched ones decay by thirds a
  // day and gain 1 a launch.
  const int r = Pick(100);
  if (r < 90) return 0;
  if (r < 97) return 1.0 / std::pow(3.0, Pick(12));
  return 1.0 + Pick(200) / 100.0 + (Pick(2) == 0 ? 0.5 : 0);
}

index::TFileData TEntryGenerator::Make(std::int32_t id) {
  index::TFileData e;
  e.FileId = id;
  const int kind = Pick(100);
  if (kind < 20) {
    Chinese(e);
  } else if (kind < 25) {
    e.FileName = LatinName() + ".lnk - " + Word() + ".exe";
    e.FullName = e.FileName;
  } else if (kind < 27) {
    e.FileName = "www." + std::string(kWords[Pick(static_cast<int>(std::size(kWords)))]) + ".com";
    e.FullName = e.FileName;
  } else {
    e.FileName = LatinName() + kExts[Pick(static_cast<int>(std::size(kExts)))];
    e.FullName = e.FileName;
  }
  e.FilePath = "d:\\data\\" + e.FileName;
  e.FileType = index::ftAuto;
  e.Hot = Hot();
  return e;
}

}  // namespace tindrel::bench
