#!/usr/bin/env python3
"""Makes the benchmark's tree: FILES empty files in FOLDERS folders (a few
levels deep), every tenth file with the included extension ".txt". Does
nothing when the tree is complete already (a marker file says so)."""
import os
import sys

def main():
    root = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    folders = int(sys.argv[3]) if len(sys.argv) > 3 else 50_000
    marker = os.path.join(root, f".complete-{files}-{folders}")
    if os.path.exists(marker):
        return
    per_folder = files // folders
    extensions = [".txt", ".dat", ".bin", ".log", ".tmp", ".jpg", ".png", ".xml", ".cfg", ".obj"]
    n = 0
    for f in range(folders):
        # Three levels: 50 top folders, 50 below each, then the rest.
        path = os.path.join(root, f"t{f % 50:02d}", f"m{(f // 50) % 50:02d}", f"f{f:05d}")
        os.makedirs(path, exist_ok=True)
        for i in range(per_folder):
            open(os.path.join(path, f"file{n:07d}{extensions[n % 10]}"), "wb").close()
            n += 1
    open(marker, "wb").close()

main()
