/*
 * Turns the services' XML answers into display text. Each parser loads the body through
 * RootChildren and then picks elements either by position or by name, so the order of the elements
 * matters to the translator, weather and IP answers but not to the dictionary ones. Malformed XML
 * or too few elements give an empty string.
 */
#include "lookup/service_answers.h"

#include "settings/ascii.h"

#include <pugixml.hpp>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tindrel::lookup {
namespace {

// The root element's element children in order; none when the body is not
// well-formed XML.
std::optional<std::vector<pugi::xml_node>> RootChildren(std::string_view body, pugi::xml_document& document) {
  // The nodes returned are handles into `document`, which is why the caller owns it and must keep
  // it alive while using them.
  const pugi::xml_parse_result parsed =
      document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return std::nullopt;
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node child : document.document_element().children()) {
    // Text between the elements is left out, so it cannot shift the positions the parsers count
    // on.
    if (child.type() == pugi::node_element) children.push_back(child);
  }
  return children;
}

std::string Text(const pugi::xml_node& node) { return node.text().get(); }

std::string LinesToBlanks(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The texts of the children called `name`, line feeds made blanks, joined by "; ".
std::string JoinNamed(const std::vector<pugi::xml_node>& children, std::string_view name) {
  std::string joined;
  bool first = true;
  for (const pugi::xml_node& child : children) {
    if (name != child.name()) continue;
    // The flag, not an empty `joined`, decides on the separator: the texts "" and "a" give "; a".
    if (!first) joined += "; ";
    first = false;
    joined += LinesToBlanks(Text(child));
  }
  return joined;
}

}  // namespace

std::string ParseTranslatorAnswer(std::string_view body) {
  pugi::xml_document document;
  const auto children = RootChildren(body, document);
  if (!children || children->size() < 2) return {};
  std::string text = Text((*children)[1]);
  // Removed, not replaced: "a|b" becomes "ab".
  std::erase_if(text, [](char c) { return c == '\n' || c == '|'; });
  return text;
}

std::string ParseDictionaryAnswer(std::string_view body, const TDictionaryLabels& labels) {
  pugi::xml_document document;
  const auto children = RootChildren(body, document);
  if (!children) return {};
  const std::string definitions = JoinNamed(*children, "def");
  const std::string related = JoinNamed(*children, "rel");
  std::string result;
  // Compared as a whole, in any letter case. With no related words either, the result stays empty,
  // and the lookup goes on to ask for suggestions.
  if (!definitions.empty() && !settings::EqualsNoCase(definitions, "not found")) {
    result += labels.def + definitions + "\r\n";
  }
  if (!related.empty()) result += labels.rel + related + "\r\n";
  return result;
}

std::string ParseSuggestionAnswer(std::string_view body, const TDictionaryLabels& labels) {
  pugi::xml_document document;
  const auto children = RootChildren(body, document);
  if (!children) return {};
  const std::string suggestions = JoinNamed(*children, "sugg");
  return suggestions.empty() ? std::string() : labels.sugg + suggestions;
}

std::string ParseWeatherAnswer(std::string_view body) {
  pugi::xml_document document;
  const auto children = RootChildren(body, document);
  // At least 23 elements are required, which covers the highest position read below, 19. An empty
  // element 1 counts as no answer.
  if (!children || children->size() <= 22 || Text((*children)[1]).empty()) return {};
  const auto line = [&](std::initializer_list<std::size_t> positions) {
    std::string text;
    for (const std::size_t position : positions) {
      // No blank is put before the first non-empty text, so empty leading elements do not indent
      // the line.
      if (!text.empty()) text += ' ';
      text += Text((*children)[position]);
    }
    return text;
  };
  // Positions count from 0, and their order here is the display order: elements 5, 6, 7 holding A,
  // B, C give "B A C".
  return line({6, 5, 7}) + "\r\n" + line({13, 12, 14}) + "\r\n" + line({18, 17, 19});
}

std::string ParseIpAnswer(std::string_view body) {
  pugi::xml_document document;
  const auto children = RootChildren(body, document);
  if (!children || children->size() < 2) return {};
  return Text((*children)[1]);
}

}  // namespace tindrel::lookup
