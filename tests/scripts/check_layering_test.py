#!/usr/bin/env python3
"""Runs scripts/check-layering.py on small source trees: one include per case."""

import importlib.util
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-layering.py"
_spec = importlib.util.spec_from_file_location("check_layering", SCRIPT)
layering = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(layering)

# (including file, included path as written, expected to fail)
CASES = [
    ("common/table/a.h", "desktop/analysis/x.h", True),
    ("common/io/a.cpp", "webtool/upload/x.h", True),
    ("desktop/analysis/a.cpp", "desktop/report/x.h", True),
    ("desktop/analysis/a.cpp", "desktop/cli/x.h", True),
    ("webtool/hierarchy/a.cpp", "webtool/server/x.h", True),
    ("webtool/upload/a.h", "webtool/server/x.h", True),
    ("webtool/page/a.cpp", "webtool/server/x.h", True),
    ("webtool/server/a.cpp", "desktop/analysis/x.h", True),
    ("desktop/report/a.cpp", "desktop/dashboard/x.h", True),
    ("desktop/analysis/a.cpp", "desktop/app/x.h", True),
    ("common/text/a.cpp", "desktop/intake/x.h", True),
    ("desktop/cli/a.cpp", "common/io/detail/x.h", True),
    ("webtool/upload/a.cpp", "common/io/detail/x.h", True),
    ("common/io/a.cpp", "common/io/detail/x.h", False),
    # The same folder, written without its path, still counts.
    ("desktop/analysis/a.cpp", "../report/x.h", True),
    ("desktop/report/a.cpp", "desktop/analysis/x.h", False),
    ("desktop/cli/a.cpp", "desktop/report/x.h", False),
    ("desktop/app/a.cpp", "desktop/dashboard/x.h", False),
    ("webtool/server/a.cpp", "webtool/upload/x.h", False),
    ("webtool/upload/a.cpp", "common/table/x.h", False),
    ("common/table/a.cpp", "x.h", False),
    ("desktop/intake/a.cpp", "desktop/app/x.h", True),
    ("desktop/workbench/a.cpp", "desktop/intake/x.h", True),
    ("desktop/cli/a.cpp", "desktop/intake/x.h", True),
    ("desktop/dashboard/view/a.cpp", "desktop/intake/x.h", True),
    ("desktop/workbench/a.cpp", "desktop/app/x.h", True),
    ("desktop/workbench/a.cpp", "desktop/dashboard/view/x.h", True),
    ("desktop/workbench/a.cpp", "desktop/cli/x.h", True),
    ("desktop/dashboard/model/a.cpp", "desktop/dashboard/view/x.h", True),
    ("desktop/dashboard/model/a.cpp", "desktop/workbench/x.h", True),
    ("desktop/workbench/a.cpp", "desktop/dashboard/model/x.h", False),
    ("desktop/cli/a.cpp", "desktop/workbench/x.h", False),
    ("desktop/app/a.cpp", "desktop/intake/x.h", False),
    ("desktop/app/a.cpp", "desktop/workbench/x.h", False),
    ("desktop/intake/a.cpp", "desktop/workbench/x.h", False),
]

# (including file, Qt header as written between angle brackets, expected to fail)
QT_CASES = [
    ("desktop/workbench/a.h", "QString", True),
    ("desktop/dashboard/model/a.cpp", "QtCore/QList", True),
    ("desktop/cli/a.cpp", "QtWidgets/qtwidgetsglobal.h", True),
    ("common/table/a.cpp", "QVector", True),
    ("desktop/dashboard/view/a.cpp", "QWidget", False),
    ("desktop/app/a.cpp", "QMainWindow", False),
    ("desktop/intake/a.h", "QDialog", False),
    ("desktop/workbench/a.h", "queue", False),
]


def violations_for(including: str, included: str) -> list[str]:
    """The check's findings on a tree of the including file and the file it includes."""
    with tempfile.TemporaryDirectory() as root:
        source = Path(root) / including
        source.parent.mkdir(parents=True)
        source.write_text(f'#include <vector>\n#include "{included}"\n')
        # Written relative to the including file's folder, or to the source root.
        relative = included.startswith("..") or "/" not in included
        target = (source.parent if relative else Path(root)) / included
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text("#pragma once\n")
        return list(layering.violations(Path(root).resolve()))


class LayeringCheck(unittest.TestCase):
    def test_cases(self):
        for including, included, fails in CASES:
            with self.subTest(including=including, included=included):
                found = violations_for(including, included)
                if fails:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(f"{including}:2: includes "), found)
                else:
                    self.assertEqual(found, [])

    def test_qt_headers(self):
        for including, header, fails in QT_CASES:
            with self.subTest(including=including, header=header):
                with tempfile.TemporaryDirectory() as root:
                    source = Path(root) / including
                    source.parent.mkdir(parents=True)
                    source.write_text(f"#include <vector>\n#include <{header}>\n")
                    found = list(layering.violations(Path(root).resolve()))
                if fails:
                    self.assertEqual(found, [f"{including}:2: includes <{header}> "
                                             "(no Qt below the GUI)"])
                else:
                    self.assertEqual(found, [])

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in (("common/a.h", '#include "desktop/b.h"\n'), ("desktop/b.h", "")):
                (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
                (Path(root) / path).write_text(text)
            failed = subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True)
            (Path(root) / "common/a.h").write_text("#include <vector>\n")
            passed = subprocess.run([sys.executable, str(SCRIPT), root], capture_output=True)
        self.assertEqual((failed.returncode, passed.returncode), (1, 0))


if __name__ == "__main__":
    unittest.main()
