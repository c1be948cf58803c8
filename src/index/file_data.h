// One index entry: the in-memory form of one row of the table File.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace tindrel::index {

// The kind of an entry, stored as its ordinal in the column FileType.
enum TFileType : std::uint8_t {
  ftInner = 0,    // built-in command: a program run with fixed parameters
  ftAuto = 1,     // file found by automatic indexing
  ftManual = 2,   // file or folder added by the user
  ftCommand = 3,  // typed command line
  ftUrl = 4,      // typed web address
  ftEmail = 5,    // typed e-mail address
  ftGoogle = 6,   // typed search keywords
  ftContact = 7,  // address-book contact
  ftOutlook = 8,  // Outlook contact
};

// Text is UTF-8. VisitTime counts days since 1899-12-30 00:00 (local time),
// the fraction being the time of day. The row icon shown in the result list is
// not part of the entry: the window's list rows own it.
struct TFileData {
  std::int32_t FileId = 0;  // 0 for an entry built in memory and not read from the table
  std::string FileName;     // display name; for typed kinds the typed text itself
  std::string FullName;     // search text: FileName followed by its spell codes
  std::string FilePath;     // program, file or folder path; contacts: addresses and numbers
  std::string FileExt;      // extension of FilePath with its dot, as spelled ("" when none)
  std::string FileParam;    // parameters of an ftInner program; browser name of an ftUrl entry
  TFileType FileType = ftInner;
  double VisitTime = 0;     // time of the last launch
  std::int32_t VisitCount = 0;
  double Hot = 0;           // weight that orders search results
  std::string HotKey;       // the entry's hot key as text, "" for none

  friend bool operator==(const TFileData&, const TFileData&) = default;
};

// One more visit: VisitCount rises by 1 and stays at its largest value.
inline void CountVisit(TFileData& entry) noexcept {
  if (entry.VisitCount < std::numeric_limits<std::int32_t>::max()) ++entry.VisitCount;
}

}  // namespace tindrel::index
