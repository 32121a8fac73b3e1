#!/usr/bin/env python3
"""Fails when a source file includes a header against the direction of the dependencies.

common <- desktop/analysis <- desktop/report <- desktop/dashboard/model <- desktop/workbench
<- desktop/cli and the desktop GUI (dashboard/view, intake <- app), and common <- webtool.
The rules below forbid the includes that would run the other way; every quoted #include is
resolved like the compiler does (the including file's folder first, then the source root)
before it is checked. The session, the chart models and everything below them include no Qt
header, so the batch runner and the GUI share them.

Usage: check-layering.py [SOURCE_ROOT]   (default: the folder above this script)
"""

import re
import sys
from pathlib import Path

GUI_FOLDERS = ("desktop/app/", "desktop/intake/", "desktop/dashboard/")

# (folders whose files are checked, folders they must not include, reason)
RULES = [
    (("common/",), ("desktop/", "webtool/"), "common is below every program"),
    (("desktop/analysis/",), ("desktop/report/", "desktop/cli/"),
     "the engine is below the report writer and the batch runner"),
    (("webtool/hierarchy/", "webtool/upload/", "webtool/page/"), ("webtool/server/",),
     "the web tool's logic is below its HTTP server"),
    (("webtool/",), ("desktop/",), "the web tool and the desktop program are separate"),
    (("common/", "desktop/analysis/", "desktop/report/", "webtool/"), GUI_FOLDERS,
     "the desktop GUI is above the engine and the report writer"),
    (("desktop/", "webtool/"), ("common/io/detail/",),
     "the readers' internal headers are for the readers and their tests"),
    (("desktop/intake/",), ("desktop/app/",), "the window's dialogs are below the main window"),
    (("desktop/analysis/", "desktop/report/", "desktop/dashboard/", "desktop/workbench/",
      "desktop/cli/"), ("desktop/intake/",), "only the main window uses its dialogs"),
    (("desktop/dashboard/model/",), ("desktop/dashboard/view/", "desktop/workbench/"),
     "the chart models are below their drawing and the workbench session"),
    (("desktop/workbench/",), ("desktop/app/", "desktop/dashboard/view/", "desktop/cli/"),
     "the workbench session is below the window and the batch runner"),
]

# Folders whose files include no Qt header.
QT_FREE = ("common/", "desktop/analysis/", "desktop/report/", "desktop/dashboard/model/",
           "desktop/workbench/", "desktop/cli/", "webtool/")
QT_HEADER = re.compile(r'^\s*#\s*include\s*<(Q[A-Za-z]\w*(?:/\w+)?(?:\.h)?)>')

CHECKED_TOP = ("common", "desktop", "webtool")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def resolve(root: Path, source: Path, included: str) -> str | None:
    """The included file's path relative to the root, or None when it is not in the tree."""
    for base in (source.parent, root):
        candidate = (base / included).resolve()
        if candidate.is_file():
            try:
                return candidate.relative_to(root).as_posix()
            except ValueError:
                return None
    return None


def violations(root: Path):
    for top in CHECKED_TOP:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            rel = source.relative_to(root).as_posix()
            lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                qt = QT_HEADER.match(line)
                if qt and rel.startswith(QT_FREE):
                    yield f"{rel}:{number}: includes <{qt.group(1)}> (no Qt below the GUI)"
                    continue
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, source, match.group(1)) or match.group(1)
                for checked, forbidden, reason in RULES:
                    if rel.startswith(checked) and target.startswith(forbidden):
                        yield f"{rel}:{number}: includes {target} ({reason})"
                        break


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    root = root.resolve()
    found = list(violations(root))
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f"layering check: {len(found)} include(s) against the direction", file=sys.stderr)
        return 1
    print("layering check: no include against the direction")
    return 0


if __name__ == "__main__":
    sys.exit(main())
