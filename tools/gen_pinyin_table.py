#!/usr/bin/env python3
"""Generates src/pinyin/py_code_index.cpp: the Mandarin reading of every GBK code.

Each character gets the one reading people use most, because that is what
they type to find a name:

1. Typed use. The word dictionary of the Rime "pinyin_simp" input method
   (Debian package rime-data-pinyin-simp; derived from the Android Pinyin IME,
   Apache License 2.0) counts how often each reading of a character was typed.
   The most counted reading wins (地 di, not de; 佛 fo, not fu). On a tie,
   rule 2's reading if it is among the tied ones, else the first in
   alphabetical order.
2. Characters the dictionary does not count take Unihan's readings (Debian
   package unicode-data): the most frequent toned reading of kHanyuPinlu (a
   frequency count of readings in use; a neutral-tone particle reading such
   as de, le, zhe only when the character has no toned one, as particles are
   not what names are made of); else the current standard's readings,
   kTGHZ2013 (kMandarin's reading when the standard lists it, else the
   standard's first toned reading); else the first kMandarin reading.

Tone marks are removed and u-diaeresis is written "v" (lve, as the
dictionary's "lue" means lüe); a compatibility ideograph takes the reading of
the character it stands for. Rows 0xA1..0xA9 and 0xFE (symbols, user-defined)
and codes without a reading get 0. READING_CORRECTIONS then sets the readings
this launcher deliberately spells otherwise.

Usage: gen_pinyin_table.py [--unihan FILE] [--words FILE] [--output FILE]
"""
import argparse
import bz2
import pathlib
import sys
import unicodedata

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import gen_gbk_table  # noqa: E402  (same folder)

DEFAULT_UNIHAN = pathlib.Path("/usr/share/unicode/Unihan_Readings.txt.bz2")
DEFAULT_WORDS = pathlib.Path("/usr/share/rime-data/pinyin_simp.dict.yaml")

# Codes whose reading differs on purpose from what the rules give.
READING_CORRECTIONS = {
    0xB3A4: "zhang",  # 长: chang is typed more, the table keeps zhang (长城 comes from the word list)
    0xD0D0: "hang",   # 行: xing is typed more, the table keeps hang (银行, 行业)
    0x8140: "yu",     # 丂: Unihan gives kao; as the old form of 于 it reads yu
    # The dictionary's count follows a rarer word; names hold the common one.
    0xB0FE: "bao",    # 剥: 剥皮, 剥开 (bo only in literary words such as 剥削)
    0xBFA7: "ka",     # 咖: 咖啡 (ga only in 咖喱)
    0xC7D1: "qie",    # 茄: 茄子, 番茄 (jia only in 雪茄)
    0xC0DF: "lei",    # 肋: 肋骨
    0xCECE: "wo",    # 挝: 老挝
    0xD7C1: "zhuo",   # 琢: 雕琢
    0xCFCB: "xian",   # 纤: 纤维 (qian only in 纤夫)
}

# Cells the table must hold after corrections (character, code, syllable).
TELLING_CELLS = [
    ("啊", 0xB0A1, "a"), ("的", 0xB5C4, "de"), ("李", 0xC0EE, "li"),
    ("中", 0xD6D0, "zhong"), ("长", 0xB3A4, "zhang"), ("行", 0xD0D0, "hang"),
    ("重", 0xD6D8, "zhong"), ("乐", 0xC0D6, "le"), ("吕", 0xC2C0, "lv"),
    ("女", 0xC5AE, "nv"), ("丂", 0x8140, "yu"), ("齄", 0xF7FE, "zha"),
]

NO_READING_LEADS = set(range(0xA1, 0xAA)) | {0xFE}

# Unihan tone marks; the diaeresis of ü is part of the letter.
TONE_MARKS = {"\u0300", "\u0301", "\u0304", "\u030C"}


def unihan_fields(unihan_path, keys=("kMandarin", "kHanyuPinlu", "kTGHZ2013")):
    """Returns {code point: {key: value}} for the reading keys of Unihan_Readings."""
    fields = {}
    with bz2.open(unihan_path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            point, key, value = line.rstrip("\n").split("\t")
            if key in keys:
                fields.setdefault(int(point[2:], 16), {})[key] = value
    return fields


def dictionary_spelling(syllable):
    """The dictionary writes lüe as "lue" (no other syllable can be meant)."""
    return {"lue": "lve", "nue": "nve"}.get(syllable, syllable)


def read_word_dictionary(words_path):
    """Yields (text, [syllables], count) for every entry of a Rime dictionary."""
    with open(words_path, encoding="utf-8") as f:
        in_body = False
        for line in f:
            line = line.rstrip("\n")
            if not in_body:
                in_body = line == "..."
                continue
            parts = line.split("\t")
            if len(parts) != 3 or line.startswith("#"):
                continue
            text, reading, count = parts
            yield text, [dictionary_spelling(s) for s in reading.split()], int(count)


def typed_counts(words_path):
    """Returns {character: {syllable: count}} from the dictionary's one-character entries."""
    counts = {}
    for text, syllables, count in read_word_dictionary(words_path):
        if len(text) == 1 and len(syllables) == 1:
            per_reading = counts.setdefault(text, {})
            per_reading[syllables[0]] = per_reading.get(syllables[0], 0) + count
    return counts


def is_toned(reading):
    return any(ch in TONE_MARKS for ch in unicodedata.normalize("NFD", reading))


def toneless(reading):
    """zhōng -> zhong, lǚ -> lv, ḿ -> m."""
    letters = []
    for ch in unicodedata.normalize("NFD", reading):
        if ch == "\u0308":  # diaeresis: ü
            letters[-1] = "v"
        elif not unicodedata.combining(ch):
            letters.append(ch)
    syllable = "".join(letters)
    if not (syllable.isascii() and syllable.isalpha() and syllable.islower() and len(syllable) <= 6):
        sys.exit(f"gen_pinyin_table: unexpected reading {reading!r}")
    return syllable


def unihan_reading(fields):
    """The reading rule 2 gives for one character's Unihan fields, or None."""
    if "kHanyuPinlu" in fields:
        counted = []
        for item in fields["kHanyuPinlu"].split():
            reading, count = item.rstrip(")").split("(")
            counted.append((reading, int(count)))
        toned = [item for item in counted if is_toned(item[0])]
        return toneless(max(toned or counted, key=lambda item: item[1])[0])
    if "kTGHZ2013" in fields:
        standard = list(dict.fromkeys(item.split(":")[1] for item in fields["kTGHZ2013"].split()))
        toned = [reading for reading in standard if is_toned(reading)] or standard
        mandarin = fields.get("kMandarin", "").split()
        return toneless(mandarin[0] if mandarin and mandarin[0] in toned else toned[0])
    if "kMandarin" in fields:
        return toneless(fields["kMandarin"].split()[0])
    return None


def common_reading(character, fields, counts):
    """The reading rules 1 and 2 give for one character, or None."""
    fallback = unihan_reading(fields)
    typed = counts.get(character)
    if not typed:
        return fallback
    most = max(typed.values())
    tied = sorted(syllable for syllable, count in typed.items() if count == most)
    syllable = fallback if fallback in tied else tied[0]
    toneless(syllable)  # validates
    return syllable


def char_readings(unihan_path, words_path):
    """Returns {code point: reading} for every code point either source knows."""
    fields = unihan_fields(unihan_path)
    counts = typed_counts(words_path)
    readings = {}
    for point in set(fields) | {ord(ch) for ch in counts}:
        reading = common_reading(chr(point), fields.get(point, {}), counts)
        if reading:
            readings[point] = reading
    return readings


def build(unihan_path, words_path):
    """Returns {GBK code: syllable} after corrections, checked against the telling cells."""
    readings = char_readings(unihan_path, words_path)
    cells = {}
    for code, point in gen_gbk_table.cp936_double_bytes().items():
        if code >> 8 in NO_READING_LEADS:
            continue
        canonical = ord(unicodedata.normalize("NFC", chr(point)))
        reading = readings.get(point) or readings.get(canonical)
        if reading:
            cells[code] = reading
    for code, syllable in READING_CORRECTIONS.items():
        if code not in cells:
            sys.exit(f"gen_pinyin_table: correction for 0x{code:04X}, which has no reading")
        cells[code] = syllable
    for char, code, syllable in TELLING_CELLS:
        if char.encode("gbk") != code.to_bytes(2, "big") or cells.get(code) != syllable:
            sys.exit(f"gen_pinyin_table: {char} 0x{code:04X} gives {cells.get(code)!r}, not {syllable!r}")
    return cells


def render(cells):
    syllables = [""] + sorted(set(cells.values()))
    number = {s: i for i, s in enumerate(syllables)}
    out = [
        "// Generated by tools/gen_pinyin_table.py from Unihan and the Rime pinyin_simp",
        "// word dictionary (Apache License 2.0, see NOTICE); do not edit.",
        f"// {len(cells)} codes have a reading, from {len(syllables) - 1} syllables.",
        '#include "pinyin/py_code_index.h"',
        "",
        "namespace tindrel::pinyin {",
        "",
        "namespace {",
        "",
        "constexpr std::string_view kSyllables[] = {",
    ]
    for i in range(0, len(syllables), 10):
        out.append("    " + " ".join(f'"{s}",' for s in syllables[i:i + 10]))
    out += [
        "};",
        "",
        "}  // namespace",
        "",
        "constinit const std::span<const std::string_view> PyMusicCode(kSyllables);",
        "",
        "const std::uint16_t PyCodeIndex[kPyCodeLeads][kPyCodeTrails] = {",
    ]
    out += gen_gbk_table.render_rows(lambda code: number[cells[code]] if code in cells else 0, 20)
    out += ["};", "", "}  // namespace tindrel::pinyin", ""]
    return "\n".join(out)


def check_sources(args):
    if not args.unihan.is_file():
        sys.exit(f"gen_pinyin_table: {args.unihan} not found (Debian package unicode-data)")
    if not args.words.is_file():
        sys.exit(f"gen_pinyin_table: {args.words} not found (Debian package rime-data-pinyin-simp)")


def add_source_arguments(parser):
    parser.add_argument("--unihan", type=pathlib.Path, default=DEFAULT_UNIHAN)
    parser.add_argument("--words", type=pathlib.Path, default=DEFAULT_WORDS)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_source_arguments(parser)
    parser.add_argument("--output", type=pathlib.Path, default=root / "src/pinyin/py_code_index.cpp")
    args = parser.parse_args()
    check_sources(args)
    args.output.write_text(render(build(args.unihan, args.words)), encoding="utf-8")


if __name__ == "__main__":
    main()
