#!/usr/bin/env python3
"""Measures the reading table against an independent reference.

Counts how many of the 3,755 level-1 and 3,008 level-2 GB2312 characters get
the reading that pinyin-pro (npm package, MIT licence; its own character
dictionary, not Unihan or the Rime dictionary the table is built from) gives
as the character's common reading. pinyin-pro names a common reading two
ways: its reading of the character alone, and the first of the character's
readings; the table agrees when it gives either. "lue" is read as lve.

Needs node and npm; the package is fetched into a temporary folder, so this is
a developer's tool, not a test.

Usage: check_pinyin_readings.py [--unihan FILE] [--words FILE] [--reference-version V] [--list]
"""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import gen_pinyin_table  # noqa: E402  (same folder)

LEVELS = {1: (0xB0, 0xD7), 2: (0xD8, 0xF7)}
LEVEL_SIZES = {1: 3755, 2: 3008}

DUMP_SCRIPT = """
const {pinyin} = require(process.argv[1]);
const chars = JSON.parse(require('fs').readFileSync(0, 'utf8'));
const out = {};
for (const c of chars) {
  out[c] = [pinyin(c, {toneType: 'none', type: 'array'})[0],
            pinyin(c, {toneType: 'none', multiple: true, type: 'array'})[0]];
}
process.stdout.write(JSON.stringify(out));
"""


def gb2312_characters(level):
    """{GBK code: character} of one GB2312 level."""
    first, last = LEVELS[level]
    chars = {}
    for lead in range(first, last + 1):
        for trail in range(0xA1, 0xFF):
            try:
                chars[lead << 8 | trail] = bytes([lead, trail]).decode("gb2312")
            except UnicodeDecodeError:
                pass
    if len(chars) != LEVEL_SIZES[level]:
        sys.exit(f"check_pinyin_readings: level {level} has {len(chars)} characters")
    return chars


def reference_readings(chars, version):
    """{character: (reading alone, first reading)} from pinyin-pro."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["npm", "pack", "--silent", f"pinyin-pro@{version}"], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
        tarball = next(pathlib.Path(folder).glob("pinyin-pro-*.tgz"))
        subprocess.run(["tar", "xzf", tarball.name], cwd=folder, check=True)
        module = str(pathlib.Path(folder) / "package" / "dist" / "index.js")
        result = subprocess.run(["node", "-e", DUMP_SCRIPT, module], input=json.dumps(chars),
                                capture_output=True, text=True, check=True)
    return {c: tuple(gen_pinyin_table.dictionary_spelling(r.replace("ü", "v")) for r in pair)
            for c, pair in json.loads(result.stdout).items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    gen_pinyin_table.add_source_arguments(parser)
    parser.add_argument("--reference-version", default="3.29.4")
    parser.add_argument("--list", action="store_true", help="list the characters that differ")
    args = parser.parse_args()
    gen_pinyin_table.check_sources(args)
    cells = gen_pinyin_table.build(args.unihan, args.words)
    levels = {level: gb2312_characters(level) for level in LEVELS}
    reference = reference_readings([c for chars in levels.values() for c in chars.values()],
                                   args.reference_version)
    for level, chars in levels.items():
        differ = [(c, cells.get(code), reference[c]) for code, c in chars.items()
                  if cells.get(code) not in reference[c]]
        agree = len(chars) - len(differ)
        print(f"level {level}: {agree} of {len(chars)} ({100 * agree / len(chars):.2f}%) agree with "
              f"pinyin-pro {args.reference_version}")
        if args.list:
            for c, ours, theirs in differ:
                print(f"  {c} table {ours}, reference {' / '.join(dict.fromkeys(theirs))}")


if __name__ == "__main__":
    main()
