// The information panel under the edit line (`lblInfo`): what the typed text
// is when typing pauses -- a translation, a city's weather, an IP address's
// location, fetched by the info thread -- and, at once, the value of typed
// arithmetic.
//
// Every change of the edit line restarts `timerInfo`; one second after the
// last change the timer fires once and the text goes to the lookups as the
// request its kind asks for (timerInfoTimer). An empty line clears the panel
// without a request; arithmetic shows "= value" at once and asks nothing.
#pragma once

#include "lookup/info_lookup.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tindrel::win32 {

// What the panel asks of the info thread; an empty function: no lookups.
struct TInfoPanelServices {
  // The trimmed edit text, at every change.
  std::function<void(std::string text)> TextChanged;
  // A lookup of the text last given, as `request`.
  std::function<void(lookup::TInfoRequest request)> Request;
  // The newest text to show, if any (on TInfoPanel::kShownMessage).
  std::function<std::optional<std::string>()> TakeShown;
};

class TInfoPanel {
 public:
  // `timerInfo`, a timer of the window.
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kTimerInterval = 1000;
  // Posted by the info thread: a text to show waits (TakeShown).
  static constexpr UINT kShownMessage = WM_APP + 4;

  // `window` owns the timer and gets the messages; `label` is `lblInfo`.
  TInfoPanel(HWND window, HWND label, const TInfoPanelServices& services)
      : window_(window), label_(label), services_(services) {}

  // Every change of the edit line, with its trimmed text.
  void TextChanged(const std::string& text);
  // The typing pause ended.
  void timerInfoTimer();
  // The info thread has a text to show.
  void OnShown();

 private:
  void Show(std::string_view text);

  HWND window_;
  HWND label_;
  const TInfoPanelServices& services_;
  std::string text_;
  bool showing_value_ = false;  // the panel shows the calculator's value
};

}  // namespace tindrel::win32
