/*
 * Turns the bytes of a settings file into a flat list of elements and back. Parse lets pugixml
 * read the bytes as Latin-1, and FileBytes undoes the conversion, so names and text are held as
 * raw file bytes. An element with attributes or child elements also gets its markup rebuilt by
 * AppendMarkup, and Serialize prefers that markup to the plain text. Find and SetText look names
 * up without regard to case.
 */
#include "settings/config_document.h"

#include <algorithm>

#include <pugixml.hpp>

#include "settings/ascii.h"
#include "text/utf.h"

namespace tindrel::settings {
namespace {

constexpr std::string_view kRootName = "Configuration";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// Parsing no escapes, no line-end folding and no attribute normalising keeps
// every byte of text as the file has it.
constexpr unsigned kParseOptions =
    pugi::parse_minimal | pugi::parse_declaration | pugi::parse_cdata | pugi::parse_ws_pcdata;

// pugixml hands back ISO-8859-1 input as UTF-8; each character is one byte of
// the file.
std::string FileBytes(const pugi::char_t* utf8) {
  const std::string_view s(utf8);
  std::string bytes;
  bytes.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    // Byte 0xE4 arrives as the two bytes C3 A4 and decodes to 0xE4 again. Latin-1 ends at 0xFF, so
    // the mask loses nothing.
    bytes += static_cast<char>(text::DecodeUtf8(s, pos) & 0xFF);
  }
  return bytes;
}

// Appends the pieces in order (kinder to the optimiser than chains of +).
template <typename... Pieces>
void Append(std::string& out, const Pieces&... pieces) {
  ((out += pieces), ...);
}

// CDATA content is literal while element text is held escaped, so the markup characters are
// escaped before the two are joined.
std::string EscapeCdata(std::string_view content) {
  std::string out;
  for (const char c : content) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// The escaped text directly inside an element.
std::string DirectText(const pugi::xml_node& element) {
  // Pieces on either side of a child element are joined in file order; text inside the child is
  // left out and survives only in the markup.
  std::string text;
  for (const pugi::xml_node& child : element.children()) {
    if (child.type() == pugi::node_pcdata) {
      text += FileBytes(child.value());
    } else if (child.type() == pugi::node_cdata) {
      text += EscapeCdata(FileBytes(child.value()));
    }
  }
  return text;
}

// Rebuilds a node and everything below it by recursion. Values are written without escaping
// because the parser left their escapes in place; escaping here would double them.
void AppendMarkup(std::string& out, const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      out += FileBytes(node.value());
      return;
    case pugi::node_cdata:
      Append(out, "<![CDATA[", FileBytes(node.value()), "]]>");
      return;
    case pugi::node_element:
      break;
    default:
      return;
  }
  const std::string name = FileBytes(node.name());
  Append(out, '<', name);
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    const std::string value = FileBytes(attribute.value());
    // A raw value cannot contain the quote that delimited it, so one holding a double quote was
    // delimited by single quotes and holds none of those.
    const char quote = value.find('"') == std::string::npos ? '"' : '\'';
    Append(out, ' ', FileBytes(attribute.name()), '=', quote, value, quote);
  }
  // A childless element takes the short form, even if the file had separate start and end tags.
  if (node.first_child().empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const pugi::xml_node& child : node.children()) AppendMarkup(out, child);
  Append(out, "</", name, '>');
}

// Text and CDATA children still count as plain: DirectText captures both, so no markup is needed
// to write the element back.
bool IsPlainElement(const pugi::xml_node& element) {
  if (!element.first_attribute().empty()) return false;
  return std::none_of(element.children().begin(), element.children().end(),
                      [](const pugi::xml_node& child) { return child.type() == pugi::node_element; });
}

// Only values that cannot break the declaration line are echoed.
bool IsVersion(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The first character must be a letter: "utf-8" passes, "8859-1" does not.
bool IsEncodingName(std::string_view s) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return !s.empty() && letter(s[0]) && std::all_of(s.begin(), s.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

}  // namespace

std::optional<TConfigDocument> TConfigDocument::Parse(std::string_view bytes) {
  TConfigDocument document;
  bool bom = false;
  // Removed before parsing, since read as Latin-1 the mark would be three characters ahead of the
  // declaration. Input shorter than the mark simply does not match.
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    bytes.remove_prefix(kUtf8Bom.size());
    bom = true;
  }
  document.bom_ = bom;
  pugi::xml_document xml;
  // Naming the encoding keeps pugixml from detecting one itself, which would break the one
  // character per byte that FileBytes relies on.
  if (!xml.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_latin1)) return std::nullopt;

  pugi::xml_node root;
  for (const pugi::xml_node& node : xml.children()) {
    if (node.type() == pugi::node_declaration) {
      const std::string version = FileBytes(node.attribute("version").value());
      // A missing attribute reads as an empty string, which IsVersion rejects, so it ends up as
      // 1.0 too.
      document.version_ = IsVersion(version) ? version : "1.0";
      const std::string encoding = FileBytes(node.attribute("encoding").value());
      // Drops the member's iso-8859-1 default, so a declaration without a usable encoding is
      // written back without one. A file with no declaration keeps the default.
      document.encoding_.reset();
      if (IsEncodingName(encoding)) document.encoding_ = encoding;
    } else if (node.type() == pugi::node_element) {
      if (!root.empty()) return std::nullopt;  // a second root
      root = node;
    }
  }
  if (root.empty() || !EqualsNoCase(FileBytes(root.name()), kRootName)) return std::nullopt;
  // Kept in the file's own spelling, which Serialize writes back.
  document.root_name_ = FileBytes(root.name());

  const bool utf8 = document.encoding_ && (EqualsNoCase(*document.encoding_, "utf-8") ||
                                           EqualsNoCase(*document.encoding_, "utf8"));
  // The mark outweighs the declaration: a marked file that declares iso-8859-1 is still read as
  // UTF-8.
  document.raw_encoding_ = bom || utf8 ? TRawEncoding::Utf8 : TRawEncoding::Ansi;

  for (const pugi::xml_node& child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    TConfigElement element{FileBytes(child.name()), DirectText(child), {}};
    // Markup left empty is what tells Serialize to build the element from its name and text.
    if (!IsPlainElement(child)) AppendMarkup(element.markup, child);
    document.elements_.push_back(std::move(element));
  }
  return document;
}

std::string TConfigDocument::Serialize() const {
  std::string out;
  // The mark says how the text reads; without it a file that declares no
  // encoding would read back in the code page.
  if (bom_) out += kUtf8Bom;
  Append(out, "<?xml version=\"", version_, '"');
  if (encoding_) Append(out, " encoding=\"", *encoding_, '"');
  out += "?>";
  out += kLineEnd;
  Append(out, '<', root_name_, '>');
  out += kLineEnd;
  for (const TConfigElement& element : elements_) {
    out += "  ";
    if (!element.markup.empty()) {
      out += element.markup;
    } else if (element.text.empty()) {
      // An empty element keeps its key: it is found again on the next read, with empty text.
      Append(out, '<', element.name, "/>");
    } else {
      Append(out, '<', element.name, '>', element.text, "</", element.name, '>');
    }
    out += kLineEnd;
  }
  Append(out, "</", root_name_, '>');
  out += kLineEnd;
  return out;
}

// When a key occurs twice the first one wins, though both are written back. The pointer goes into
// the element vector, so a SetText that appends can invalidate it.
const TConfigElement* TConfigDocument::Find(std::string_view key) const {
  const auto found = std::find_if(elements_.begin(), elements_.end(),
                                  [&](const TConfigElement& element) { return EqualsNoCase(element.name, key); });
  return found == elements_.end() ? nullptr : &*found;
}

// The text must arrive escaped, because Serialize writes it as it stands. An existing element
// keeps its spelling of the name; the key's own spelling is used only for a new one.
void TConfigDocument::SetText(std::string_view key, std::string text) {
  const auto found = std::find_if(elements_.begin(), elements_.end(),
                                  [&](const TConfigElement& element) { return EqualsNoCase(element.name, key); });
  if (found == elements_.end()) {
    elements_.push_back(TConfigElement{std::string(key), std::move(text), {}});
    return;
  }
  found->text = std::move(text);
  // Otherwise Serialize would go on writing the old markup instead of the new text. Attributes and
  // child elements of the element go with it.
  found->markup.clear();
}

}  // namespace tindrel::settings
