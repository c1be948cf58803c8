// Spell codes of 1,000,000 generated names (mixed Chinese and Latin text),
// modes 1 and 0, with a 5,000-word polyphone table loaded: the time for all of
// them through the public UTF-8 entry points, and the walk with the indexed
// polyphone lookup against the same walk with a plain scan of the table.
// Then the program's own table (no polyphone file, the built-in words) against
// an empty one on names that hold the built-in words, and the time to load it.
//
// Run: pinyin_bench (a Release build without sanitizers). Each "all names"
// figure is for the whole set; the walk figures are per name.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pinyin/builtin_words.h"
#include "pinyin/gbk.h"
#include "pinyin/polyphone.h"
#include "pinyin/spell_code.h"
#include "pinyin/spell_code_walk.h"

namespace {

using namespace tindrel::pinyin;

constexpr int kNames = 1'000'000;
constexpr int kPolyphoneWords = 5'000;

class Generator {
 public:
  // A common character (GB2312 level 1: leads 0xB0..0xD7), as UTF-8.
  std::string Hanzi() {
    const int lead = Pick(0xB0, 0xD7);
    const int trail = Pick(0xA1, lead == 0xD7 ? 0xF9 : 0xFE);
    return GbkToUtf8(std::string{static_cast<char>(lead), static_cast<char>(trail)});
  }
  std::string Hanzi(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += Hanzi();
    return s;
  }
  std::string Latin() {
    static constexpr std::string_view kWords[] = {"QQ",     "Microsoft", "Word",  "Office", "Adobe", "Reader",
                                                  "notepad", "setup",    "2016",  "Player", "Help",  "v2.1"};
    return std::string(kWords[Pick(0, std::size(kWords) - 1)]);
  }
  std::string Extension() {
    static constexpr std::string_view kExtensions[] = {".lnk", ".exe", ".txt", ".doc", ".lnk - notepad.exe", ""};
    return std::string(kExtensions[Pick(0, std::size(kExtensions) - 1)]);
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937 random_{20240601};
};

struct Data {
  std::vector<std::string> polyphoneWords;  // UTF-8
  std::string polyphoneFile;                // GBK
  std::vector<std::string> names;           // UTF-8
  PolyPhone polyphone;
};

// Names of which a quarter of the Chinese ones hold one of d.polyphoneWords.
void MakeNames(Data& d, Generator& g) {
  const int words = static_cast<int>(d.polyphoneWords.size());
  const auto chinese = [&] {
    return g.Pick(0, 3) == 0 ? g.Hanzi(g.Pick(0, 2)) + d.polyphoneWords[g.Pick(0, words - 1)]
                             : g.Hanzi(g.Pick(2, 6));
  };
  d.names.reserve(kNames);
  for (int i = 0; i < kNames; ++i) {
    switch (g.Pick(0, 9)) {
      case 0: case 1: case 2: case 3:
        d.names.push_back(chinese() + g.Extension());
        break;
      case 4: case 5: case 6:
        d.names.push_back(g.Latin() + " " + g.Latin() + g.Extension());
        break;
      default:
        d.names.push_back(g.Latin() + chinese() + " " + g.Latin() + g.Extension());
        break;
    }
  }
}

const Data& TheData() {
  static const Data data = [] {
    Data d;
    Generator g;
    for (int i = 0; i < kPolyphoneWords; ++i) {
      d.polyphoneWords.push_back(g.Hanzi(g.Pick(2, 3)));
      d.polyphoneFile += Utf8ToGbk(d.polyphoneWords.back()) + "|" + "ab cd ef\r\n";
    }
    d.polyphone.LoadPolyPhoneText(d.polyphoneFile, kGbkCodePage);
    MakeNames(d, g);
    return d;
  }();
  return data;
}

// The program's table when there is no polyphone file: the built-in words.
const Data& BuiltInData() {
  static const Data data = [] {
    Data d;
    Generator g;
    LoadPolyPhoneWithBuiltInWords(d.polyphone, "no such polyphone.db", kGbkCodePage);
    for (int n = 1; n <= d.polyphone.Count(); ++n) d.polyphoneWords.push_back(GbkToUtf8(d.polyphone.Word(n)));
    MakeNames(d, g);
    return d;
  }();
  return data;
}

// The workload: names, and their average length in UTF-8 bytes and in
// Chinese characters (GBK double-byte codes).
void SetNameCounters(benchmark::State& state, const Data& d) {
  double bytes = 0;
  double hanzi = 0;
  for (const std::string& name : d.names) {
    bytes += static_cast<double>(name.size());
    for (const char c : Utf8ToGbk(name)) hanzi += static_cast<unsigned char>(c) >= 0x81 ? 0.5 : 0;
  }
  const auto count = static_cast<double>(d.names.size());
  state.counters["names"] = count;
  state.counters["bytes_per_name"] = bytes / count;
  state.counters["hanzi_per_name"] = hanzi / count;
}

void AllNamesTwoCalls(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) {
    for (const std::string& name : d.names) {
      benchmark::DoNotOptimize(MakeSpellCodeUtf8(name, fFlag1, {}, d.polyphone));
      benchmark::DoNotOptimize(MakeSpellCodeUtf8(name, 0, {}, d.polyphone));
    }
  }
  SetNameCounters(state, d);
}
BENCHMARK(AllNamesTwoCalls)->Unit(benchmark::kMillisecond)->Iterations(5);

void AllNamesOneConversion(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) {
    for (const std::string& name : d.names) benchmark::DoNotOptimize(MakeSpellCodesUtf8(name, d.polyphone));
  }
  SetNameCounters(state, d);
}
BENCHMARK(AllNamesOneConversion)->Unit(benchmark::kMillisecond)->Iterations(5);

// The names holding built-in words, with the program's table and with an
// empty one (the character readings alone): what the built-in words cost.
void BuiltInWordsAllNames(benchmark::State& state) {
  const Data& d = BuiltInData();
  const PolyPhone& table = state.range(0) != 0 ? d.polyphone : PolyPhone::Empty();
  for (auto _ : state) {
    for (const std::string& name : d.names) benchmark::DoNotOptimize(MakeSpellCodesUtf8(name, table));
  }
  SetNameCounters(state, d);
  state.counters["words"] = table.Count();
}
BENCHMARK(BuiltInWordsAllNames)->ArgName("loaded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading the program's table at start-up when there is no polyphone file.
void LoadBuiltInWords(benchmark::State& state) {
  for (auto _ : state) {
    PolyPhone table;
    LoadPolyPhoneWithBuiltInWords(table, "no such polyphone.db", kGbkCodePage);
    benchmark::DoNotOptimize(table.Count());
  }
}
BENCHMARK(LoadBuiltInWords)->Unit(benchmark::kMillisecond);

// The walk alone (GBK in, GBK out), modes 1 and 0, with either lookup.
struct StringSink {
  std::string& out;
  void Code(std::string_view piece) { out.append(piece); }
  void Split() {}
};

template <class Search>
void WalkNames(benchmark::State& state, Search search) {
  const Data& d = TheData();
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> gbk;
  for (std::size_t i = 0; i < count; ++i) gbk.push_back(Utf8ToGbk(d.names[i]));
  std::string out;
  for (auto _ : state) {
    for (const std::string& name : gbk) {
      for (const int mode : {fFlag1, 0}) {
        out.clear();
        StringSink sink{out};
        tindrel::pinyin::detail::WalkSpellCode(name, mode, d.polyphone, search, sink);
        benchmark::DoNotOptimize(out.data());
      }
    }
  }
  // Seconds per name, shown with a unit prefix (e.g. 250n = 250 ns).
  state.counters["per_name"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void WalkIndexed(benchmark::State& state) {
  const PolyPhone& p = TheData().polyphone;
  WalkNames(state, [&p](std::string_view rest) { return p.SearchInPolyPhone(rest); });
}
BENCHMARK(WalkIndexed)->Arg(kNames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WalkIndexed)->Arg(20'000)->Unit(benchmark::kMillisecond);

void WalkLinearScan(benchmark::State& state) {
  const PolyPhone& p = TheData().polyphone;
  WalkNames(state, [&p](std::string_view rest) {
    for (int n = 1; n <= p.Count(); ++n) {
      if (rest.starts_with(p.Word(n))) return n;
    }
    return 0;
  });
}
BENCHMARK(WalkLinearScan)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
