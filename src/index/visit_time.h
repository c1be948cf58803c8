// Date-times of the index: days since 1899-12-30 00:00 (local time), the
// fraction being the time of day -- the form of TFileData::VisitTime. The
// table stores them as text "yyyy-mm-dd hh:mm:ss", which sorts in time order
// and reads plainly; fractions of a second are dropped.
#pragma once

#include <string>
#include <string_view>

namespace tindrel::index {

// The date-time of a calendar day and time of day.
double MakeVisitTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The stored text of a date-time. Values outside the years 100 to 9999 are
// clamped to them; a value that is not a number is taken as 0.
std::string VisitTimeToText(double visit_time);

// The date-time of a stored text; 0 when the text is not of the stored form.
double VisitTimeFromText(std::string_view text);

// The date-time as it reads back after being stored (whole seconds).
double StoredVisitTime(double visit_time);

// The date at midnight.
double DateOf(double visit_time);

}  // namespace tindrel::index
