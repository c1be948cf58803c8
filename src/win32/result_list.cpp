/*
 * Keeps a list box control and the vector rows_ in step, so that an index means the same row in
 * both. Replace, Clear and RemoveRow change the two together, while Draw paints from rows_ and not
 * from the control's strings. The display lines are composed when a row is filled or refreshed,
 * which spares Draw the conversions. Attach has to supply the window before the other calls can
 * reach the control.
 */
#include "win32/result_list.h"

#include "win32/dpi.h"
#include "win32/error.h"
#include "win32/wide.h"

namespace tindrel::win32 {
namespace {

constexpr COLORREF kSelectedColour = RGB(192, 210, 236);
constexpr COLORREF kRowColour = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Text(HDC dc, int x, int y, const RECT& clip, std::wstring_view text) {
  ::ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace

// A FileName of "Notes" with the hot key "F2" becomes "Notes (F2)". The detail line keeps its
// separating space even when FileParam is empty.
void TResultList::ComposeLines(TListRow& row) {
  row.name_line = Widen(row.entry.FileName);
  if (!row.entry.HotKey.empty()) row.name_line += L" (" + Widen(row.entry.HotKey) + L")";
  row.detail_line = Widen(row.entry.FilePath) + L" " + Widen(row.entry.FileParam);
}

void TResultList::Replace(std::vector<TListRow> rows) {
  // One redraw for the whole filling: typing refills the list at every key.
  ::SendMessageW(listbox_, WM_SETREDRAW, FALSE, 0);
  Clear();
  rows_ = std::move(rows);
  ::SendMessageW(listbox_, LB_INITSTORAGE, rows_.size(), rows_.size() * 32 * sizeof(wchar_t));
  // rows_ is complete before the first string is added, so a row is there for any item the control
  // asks about. The indexes match only in a list without LBS_SORT, where LB_ADDSTRING appends.
  for (auto& row : rows_) {
    ComposeLines(row);
    const std::wstring name = Widen(row.entry.FileName);
    const LRESULT added = ::SendMessageW(listbox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (added == LB_ERR || added == LB_ERRSPACE) {
      // Read before Clear, whose own messages could overwrite the last error.
      const DWORD error = ::GetLastError();
      Clear();  // rows and list rows stay in step
      ::SendMessageW(listbox_, WM_SETREDRAW, TRUE, 0);
      ::InvalidateRect(listbox_, nullptr, TRUE);
      throw Win32Error("LB_ADDSTRING", error);
    }
  }
  ::SendMessageW(listbox_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(listbox_, nullptr, TRUE);
}

void TResultList::Clear() {
  ::SendMessageW(listbox_, LB_RESETCONTENT, 0, 0);
  rows_.clear();  // releases the icons the rows own
}

void TResultList::RemoveRow(int index) {
  if (index < 0 || index >= Count()) return;
  // The control goes first: if it refuses, rows_ is still untouched and the two agree.
  if (::SendMessageW(listbox_, LB_DELETESTRING, static_cast<WPARAM>(index), 0) == LB_ERR) {
    throw Win32Error("LB_DELETESTRING", ::GetLastError());
  }
  rows_.erase(rows_.begin() + index);
}

int TResultList::RowAt(POINT point) const noexcept {
  // The list scrolls when the selection moves past its last visible row, so
  // the visible rows are asked for their places.
  const LRESULT top = ::SendMessageW(listbox_, LB_GETTOPINDEX, 0, 0);
  // Rectangles are in client coordinates and already include the scrolling. With row 5 on top and
  // rows 27 pixels high, y = 60 lies in the third visible row, 54 to 81, and gives 7.
  for (int i = top == LB_ERR ? 0 : static_cast<int>(top); i < Count(); ++i) {
    RECT rect{};
    if (::SendMessageW(listbox_, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect)) == LB_ERR) {
      break;
    }
    if (::PtInRect(&rect, point)) return i;
    // Rows run downwards, so once one starts below the point no later one can contain it.
    if (rect.top > point.y) break;
  }
  return -1;
}

int TResultList::Selected() const noexcept {
  const LRESULT selected = ::SendMessageW(listbox_, LB_GETCURSEL, 0, 0);
  return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

// An index of -1 removes the selection.
void TResultList::Select(int index) noexcept { ::SendMessageW(listbox_, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TResultList::SetOwnedIcon(int index, UniqueIcon icon) {
  TListRow& row = Row(index);
  row.owned_icon = std::move(icon);
  // Renewed together with the owner, since the previous value may be the handle the assignment
  // above has just replaced. An index out of range has already thrown in Row.
  row.icon = row.owned_icon.get();
  RefreshRow(index);
}

// Only the drawn lines are composed anew; the control's own string stays the FileName that Replace
// gave it.
void TResultList::RefreshRow(int index) {
  TListRow& row = Row(index);
  ComposeLines(row);
  RECT rect{};
  if (::SendMessageW(listbox_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) != LB_ERR) {
    ::InvalidateRect(listbox_, &rect, TRUE);
  }
}

int TResultList::RowHeight(UINT dpi) noexcept { return Scale(kRowHeight, dpi); }

void TResultList::Draw(const DRAWITEMSTRUCT& item, const TRowPaint& paint) const {
  // An empty list box can ask for its focus to be drawn with an itemID of -1, which has no row
  // behind it.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= rows_.size()) return;
  const TListRow& row = rows_[item.itemID];
  HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  const UINT dpi = paint.dpi;

  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const COLORREF background = selected ? kSelectedColour : kRowColour;
  ::SetBkColor(dc, background);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);  // fills the row
  ::SetBkMode(dc, TRANSPARENT);

  SelectObjectScope font(dc, paint.font);
  ::SetTextColor(dc, kGrey);
  const std::wstring number = std::to_wstring(item.itemID + 1);
  Text(dc, r.left + Scale(2, dpi), r.top + Scale(4, dpi), r, number);

  if (row.icon) {
    ::DrawIconEx(dc, r.left + Scale(17, dpi), r.top + Scale(4, dpi), row.icon, paint.icon_size, paint.icon_size, 0,
                 nullptr, DI_NORMAL);
  }

  const int text_left = r.left + Scale(35, dpi);
  ::SetTextColor(dc, kBlack);
  {
    // A visit exactly at bold_after is not bold. The scope ends with this block so that the detail
    // line is drawn in the regular font again.
    const bool bold = row.entry.VisitTime > paint.bold_after;
    SelectObjectScope name_font(dc, bold ? paint.bold_font : paint.font);
    Text(dc, text_left, r.top, r, row.name_line);
  }
  ::SetTextColor(dc, kGrey);
  Text(dc, text_left, r.top + Scale(13, dpi), r, row.detail_line);
}

}  // namespace tindrel::win32
