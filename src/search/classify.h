// What typed text is: a folder path, an e-mail address, a web address, an IP
// address, a system command, or (always) search words.
//
// The four pattern tests are whole-text, case-sensitive matches of these
// regular expressions, written out by hand so that their cost stays linear
// and no input can make them recurse deeply:
//
//   IsEmail  ^[a-z0-9_-]+(\.[a-z0-9_-]+)*@([a-z0-9_-]+\.)+(TLD)$
//   IsUrl    ^((file|gopher|news|nntp|telnet|http|ftp|https|ftps|sftp)://)?
//            ((([a-z0-9_-]+\.)+(TLD))|([0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3})|localhost)
//            (:[0-9]+)*(/.*)?$
//   IsDir    ^[a-z]:\\.*$
//   IsIp     ^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$
//
// where TLD is [a-z]{2}|aero|arpa|biz|cat|com|coop|edu|gov|info|int|jobs|mil|
// mobi|museum|name|net|org|pro|travel, and "." matches any character. They
// accept lower-case letters only: callers that classify for the icon and for
// Enter lower-case the text first.
#pragma once

#include <array>
#include <string_view>

namespace tindrel::search {

bool IsEmail(std::string_view AStr);
bool IsUrl(std::string_view AStr);
bool IsDir(std::string_view AStr);
bool IsIp(std::string_view AStr);

// The known system commands, in table order.
inline constexpr std::array<std::string_view, 81> kCommandNames = {
    "at",          "calc",         "certmgr.msc", "charmap",     "chkdsk",     "ciadv.msc",   "cleanmgr",
    "cliconfg",    "clipbrd",      "cmd",         "compmgmt.msc", "conf",      "dcomcnfg",    "ddeshare",
    "devmgmt.msc", "dfrg.msc",     "diskmgmt.msc", "drwtsn32",   "dvdplay",    "dxdiag",      "eudcedit",
    "eventvwr",    "explorer",     "fsmgmt.msc",  "ftp",         "gpedit.msc", "iexpress",    "ipconfig",
    "logoff",      "lusrmgr.msc",  "magnify",     "mem",         "mmc",        "mobsync",     "mplayer2",
    "msconfig",    "mspaint",      "mstsc",       "narrator",    "nbtstat",    "net",         "netstat",
    "notepad",     "nslookup",     "ntbackup",    "ntmsmgr.msc", "ntmsoprq.msc", "odbcad32",  "osk",
    "packager",    "perfmon.msc",  "ping",        "progman",     "regedit",    "regedt32",    "regsvr32",
    "rsop.msc",    "shrpubw",      "secpol.msc",  "services.msc", "sfc",       "sigverif",    "sndrec32",
    "sndvol32",    "syncapp",      "sysedit",     "syskey",      "taskmgr",    "telnet",      "tourstart",
    "tracert",     "tsshutdn",     "utilman",     "wiaacmgr",    "winchat",    "winmsd",      "winver",
    "wmimgmt.msc", "write",        "wscript",     "wupdmgr"};

// True when the part of AStr before its first space (all of it without a
// space) is a known command, compared without regard to case.
bool IsCommand(std::string_view AStr);

// Any text can be sent to the search engine.
inline bool IsGoogle(std::string_view /*AStr*/) { return true; }

// The icon at the left of the edit line when no row is selected.
enum class TEditIcon { Arrow, Dir, Email, Url, Command, Google };

// The icon for the edit text: the text is trimmed and lower-cased, then the
// first that applies wins: empty, folder, e-mail, web address, command,
// search words.
TEditIcon ChooseEditIcon(std::string_view editText);

}  // namespace tindrel::search
