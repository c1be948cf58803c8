#!/usr/bin/env python3
"""Makes a small demonstration folder for running Tindrel under Wine.

    tools/make_demo_folder.py FOLDER

FOLDER gets documents with Latin and Chinese names, and a folder Desktop of
shortcuts (shell links and Internet shortcuts) with Latin and Chinese names.
tools/run-prefix maps FOLDER as drive D: of the prefix scripts/run starts the
program in and copies the shortcuts onto the user's desktop, so a first start
indexes these files instead of the Linux file system.

Shortcuts are written as shell links holding only the target's local path
(the documented shell-link format: header, then the link information), which
is what the shell reads back as the target. Targets are ASCII paths, because
that part of a link is in the ANSI code page.
"""
import struct
import sys
from pathlib import Path

# Documents at the top of the drive, in a few folders, names as people give them.
DOCUMENTS = [
    "Quarterly Report.doc",
    "Budget 2027.xls",
    "Project Plan.ppt",
    "Travel Notes.txt",
    "Reading List.pdf",
    "地图.pdf",
    "调整计划.xls",
    "粘贴板.txt",
    "会议纪要.doc",
    "年度总结.ppt",
    "Work/Release Checklist.txt",
    "Work/客户名单.xls",
    "Photos/佛山照片.pdf",
    "Music/音乐清单.txt",
]

# Desktop shortcut name -> target, Windows path.
SHORTCUTS = {
    "Notepad.lnk": r"C:\windows\notepad.exe",
    "记事本.lnk": r"C:\windows\notepad.exe",
    "Registry Editor.lnk": r"C:\windows\regedit.exe",
    "Command Prompt.lnk": r"C:\windows\system32\cmd.exe",
    "Budget.lnk": r"D:\Budget 2027.xls",
    "项目计划.lnk": r"D:\Project Plan.ppt",
}

INTERNET_SHORTCUTS = {
    "Tindrel Home.url": "https://example.org/tindrel",
    "新闻.url": "https://example.org/news",
}

LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")
HAS_LINK_INFO = 0x02
IS_UNICODE = 0x80
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x01
DRIVE_FIXED = 3
FILE_ATTRIBUTE_NORMAL = 0x80
SW_SHOWNORMAL = 1


def shell_link(target: str) -> bytes:
    header = struct.pack(
        "<I16sIIQQQIiIHHII",
        0x4C, LINK_CLSID, HAS_LINK_INFO | IS_UNICODE, FILE_ATTRIBUTE_NORMAL,
        0, 0, 0,  # creation, access and write times
        0, 0, SW_SHOWNORMAL, 0, 0, 0, 0)
    volume_id = struct.pack("<IIII", 17, DRIVE_FIXED, 0x54494E44, 16) + b"\0"
    base_path = target.encode("ascii") + b"\0"
    suffix = b"\0"
    info_header_size = 0x1C
    volume_offset = info_header_size
    base_offset = volume_offset + len(volume_id)
    suffix_offset = base_offset + len(base_path)
    size = suffix_offset + len(suffix)
    link_info = struct.pack("<IIIIIII", size, info_header_size, VOLUME_ID_AND_LOCAL_BASE_PATH,
                            volume_offset, base_offset, 0, suffix_offset)
    return header + link_info + volume_id + base_path + suffix + struct.pack("<I", 0)


def internet_shortcut(url: str) -> bytes:
    return f"[InternetShortcut]\r\nURL={url}\r\n".encode("ascii")


def make(folder: Path) -> None:
    for name in DOCUMENTS:
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(f"{path.stem}\n", encoding="utf-8")
    desktop = folder / "Desktop"
    desktop.mkdir(exist_ok=True)
    for name, target in SHORTCUTS.items():
        (desktop / name).write_bytes(shell_link(target))
    for name, url in INTERNET_SHORTCUTS.items():
        (desktop / name).write_bytes(internet_shortcut(url))


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    make(Path(sys.argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
