// The result list `lb`: a standard LISTBOX (owner-drawn, variable row height,
// LBS_HASSTRINGS with each row's text the entry's FileName, so it can be
// read from outside) and, beside it, the entry and icon of every row in the
// same order.
#pragma once

#include "index/file_data.h"
#include "win32/handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace tindrel::win32 {

struct TListRow {
  index::TFileData entry;
  HICON icon = nullptr;    // the row icon: shared by the kind, or owned_icon
  UniqueIcon owned_icon;   // the shell icon of a file or folder row, when loaded
  std::wstring name_line;  // FileName, with " (hot key)" when the entry has one
  std::wstring detail_line;  // FilePath + " " + FileParam
};

// What a row is drawn with, at the list's DPI.
struct TRowPaint {
  UINT dpi = 96;
  HFONT font = nullptr;
  HFONT bold_font = nullptr;
  int icon_size = 16;
  // The start of yesterday in VisitTime's scale: later visits are bold.
  double bold_after = 0;
};

class TResultList {
 public:
  static constexpr int kRowHeight = 27;

  TResultList() = default;
  TResultList(const TResultList&) = delete;
  TResultList& operator=(const TResultList&) = delete;

  void Attach(HWND listbox) noexcept { listbox_ = listbox; }
  HWND handle() const noexcept { return listbox_; }

  // Replaces every row (ClearListBox, then one row per entry in order).
  // `icon_for` gives the shared icon of an entry's kind (null for files and
  // folders, whose icons come later).
  template <typename IconFor>
  void Fill(std::vector<index::TFileData> entries, IconFor icon_for) {
    std::vector<TListRow> rows;
    rows.reserve(entries.size());
    for (auto& entry : entries) {
      TListRow row;
      row.icon = icon_for(entry);
      row.entry = std::move(entry);
      rows.push_back(std::move(row));
    }
    Replace(std::move(rows));
  }

  // ClearListBox: removes every row and releases the icons rows own.
  void Clear();

  int Count() const noexcept { return static_cast<int>(rows_.size()); }
  // The selected row, -1 when none.
  int Selected() const noexcept;
  void Select(int index) noexcept;
  TListRow& Row(int index) { return rows_.at(static_cast<size_t>(index)); }
  const TListRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }

  // Removes one row (and the icon it owns); the rows after it move up.
  void RemoveRow(int index);
  // The row under a point of the list's client area, -1 for none.
  int RowAt(POINT point) const noexcept;

  // Gives a file or folder row its shell icon; the row owns it.
  void SetOwnedIcon(int index, UniqueIcon icon);
  // Rewrites a row's lines after its entry changed (hot key), and redraws it.
  void RefreshRow(int index);

  // lbMeasureItem and lbDrawItem.
  static int RowHeight(UINT dpi) noexcept;
  void Draw(const DRAWITEMSTRUCT& item, const TRowPaint& paint) const;

 private:
  void Replace(std::vector<TListRow> rows);
  static void ComposeLines(TListRow& row);

  HWND listbox_ = nullptr;
  std::vector<TListRow> rows_;
};

}  // namespace tindrel::win32
