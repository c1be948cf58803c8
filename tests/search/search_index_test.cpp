/*
 * Checks the in-memory index in three ways. Random writes go to it and to an SQL table side by
 * side, and both must give the same ids in the same order. Saved bytes, whole and damaged, are
 * read back. Small hand-made indexes then pin single rules: which text is searched, how ties are
 * broken, and what writes, bulk loads and the division of Hot do to the order.
 */
#include "search/search_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "reference_table.h"
#include "search/words.h"

namespace tindrel::search {
namespace {

using index::TFileData;

// Searches look at FullName, ordering at FileName. The spell codes are added to FullName only, so
// row 1 of the seeded cases is found by "jsb" although its name does not contain it.
TFileData Row(std::int32_t id, std::string name, double hot, std::string spell = {}) {
  TFileData e;
  e.FileId = id;
  e.FileName = name;
  e.FullName = spell.empty() ? name : name + " " + spell;
  e.Hot = hot;
  return e;
}

// Splits the text into words first, as the random comparison does, so an empty text reaches the
// index as an empty list of words.
std::vector<std::int32_t> Find(const TSearchIndex& index, std::string_view text) {
  return index.Search(SplitWords(text));
}

// ---- random names: Latin, accented and Chinese with their spell codes ----

class NameMaker {
 public:
  // The same seed gives the same names and queries with a given standard library. Each draw moves
  // the generator on, so an added or removed Pick changes everything that follows it.
  explicit NameMaker(unsigned seed) : rng_(seed) {}

  TFileData Make(std::int32_t id) {
    TFileData e;
    e.FileId = id;
    // Kinds 0 to 2 of 10 are Chinese, about three names in ten.
    const int kind = Pick(10);
    std::string full, initials;
    if (kind < 3) {
      // Chinese, with the full and initial spell codes after the name
      const int n = 1 + Pick(4);
      for (int i = 0; i < n; ++i) {
        const auto& [hanzi, syllable] = kHanzi[Pick(static_cast<int>(std::size(kHanzi)))];
        e.FileName += hanzi;
        full += syllable;
        // Takes the first letter of each syllable: 记 and 事 give the full code "jishi" and the
        // initials "js", so a name "记事.notes" gets the search text "记事.notes jishi js".
        initials += syllable[0];
      }
      e.FileName += Pick(2) == 0 ? ".lnk - " + Word() + ".exe" : "." + Word();
      e.FullName = e.FileName + " " + full + " " + initials;
    } else {
      e.FileName = Word();
      const int words = Pick(3);
      for (int i = 0; i < words; ++i) e.FileName += (Pick(3) == 0 ? "'" : " ") + Word();
      e.FileName += kExts[Pick(static_cast<int>(std::size(kExts)))];
      e.FullName = e.FileName;
    }
    // Few different values, with 0 and 1 repeated, so that many rows tie on Hot and the order by
    // name and id is tested as well.
    static constexpr double kHots[] = {0, 0, 0, 0, 1, 1, 2, 1.0 / 3, 2.5, 0.001, 7};
    e.Hot = kHots[Pick(static_cast<int>(std::size(kHots)))];
    return e;
  }

  // A query built from the same pieces: found, not found, mixed case.
  std::string Query() {
    // Zero to three words; with zero the query is empty and asks for the hottest rows.
    std::string q;
    const int words = Pick(4);
    for (int i = 0; i < words; ++i) {
      if (!q.empty()) q += Pick(3) == 0 ? "  " : " ";
      switch (Pick(7)) {
        // The cut counts bytes, not characters: "Été" cut to one byte leaves a lone C3. Index and
        // table must agree on such broken UTF-8 too.
        case 0: q += Word().substr(0, 1 + Pick(3)); break;
        case 1: q += Capitalized(Word()); break;
        case 2: q += kHanzi[Pick(static_cast<int>(std::size(kHanzi)))].first; break;
        // Two letters at random, in the manner of the initials after Chinese names; many pairs
        // match nothing.
        case 3: q += std::string(1, "jsbdwxyzq"[Pick(9)]) + std::string(1, "jsbdwxyzq"[Pick(9)]); break;
        case 4: q += "\xC3\x89"; break;  // É, found as é
        // Can match across a joined name: "photo" and "Budget" with an apostrophe between them
        // give photo'Budget, which contains o'b without regard to case.
        case 5: q += "o'b"; break;
        default: q += Word(); break;
      }
    }
    return q;
  }

 private:
  // Gives 0 to n - 1, both included. n must be at least 1, since the distribution does not allow
  // an upper bound below the lower one.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string Word() {
    // The accented words come in both cases, so matching has to fold case beyond ASCII.
    static constexpr const char* kWords[] = {"notes", "Report", "setup", "OBrien", "obey",   "caf\xC3\xA9", "CAF\xC3\x89",
                                             "\xC3\x89t\xC3\xA9", "photo", "IMG",   "readme", "Budget",    "music", "x",
                                             "mp3",   "jsb",    "tool",   "Windows"};
    return kWords[Pick(static_cast<int>(std::size(kWords)))];
  }
  std::string Capitalized(std::string w) {
    for (char& c : w) {
      // Changes ASCII letters only; the bytes of an accented letter lie outside a to z and stay
      // whole.
      if (c >= 'a' && c <= 'z' && Pick(2) == 0) c = static_cast<char>(c - 'a' + 'A');
    }
    return w;
  }

  static constexpr std::pair<const char*, const char*> kHanzi[] = {
      {"记", "ji"}, {"事", "shi"}, {"本", "ben"}, {"文", "wen"}, {"档", "dang"}, {"音", "yin"}, {"乐", "yue"}, {"图", "tu"}};
  static constexpr const char* kExts[] = {"", ".txt", ".DOC", ".exe", ".lnk", ".mp3"};
  std::mt19937 rng_;
};

// Holds the index and the SQL table that judges it. The comparison means something only while both
// have had the same writes, so each write in the test must reach both.
class SearchIndexEquivalence : public ::testing::TestWithParam<unsigned> {
 protected:
  void Store(const TFileData& e) {
    index.RowStored(e);
    table.Store(e);
  }
  // Starts with the empty query, which compares the order of the hottest rows with no word to
  // filter them. A mismatch ends this helper only; the test that called it goes on.
  void ExpectSameAnswers(NameMaker& maker, int queries) {
    for (int i = 0; i < queries; ++i) {
      const std::string q = i == 0 ? "" : maker.Query();
      const std::vector<std::string> words = SplitWords(q);
      ASSERT_EQ(index.Search(words), table.Search(words)) << "query \"" << q << "\"";
    }
  }
  TSearchIndex index;
  testing::ReferenceTable table;
};

// Loads, then inserts, rewrites, deletes and decays in random order,
// comparing the answers of random queries all along: enough writes to fill
// and merge tails and segments and to rebuild after mass deletes.
TEST_P(SearchIndexEquivalence, AnswersAsTheStatementDoes) {
  NameMaker maker(GetParam());
  // A generator of its own for the operations, so that the number of draws made for names and
  // queries does not change which operation comes next.
  std::mt19937 rng(GetParam() * 7 + 1);
  std::int32_t next_id = 1;
  std::vector<std::int32_t> ids;

  index.BeginBulk();
  for (int i = 0; i < 3000; ++i) {
    ids.push_back(next_id);
    Store(maker.Make(next_id++));
  }
  index.EndBulk();
  ExpectSameAnswers(maker, 60);

  for (int round = 0; round < 12; ++round) {
    for (int op = 0; op < 300; ++op) {
      const int what = std::uniform_int_distribution<int>(0, 9)(rng);
      // 0 to 3 insert, 4 to 7 rewrite and 8 to 9 delete, so the index grows by about 60 rows in a
      // round of 300. With no ids left only an insert is possible, as the other branches draw from
      // the list.
      if (what < 4 || ids.empty()) {
        ids.push_back(next_id);
        Store(maker.Make(next_id++));
      } else if (what < 8) {
        // a visit, a rename, or both
        const std::int32_t id = ids[std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(rng)];
        // A fresh name and Hot under an id already in use: storing it must replace the old row,
        // not add a second one.
        TFileData e = maker.Make(id);
        if (what == 4) e.Hot += 1.0;
        Store(e);
      } else {
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(rng);
        index.RowDeleted(ids[k]);
        table.Delete(ids[k]);
        // Keeps the list to live ids, on which the later draws and the final size check depend.
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
    // Happens in rounds 3, 7 and 11, while saving happens in rounds 1, 5 and 9, so divided values
    // are also saved and restored later. Thirds are mostly inexact, so both sides have to round
    // alike to keep the same ties.
    if (round % 4 == 3) {
      index.HotDivided(3);
      table.DivideHot(3);
    }
    if (round % 4 == 1) {
      // What a start-up takes from the file must go on as the saved one
      // would: with its tail, dead slots and segments as they were.
      std::stringstream bytes;
      index.Save(bytes);
      TSearchIndex restored;
      ASSERT_TRUE(restored.Restore(bytes));
      // The restored index takes over, so all later writes and queries test it rather than the one
      // that was saved.
      index = std::move(restored);
    }
    ExpectSameAnswers(maker, 25);
  }

  // mass delete (a reindex drops a kind), then reload under bulk
  std::shuffle(ids.begin(), ids.end(), rng);
  // The shuffle before this spreads the deletes over old and new rows instead of taking the newest
  // first.
  while (ids.size() > 400) {
    index.RowDeleted(ids.back());
    table.Delete(ids.back());
    ids.pop_back();
  }
  ExpectSameAnswers(maker, 40);
  index.BeginBulk();
  // These ids are not added to the list, which is why the size check below adds 5000 to the ids
  // that were left.
  for (int i = 0; i < 5000; ++i) Store(maker.Make(next_id++));
  index.EndBulk();
  ExpectSameAnswers(maker, 40);
  EXPECT_EQ(index.Size(), ids.size() + 5000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SearchIndexEquivalence, ::testing::Values(1u, 2u, 3u));

// Bytes that are not a whole save are refused and leave the index as it was.
TEST(SearchIndexSave, DamagedOrShortBytesAreRefused) {
  TSearchIndex saved;
  saved.BeginBulk();
  // Hot runs from 0 to 6, so the saved index holds many ties.
  for (std::int32_t id = 1; id <= 500; ++id) saved.RowStored(Row(id, "file " + std::to_string(id) + ".txt", id % 7));
  saved.EndBulk();
  std::ostringstream out;
  saved.Save(out);
  const std::string whole = out.str();

  // Flips one bit in a copy. The length stays the same, so the damage shows only in the content.
  const auto flipped = [&](std::size_t at) {
    std::string bytes = whole;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
  };
  // Covers bytes that are missing and bytes that are wrong. The last case has the full length, so
  // length alone cannot be the reason to refuse it.
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"nothing", ""},
      {"the head only", whole.substr(0, 80)},
      {"cut short by a byte", whole.substr(0, whole.size() - 1)},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"a byte changed in the head", flipped(20)},
      {"a byte changed in the texts", flipped(whole.size() / 2)},
      {"a byte changed in the last checksum", flipped(whole.size() - 3)},
      {"another file", std::string(whole.size(), 'x')},
  };
  for (const auto& c : kCases) {
    TSearchIndex kept;
    // The id lies outside the saved 1 to 500, so a row taken over from refused bytes would show in
    // the size or in the answer.
    kept.RowStored(Row(9000, "kept.txt", 1));
    std::istringstream in(c.bytes);
    EXPECT_FALSE(kept.Restore(in)) << c.what;
    EXPECT_EQ(kept.Size(), 1u) << c.what;
    EXPECT_EQ(Find(kept, ""), std::vector<std::int32_t>{9000}) << c.what;
  }
  // The untouched bytes must load, which shows that the refusals above came from the damage and
  // not from the way the bytes were saved.
  std::istringstream in(whole);
  TSearchIndex restored;
  ASSERT_TRUE(restored.Restore(in));
  EXPECT_EQ(restored.Size(), 500u);
  EXPECT_EQ(Find(restored, "file 12"), Find(saved, "file 12"));
}

// ---- the seeded cases ----

class SearchIndexSeeded : public ::testing::Test {
 protected:
  // Rows 4 to 7 share Hot 2, and rows 5 and 6 differ only in the case of one letter, which leaves
  // the id to order them.
  SearchIndexSeeded() {
    index.RowStored(Row(1, "记事本.lnk - notepad.exe", 3, "jishiben jsb"));
    index.RowStored(Row(2, "O'Brien.txt", 1));
    index.RowStored(Row(3, "Obey.txt", 1));
    index.RowStored(Row(4, "budget report.xls", 2));
    index.RowStored(Row(5, "Report.doc", 2));
    index.RowStored(Row(6, "report.doc", 2));
    index.RowStored(Row(7, "annual REPORT.pdf", 2));
  }
  TSearchIndex index;
};

// The first two queries match the spell codes, the second with mixed case and ending inside a
// syllable run; the third matches the middle of the Chinese name itself.
TEST_F(SearchIndexSeeded, FindsChineseNamesByInitialsAndSyllables) {
  EXPECT_EQ(Find(index, "jsb"), std::vector<std::int32_t>{1});
  EXPECT_EQ(Find(index, "JiShi"), std::vector<std::int32_t>{1});
  EXPECT_EQ(Find(index, "事本"), std::vector<std::int32_t>{1});
}

TEST_F(SearchIndexSeeded, TwoSpacesEqualOne) {
  EXPECT_EQ(Find(index, "report  doc"), Find(index, "report doc"));
  EXPECT_EQ(Find(index, "report doc"), (std::vector<std::int32_t>{5, 6}));
}

// The apostrophe is part of the word, so Obey.txt is not found. A double quote is no search syntax
// either: it is looked for as a character, and no row has it.
TEST_F(SearchIndexSeeded, QuoteIsSearchedLiterally) {
  EXPECT_EQ(Find(index, "o'b"), std::vector<std::int32_t>{2});
  EXPECT_EQ(Find(index, "\"o'b"), std::vector<std::int32_t>{});
}

TEST_F(SearchIndexSeeded, TiesGoByNameWithoutCaseThenById) {
  // Hot 2 for all four; names: annual REPORT.pdf, budget report.xls, Report.doc (5), report.doc (6)
  EXPECT_EQ(Find(index, "report"), (std::vector<std::int32_t>{7, 4, 5, 6}));
}

// Every word has to occur: "report" alone finds four rows, but together with "zzz" it finds none.
TEST_F(SearchIndexSeeded, WordsMatchInAnyOrderAndCase) {
  EXPECT_EQ(Find(index, "PDF annual"), std::vector<std::int32_t>{7});
  EXPECT_EQ(Find(index, "report zzz"), std::vector<std::int32_t>{});
}

TEST(SearchIndex, EmptyTextListsTheFourteenHottest) {
  TSearchIndex index;
  for (int i = 1; i <= 30; ++i) index.RowStored(Row(i, "entry" + std::to_string(i), i % 10));
  // Hot 9 first: entry19, entry29, entry9 by name; then Hot 8, ...
  const std::vector<std::int32_t> expected = {19, 29, 9, 18, 28, 8, 17, 27, 7, 16, 26, 6, 15, 25};
  EXPECT_EQ(Find(index, ""), expected);
  EXPECT_EQ(Find(index, "   "), expected);
}

// All four names used here contain an "a", so that query shows the complete order after each
// write.
TEST(SearchIndex, WritesMoveEntries) {
  TSearchIndex index;
  index.RowStored(Row(1, "alpha", 1));
  index.RowStored(Row(2, "beta", 2));
  index.RowStored(Row(3, "gamma", 3));
  EXPECT_EQ(Find(index, "a"), (std::vector<std::int32_t>{3, 2, 1}));
  // Storing a known id again replaces its row: Hot goes from 1 to 5 and the row moves from last to
  // first.
  index.RowStored(Row(1, "alpha", 5));  // a visit
  EXPECT_EQ(Find(index, "a"), (std::vector<std::int32_t>{1, 3, 2}));
  index.RowStored(Row(3, "delta", 3));  // renamed
  EXPECT_EQ(Find(index, "gamma"), std::vector<std::int32_t>{});
  EXPECT_EQ(Find(index, "delta"), std::vector<std::int32_t>{3});
  index.RowDeleted(2);
  index.RowDeleted(99);  // unknown: nothing happens
  EXPECT_EQ(Find(index, "a"), (std::vector<std::int32_t>{1, 3}));
  // Three rows less the deleted one; neither the rewrites nor the unknown id changed the count.
  EXPECT_EQ(index.Size(), 2u);
}

// Rows stored since BeginBulk must be found at once, together with the row from before it, and
// EndBulk must not change the answer.
TEST(SearchIndex, AnswersWhileABulkLoadIsUnderWay) {
  TSearchIndex index;
  index.RowStored(Row(1, "alpha", 1));
  index.BeginBulk();
  index.RowStored(Row(2, "alphabet", 3));
  index.RowStored(Row(3, "beta", 2));
  EXPECT_EQ(Find(index, "alpha"), (std::vector<std::int32_t>{2, 1}));
  index.EndBulk();
  EXPECT_EQ(Find(index, "alpha"), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(Find(index, "bet"), (std::vector<std::int32_t>{2, 3}));
}

TEST(SearchIndex, DecayThatMakesHotEqualLetsTheNameDecide) {
  // Looks for two neighbouring doubles whose thirds are equal. They exist close by: doubles from 1
  // to 2 lie 2^-52 apart, so their thirds lie closer together than the spacing of 2^-53 between
  // 0.5 and 1, and some must round to the same value.
  double x = 1.5;
  while (x / 3 != std::nextafter(x, 2.0) / 3) x = std::nextafter(x, 2.0);
  const double above = std::nextafter(x, 2.0);
  TSearchIndex index;
  index.BeginBulk();
  index.RowStored(Row(1, "b", above));
  index.RowStored(Row(2, "a", x));
  // A longer run, a dead slot inside it, and a run equal before, which
  // keeps its order.
  index.RowStored(Row(3, "d", above));
  index.RowStored(Row(4, "gone", x));
  index.RowStored(Row(5, "c", x));
  index.RowStored(Row(6, "f", 1.0));
  index.RowStored(Row(7, "e", 1.0));
  index.EndBulk();
  index.RowDeleted(4);
  // And one in the unsorted tail, divided too.
  index.RowStored(Row(8, "h", 4.5));
  // Before the division 4.5 leads, then b and d with the larger value, then a and c with the
  // smaller one, then e and f with 1.0.
  EXPECT_EQ(Find(index, ""), (std::vector<std::int32_t>{8, 1, 3, 2, 5, 7, 6}));
  index.HotDivided(3);
  // The thirds of a, b, c and d are now equal, so the two runs merge by name into ids 2, 1, 5, 3.
  // Dividing without sorting again would leave b and d in front.
  EXPECT_EQ(Find(index, ""), (std::vector<std::int32_t>{8, 2, 1, 5, 3, 7, 6}));
  index.RowStored(Row(9, "g", 1.5));
  EXPECT_EQ(Find(index, ""), (std::vector<std::int32_t>{9, 8, 2, 1, 5, 3, 7, 6}))
      << "the tail's Hot was divided: 4.5 / 3 equals 1.5 and the name decides";
}

TEST(SearchIndex, NameThatIsNotTheHeadOfTheSearchTextStillOrders) {
  TSearchIndex index;
  TFileData e = Row(1, "Zeta", 0);
  // Replaces the text that Row copied from the name, so the name can no longer be taken from the
  // start of the search text.
  e.FullName = "other text";
  index.RowStored(e);
  index.RowStored(Row(2, "Alpha other", 0));
  EXPECT_EQ(Find(index, "other"), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(Find(index, "zeta"), std::vector<std::int32_t>{});  // only the search text is searched
}

// A table filled by other means may hold rows whose search text is empty:
// their names must still order them after the texts move.
TEST(SearchIndex, NamesBesideAnEmptySearchTextSurviveARebuild) {
  TSearchIndex index;
  index.BeginBulk();
  for (const auto& [id, name] : {std::pair{1, "zeta"}, std::pair{2, "alpha"}}) {
    TFileData e = Row(id, name, 0);
    // A row without search text can match no word but still belongs in the answer to an empty
    // query.
    e.FullName.clear();
    index.RowStored(e);
  }
  index.RowStored(Row(3, "mid", 0));
  index.EndBulk();
  EXPECT_EQ(Find(index, ""), (std::vector<std::int32_t>{2, 3, 1}));
  index.RowStored(Row(4, "beta", 0));
  index.RowDeleted(3);
  // Hot is 0 in all rows and stays 0 when divided, so the expected order still rests on the names
  // alone: alpha, beta, zeta.
  index.HotDivided(3);
  EXPECT_EQ(Find(index, ""), (std::vector<std::int32_t>{2, 4, 1}));
}

// The lengths of a slot's texts head them in the arena, one byte for each
// seven bits: long names and texts must come back whole after the texts move.
TEST(SearchIndex, LongNamesAndTextsSurviveARebuild) {
  TSearchIndex index;
  // The name has 205 bytes, which takes two groups of seven bits, and the search text below has
  // 20,008, which takes three; the name of 64 needs one.
  const std::string long_name = std::string(200, 'q') + " tail";
  TFileData apart = Row(2, "Named Apart " + std::string(70, 'b'), 0);
  apart.FullName = std::string(20'000, 'x') + " far end";
  index.BeginBulk();
  index.RowStored(Row(1, long_name, 0));
  index.RowStored(apart);
  index.RowStored(Row(3, std::string(64, 'q'), 0));
  index.EndBulk();
  // 290 rows stored singly after the bulk load, none of which contains a word searched for below.
  for (int i = 10; i < 300; ++i) index.RowStored(Row(i, "filler " + std::to_string(i), 0));
  index.RowDeleted(10);
  index.HotDivided(3);
  EXPECT_EQ(Find(index, "tail"), std::vector<std::int32_t>{1});
  // Both words stand at the very end of the 20,008 bytes, so a text cut short would not be found.
  EXPECT_EQ(Find(index, "far end"), std::vector<std::int32_t>{2});
  EXPECT_EQ(Find(index, std::string(64, 'q')), (std::vector<std::int32_t>{3, 1})) << "the shorter name first";
  EXPECT_EQ(Find(index, "named apart"), std::vector<std::int32_t>{}) << "the name apart is no search text";
}

}  // namespace
}  // namespace tindrel::search
