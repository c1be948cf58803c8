// Reading a stand-in's fixture: a UTF-8 text file of lines; blank lines and
// lines starting with "#" are left out.
#pragma once

#include <string>
#include <vector>

namespace tindrel::stand_in {

std::vector<std::string> ReadFixtureLines(const std::wstring& file);
std::wstring Utf8ToWide(const std::string& text);

}  // namespace tindrel::stand_in
