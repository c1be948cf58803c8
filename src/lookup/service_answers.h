// Reading the web services' XML answers. Each answer is parsed as UTF-8 and
// read by position or name among the root element's element children;
// whitespace between elements is not a child. An answer that is not
// well-formed XML, or lacks what is read, gives empty text: there is then
// nothing to show.
#pragma once

#include <string>
#include <string_view>

namespace tindrel::lookup {

// The translator's answer: the text of child 1 without line feeds and
// vertical bars.
std::string ParseTranslatorAnswer(std::string_view body);

// The labels the dictionary's lines begin with, in the current language.
struct TDictionaryLabels {
  std::string def;
  std::string rel;
  std::string sugg;
};

// The dictionary's answer: a line of the "def" children's texts (unless they
// read only "not found", in any case) and a line of the "rel" children's,
// each item's line feeds made blanks, items joined by "; ", each line after
// its label and ended by CR LF.
std::string ParseDictionaryAnswer(std::string_view body, const TDictionaryLabels& labels);

// The dictionary's suggestions: the "sugg" children's texts after their
// label, joined as above, with no line end.
std::string ParseSuggestionAnswer(std::string_view body, const TDictionaryLabels& labels);

// The weather service's answer: with more than 22 children and a non-empty
// child 1, three lines (CR LF between them) of the three days, each of
// children 6 5 7, 13 12 14 and 18 17 19 joined by blanks.
std::string ParseWeatherAnswer(std::string_view body);

// The IP location service's answer: the text of child 1.
std::string ParseIpAnswer(std::string_view body);

}  // namespace tindrel::lookup
