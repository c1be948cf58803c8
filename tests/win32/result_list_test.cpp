// Rows of the result list drawn into a bitmap: the selection colour, the
// number, the name bold for entries visited since the start of yesterday.
#include "win32/result_list.h"

#include "win32/dpi.h"

#include <gtest/gtest.h>

namespace tindrel::win32 {
namespace {

class ResultListTest : public ::testing::Test {
 protected:
  // The list box has no parent and is never shown, so no owner window receives its draw requests
  // and DrawRow supplies them instead. LBS_HASSTRINGS makes the control keep the row texts, which
  // LB_GETTEXT needs in an owner-drawn list.
  ResultListTest()
      : listbox_(::CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 0, 0, 400,
                                   300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr)),
        font_(CreatePointFont(L"Tahoma", 8, 96)),
        bold_(CreatePointFont(L"Tahoma", 8, 96, true)),
        dc_(::CreateCompatibleDC(nullptr)),
        bitmap_(::CreateBitmap(kWidth, kHeight, 1, 32, nullptr)) {
    list_.Attach(listbox_.get());
    ::SelectObject(dc_.get(), bitmap_.get());
  }

  // Draws row `index` at the top of the bitmap; `selected` as the list would.
  void DrawRow(int index, bool selected) {
    // Takes the place of what WM_DRAWITEM would carry. Every row is drawn over the whole bitmap
    // whatever its index, so the pixel checks use the same coordinates for each row.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.itemID = static_cast<UINT>(index);
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hDC = dc_.get();
    item.rcItem = RECT{0, 0, kWidth, kHeight};
    list_.Draw(item, TRowPaint{96, font_.get(), bold_.get(), 16, /*bold_after=*/45000.0});
  }

  // Dark pixels of the name line (left part of the row's upper half).
  int DarkPixelsOfName() {
    // Counts pixels whose three channels are all below 100. The white background and the selection
    // colour stay out, as do the lighter edges of smoothed text. The bounds are fixed pixels,
    // valid for the 96 DPI layout only.
    int dark = 0;
    for (int y = 0; y < 13; ++y) {
      for (int x = 35; x < 120; ++x) {
        const COLORREF c = ::GetPixel(dc_.get(), x, y);
        if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++dark;
      }
    }
    return dark;
  }

  // Path and parameter are the same for every entry, so the detail line is "c:\tools -x" and tests
  // vary just the name and visit time.
  static index::TFileData Visited(std::string name, double visit_time) {
    index::TFileData entry;
    entry.FileName = std::move(name);
    entry.FilePath = "c:\\tools";
    entry.FileParam = "-x";
    entry.FileType = index::ftManual;
    entry.VisitTime = visit_time;
    return entry;
  }

  static constexpr int kWidth = 400;
  // Must match TResultList::RowHeight(96), which a test below expects to be 27.
  static constexpr int kHeight = 27;
  UniqueWindow listbox_;
  UniqueFont font_;
  UniqueFont bold_;
  UniqueMemoryDc dc_;
  UniqueBitmap bitmap_;
  TResultList list_;
};

TEST_F(ResultListTest, KeepsRowsAndListTextsInStepAndComposesTheLines) {
  std::vector<index::TFileData> entries{Visited("notepad.exe", 0), Visited("记事本.lnk", 0)};
  entries[0].HotKey = "Ctrl+Alt+N";
  // Returning a null icon keeps the tests free of icon resources.
  list_.Fill(entries, [](const index::TFileData&) { return HICON{nullptr}; });
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(::SendMessageW(listbox_.get(), LB_GETCOUNT, 0, 0), 2);
  wchar_t text[64]{};
  ::SendMessageW(listbox_.get(), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"记事本.lnk");
  EXPECT_EQ(list_.Row(0).name_line, L"notepad.exe (Ctrl+Alt+N)") << "the hot key follows the name";
  EXPECT_EQ(list_.Row(1).name_line, L"记事本.lnk");
  EXPECT_EQ(list_.Row(0).detail_line, L"c:\\tools -x");
  EXPECT_EQ(list_.Selected(), -1) << "a new filling selects nothing";
  EXPECT_EQ(TResultList::RowHeight(96), 27);
  // Row heights scale from 27 at 96 DPI and round to the nearest pixel: 27 * 1.5 = 40.5 becomes
  // 41, and 27 * 2 = 54.
  EXPECT_EQ(TResultList::RowHeight(144), 41);
  EXPECT_EQ(TResultList::RowHeight(192), 54);

  list_.Clear();
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(::SendMessageW(listbox_.get(), LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ResultListTest, ASelectedRowIsFilledWithTheSelectionColour) {
  std::vector<index::TFileData> entries;
  entries.push_back(Visited("a", 0));
  list_.Fill(std::move(entries), [](const index::TFileData&) { return HICON{nullptr}; });
  DrawRow(0, true);
  EXPECT_EQ(::GetPixel(dc_.get(), 1, 1), RGB(192, 210, 236));
  EXPECT_EQ(::GetPixel(dc_.get(), kWidth - 2, kHeight - 2), RGB(192, 210, 236));
  // The bitmap still holds the selection colour from the first draw, so white here shows that an
  // unselected row repaints its background.
  DrawRow(0, false);
  EXPECT_EQ(::GetPixel(dc_.get(), 1, 1), RGB(255, 255, 255));
}

TEST_F(ResultListTest, TheNameIsBoldWhenVisitedSinceTheStartOfYesterday) {
  // bold_after is the start of yesterday: 45000.0.
  std::vector<index::TFileData> entries;
  // Both rows have the same name, so a difference in dark pixels comes from the font. 45000.5 lies
  // after the bound and 44999.9 just before it.
  entries.push_back(Visited("Calculator", 45000.5));
  entries.push_back(Visited("Calculator", 44999.9));
  list_.Fill(std::move(entries), [](const index::TFileData&) { return HICON{nullptr}; });
  DrawRow(0, false);
  const int recent = DarkPixelsOfName();
  DrawRow(1, false);
  const int older = DarkPixelsOfName();
  // Guards the next comparison, which any drawn text would pass if the older row had come out
  // blank.
  EXPECT_GT(older, 0);
  // Requires over a fifth more: with 100 dark pixels in the older row, the recent one needs at
  // least 121.
  EXPECT_GT(recent, older + older / 5) << "bold text covers clearly more pixels";
}

}  // namespace
}  // namespace tindrel::win32
