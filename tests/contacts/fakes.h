// In-memory stand-ins for the contact syncs' ports: an address-book library,
// Outlook, the locale, the registry and a countdown driven by the test's own
// clock.
#pragma once

#include "contacts/prop_value_text.h"
#include "platform/address_book.h"
#include "platform/locale_format.h"
#include "platform/outlook.h"
#include "platform/registry_reader.h"
#include "platform/timer.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tindrel::contacts::testing {

// File times read as UTC; dates "yyyy-mm-dd", times "hh:nn:ss".
class FakeLocale : public platform::ILocaleFormat {
 public:
  std::string separator = ",";
  platform::TLocalTime FileTimeToLocal(std::uint64_t file_time) const override {
    // A file time counts steps of 100 ns from 1601, so 10000 of them make a millisecond, and the
    // constant is the span from 1601 to 1970 in milliseconds. The cast to a signed type comes
    // before the subtraction, so that a date before 1970 becomes negative instead of wrapping
    // round.
    const std::int64_t ms = static_cast<std::int64_t>(file_time / 10000) - 11644473600000;
    // floor rounds towards the past, which keeps the rest of the day at zero or above even before
    // 1970: -1 ms falls on day -1 with a rest of 86399999 ms, or 23:59:59.999.
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::sys_time<std::chrono::milliseconds>(
        std::chrono::milliseconds(ms)));
    const std::chrono::year_month_day date(days);
    std::int64_t rest = ms - std::chrono::sys_time<std::chrono::milliseconds>(days).time_since_epoch().count();
    platform::TLocalTime time;
    time.year = static_cast<int>(date.year());
    time.month = static_cast<int>(static_cast<unsigned>(date.month()));
    time.day = static_cast<int>(static_cast<unsigned>(date.day()));
    time.hour = static_cast<int>(rest / 3600000);
    // For 14:05:09 the rest is 50709000 ms: 50709000 / 60000 is 845 whole minutes, and 845 % 60
    // leaves 5.
    time.minute = static_cast<int>(rest / 60000 % 60);
    time.second = static_cast<int>(rest / 1000 % 60);
    time.millisecond = static_cast<int>(rest % 1000);
    return time;
  }
  std::string ShortDate(const platform::TLocalTime& t) const override {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
  }
  std::string LongTime(const platform::TLocalTime& t) const override {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
  }
  std::string DecimalSeparator() const override { return separator; }
};

// The file time of a UTC date and time.
inline std::uint64_t FileTime(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
  using namespace std::chrono;
  const sys_days date = std::chrono::year(year) / month / day;
  const auto ms = (date + hours(hour) + minutes(minute) + seconds(second)).time_since_epoch() / milliseconds(1);
  // The inverse of FakeLocale::FileTimeToLocal, with the same offset and scale. Both must change
  // together, or the dates the tests expect will shift.
  return static_cast<std::uint64_t>(ms + 11644473600000) * 10000;
}

// Takes the bare property identifier and builds the tag from it, whereas Number wants the complete
// tag.
inline platform::TPropValue Text(std::uint16_t id, std::string value, std::uint16_t type = PT_STRING8) {
  platform::TPropValue prop;
  // The identifier fills the upper 16 bits and the type the lower, so 0x3003 as 8-bit text becomes
  // 0x3003001E. Widening first keeps identifiers from 0x8000 up out of the sign bit of an int.
  prop.ulPropTag = (std::uint32_t{id} << 16) | type;
  prop.text = std::move(value);
  return prop;
}

// The bits are the raw pattern of the value, not its number: a float goes in through bit_cast, and
// a 16-bit -2 as 0xFFFE.
inline platform::TPropValue Number(std::uint32_t tag, std::uint64_t bits) {
  platform::TPropValue prop;
  prop.ulPropTag = tag;
  prop.bits = bits;
  return prop;
}

// One object of the address book: a contact or a distribution list.
struct FakeWabObject {
  // 6 marks a contact and 8 a distribution list, as the two helpers below set them.
  std::uint32_t object_type = 6;
  std::string name;
  std::vector<platform::TPropValue> props;  // beyond the display name
  bool fails = false;                        // reading its properties fails
};

inline FakeWabObject Contact(std::string name, std::vector<platform::TPropValue> props = {}) {
  return FakeWabObject{6, std::move(name), std::move(props)};
}

inline FakeWabObject DistList(std::string name) { return FakeWabObject{8, std::move(name), {}}; }

class FakeAddressBookLibrary : public platform::IAddressBookLibrary {
 public:
  bool loaded = true;
  std::map<std::string, std::vector<FakeWabObject>> books;  // by file name
  // Holds successful opens only, so its size tells a test how many syncs got as far as the book.
  std::vector<std::string> opened;
  int props_read = 0;

  bool WabApiLoaded() const override { return loaded; }
  // Fails by throwing, both when the library is not loaded and when no book has the name. A book
  // with no objects is different: it opens and has no rows.
  std::unique_ptr<platform::IAddressBookFile> Open(std::string_view file_name) override {
    if (!loaded) throw std::runtime_error("the address-book library is not loaded");
    const auto found = books.find(std::string(file_name));
    if (found == books.end()) throw std::runtime_error("WABOpen failed: 0x80004005");
    opened.emplace_back(file_name);
    return std::make_unique<File>(*this, found->second);
  }

 private:
  class File : public platform::IAddressBookFile {
   public:
    File(FakeAddressBookLibrary& owner, const std::vector<FakeWabObject>& objects)
        : owner_(owner), objects_(objects) {}
    std::vector<platform::TAddressBookRow> ContentsRows() override {
      std::vector<platform::TAddressBookRow> rows;
      for (std::size_t i = 0; i < objects_.size(); ++i) {
        platform::TAddressBookRow row;
        row.display_name = Text(0x3001, objects_[i].name);
        row.object_type = objects_[i].object_type;
        // The first byte is the position plus one, and GetProps takes the one off again to find
        // the object. One byte limits a book to 255 objects.
        row.entry_id = {static_cast<std::uint8_t>(i + 1), 0, 0, 0};
        rows.push_back(row);
      }
      return rows;
    }
    std::vector<platform::TPropValue> GetProps(std::span<const std::uint8_t> entry_id) override {
      const FakeWabObject& object = objects_.at(entry_id[0] - 1u);
      if (object.fails) throw std::runtime_error("IMailUser::GetProps failed: 0x8004010F");
      // Counted after the failure check, so a read that throws is not included.
      ++owner_.props_read;
      // The display name comes first and the others keep the order the test gave them, which
      // matters because the details follow property order.
      std::vector<platform::TPropValue> props = {Text(0x3001, object.name)};
      props.insert(props.end(), object.props.begin(), object.props.end());
      return props;
    }

   private:
    FakeAddressBookLibrary& owner_;
    std::vector<FakeWabObject> objects_;  // as the book was when opened
  };
};

class FakeRegistryReader : public platform::IRegistryReader {
 public:
  std::map<std::string, std::string> defaults;  // "HKCU|key" -> default value
  std::optional<std::vector<std::string>> SubKeyNames(platform::RegistryRoot, std::string_view) const override {
    return std::nullopt;
  }
  std::optional<std::string> DefaultValue(platform::RegistryRoot root, std::string_view path) const override {
    const auto found = defaults.find(Key(root, path));
    if (found == defaults.end()) return std::nullopt;
    return found->second;
  }
  // Tests use this to write an entry under the same key that DefaultValue looks up. A root other
  // than CurrentUser is filed under HKLM.
  static std::string Key(platform::RegistryRoot root, std::string_view path) {
    return std::string(root == platform::RegistryRoot::CurrentUser ? "HKCU|" : "HKLM|") + std::string(path);
  }
};

// Outlook with a contacts folder; an item without a contact is a
// distribution list.
class FakeOutlook : public platform::IOutlook {
 public:
  bool present = true;
  std::vector<std::optional<platform::TOutlookContact>> items;
  // While this is empty it equals no index, so no read fails.
  std::optional<int> failing_item;  // reading this 1-based item fails
  platform::TOutlookDataFile data_file{platform::TOutlookDataFile::TKind::kFile, "C:\\Mail\\Outlook.pst"};
  bool namespace_fails = false;
  int item_reads = 0;
  int syncs_opened = 0;

  std::unique_ptr<platform::IOutlookContacts> OpenContacts() override {
    // Null means that Outlook is not there, which is not the same as a folder with no items. Only
    // a successful open is counted.
    if (!present) return nullptr;
    ++syncs_opened;
    return std::make_unique<Folder>(*this);
  }
  platform::TOutlookDataFile FirstStoreFile() override {
    // Absence is tested before the namespace failure, so an absent Outlook returns a default data
    // file and does not throw.
    if (!present) return {};
    if (namespace_fails) throw std::runtime_error("GetNameSpace failed");
    return data_file;
  }

 private:
  class Folder : public platform::IOutlookContacts {
   public:
    explicit Folder(FakeOutlook& owner) : owner_(owner) {}
    int Count() override { return static_cast<int>(owner_.items.size()); }
    std::optional<platform::TOutlookContact> Item(int index) override {
      if (owner_.failing_item == index) throw std::runtime_error("Items.Item failed");
      ++owner_.item_reads;
      // Indexes run from 1 to Count(), and at() throws for anything outside. The items are read
      // from the owner at the time of the call, not from a copy as in the address-book fake.
      return owner_.items.at(static_cast<std::size_t>(index - 1));
    }

   private:
    FakeOutlook& owner_;
  };
};

// A countdown on the test's clock: Advance moves the clock and fires the
// countdown each time its interval has passed, as a window timer does.
class FakeTimer : public platform::ITimer {
 public:
  std::chrono::milliseconds now{0};
  int fired = 0;

  // Replaces a running countdown and counts the full interval from now, so a restart before the
  // due time postpones the firing.
  void Restart(std::chrono::milliseconds interval, std::function<void()> on_elapsed) override {
    interval_ = interval;
    due_ = now + interval;
    on_elapsed_ = std::move(on_elapsed);
    enabled_ = true;
  }
  void Stop() override { enabled_ = false; }
  bool Enabled() const override { return enabled_; }
  std::chrono::milliseconds Interval() const { return interval_; }

  // The countdown repeats until Stop is called, so a user that wants one firing has to stop it in
  // its callback. The interval must be above zero, or the loop would not end unless the callback
  // stopped the timer.
  void Advance(std::chrono::milliseconds by) {
    const auto until = now + by;
    while (enabled_ && due_ <= until) {
      // The clock stands at the due time, and the next due time is already set, before the
      // callback runs. A Restart inside the callback therefore counts from the moment of firing,
      // and its due time is not overwritten afterwards.
      now = due_;
      due_ += interval_;
      ++fired;
      // Runs a copy, because the callback may call Restart, which would replace on_elapsed_ while
      // it is executing.
      std::function<void()> run = on_elapsed_;
      run();
    }
    now = until;
  }

 private:
  bool enabled_ = false;
  std::chrono::milliseconds interval_{0};
  std::chrono::milliseconds due_{0};
  std::function<void()> on_elapsed_;
};

}  // namespace tindrel::contacts::testing
