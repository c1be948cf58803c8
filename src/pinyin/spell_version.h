// A fingerprint of everything that decides a spell code: the reading table
// and the polyphone words. Stored search texts made under another fingerprint
// are out of date.
#pragma once

#include <string>

#include "pinyin/polyphone.h"

namespace tindrel::pinyin {

// 16 hexadecimal digits; the same tables always give the same text.
std::string SpellCodeVersion(const PolyPhone& polyphone = PolyPhone::Empty());

}  // namespace tindrel::pinyin
