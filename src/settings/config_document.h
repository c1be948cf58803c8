// The settings file as a tree: a declaration, the root `Configuration` and one
// child element per key, in file order. Element text is kept escaped, exactly
// as read, so that elements nobody writes go back to the file unchanged.
//
// The file is parsed byte for byte (as ISO-8859-1) whatever it declares: the
// bytes of element text are decoded later, by config_text.h, in the code page
// or UTF-8 as the declaration says.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/config_text.h"

namespace tindrel::settings {

struct TConfigElement {
  std::string name;    // as in the file
  std::string text;    // escaped, between the tags
  std::string markup;  // the whole element, when it carries attributes or
                       // child elements; written back as it is
};

class TConfigDocument {
 public:
  // An empty tree: the default declaration and a root without children.
  TConfigDocument() = default;

  // The tree of a settings file, or nothing when the bytes are not
  // well-formed XML with one root element `Configuration` (in any case).
  static std::optional<TConfigDocument> Parse(std::string_view bytes);

  // The file: the UTF-8 byte-order mark when the file read had one,
  // declaration, root, one child per line indented by two spaces, CR LF
  // after every line.
  std::string Serialize() const;

  // How raw bytes from 0x80 up in element text are to be read.
  TRawEncoding RawEncoding() const { return raw_encoding_; }

  // The first child whose name matches `key` without regard to case.
  const TConfigElement* Find(std::string_view key) const;

  // Replaces the escaped text of the key's element, appending a new element
  // named `key` at the end when there is none.
  void SetText(std::string_view key, std::string text);

  const std::vector<TConfigElement>& Elements() const { return elements_; }

 private:
  std::string version_ = "1.0";
  std::optional<std::string> encoding_ = "iso-8859-1";
  std::string root_name_ = "Configuration";
  TRawEncoding raw_encoding_ = TRawEncoding::Ansi;
  bool bom_ = false;  // the file began with the UTF-8 byte-order mark
  std::vector<TConfigElement> elements_;
};

}  // namespace tindrel::settings
