#!/usr/bin/python3
"""Writes the small workbook fixtures of the reader tests and the XLSX fuzz seeds.

Needs Debian's python3-openpyxl and, for the LibreOffice variants and the .xls files,
libreoffice-calc (soffice). Run from anywhere: tests/data/make_workbook_fixtures.py

Files written:
  tests/data/xlsx/types_openpyxl.xlsx    every cell kind; inline strings, formulas without cached values
  tests/data/xlsx/types_libreoffice.xlsx the same workbook saved by LibreOffice: shared strings,
                                         cached formula values, LibreOffice's own styles
  tests/data/xlsx/date_formats.xlsx      built-in and custom number formats, dates and not dates
  tests/data/xlsx/mac_1904.xlsx          a workbook counting days from 1904
  tests/data/xlsx/layout.xlsx            gaps, empty rows, odd headers, data wider than the header
  tests/data/xlsx/sheet_order.xlsx       hand-written parts: the first sheet is not sheet1.xml,
                                         rich and phonetic shared strings, no styles part
  tests/data/xls/{types,layout,mac_1904}.xls  LibreOffice conversions of the above
  fuzz/corpus/fuzz_xlsx_reader/*.xlsx    copies of the XLSX files as fuzzing seeds, some stored
                                         uncompressed
"""

import datetime
import os
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
from openpyxl.styles import Font
from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))
XLSX_DIR = os.path.join(HERE, "xlsx")
XLS_DIR = os.path.join(HERE, "xls")
SEED_DIR = os.path.join(HERE, "..", "..", "fuzz", "corpus", "fuzz_xlsx_reader")
FIXED_TIME = datetime.datetime(2024, 1, 1, 0, 0, 0)


def new_workbook():
    wb = openpyxl.Workbook()
    wb.properties.created = FIXED_TIME
    wb.properties.modified = FIXED_TIME
    return wb


def normalize_zip(path, target_path=None, method=zipfile.ZIP_DEFLATED):
    """Rewrites a zip with fixed entry times so that reruns give the same bytes."""
    with zipfile.ZipFile(path) as source:
        entries = [(info.filename, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(target_path or path, "w", method) as target:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME.timetuple()[:6])
            info.compress_type = method
            target.writestr(info, data)


def save(wb, name):
    path = os.path.join(XLSX_DIR, name)
    wb.save(path)
    normalize_zip(path)
    return path


def types_workbook():
    wb = new_workbook()
    ws = wb.active
    ws.title = "Продажи"
    ws.append(["Товар", "Qty", "Price", "InStock", "Day", "Moment", "Note", "Mixed", "Err", "Calc", "Label"])
    rows = [
        ["Чай", 10, 2.5, True, datetime.date(2024, 1, 15), datetime.datetime(2024, 1, 15, 10, 30),
         "ok", 1, "#N/A"],
        ["Кофе", 20, 3.75, False, datetime.date(2024, 2, 29), datetime.datetime(2024, 2, 29, 23, 59, 59),
         "NULL", "x", "#DIV/0!"],
        ["Сок", None, 4, True, None, None, None, 2.5, None],
        ["Вода", -3, 0.125, False, datetime.date(1999, 12, 31), datetime.datetime(2000, 1, 1, 6, 0, 0),
         "n/a", True, 7],
    ]
    for i, row in enumerate(rows, start=2):
        ws.append(row + [f"=B{i}*C{i}", f'=IF(B{i}>15,"big","small")'])
        ws.cell(row=i, column=5).number_format = "mm-dd-yy"     # built-in format 14
        ws.cell(row=i, column=6).number_format = "m/d/yy h:mm"  # built-in format 22
    other = wb.create_sheet("Other")
    other.append(["not", "this", "sheet"])
    other.append([1, 2, 3])
    return wb


def date_formats_workbook():
    wb = new_workbook()
    ws = wb.active
    ws.title = "Formats"
    cells = [
        ("d14", datetime.date(2024, 3, 5), "mm-dd-yy"),
        ("d22", datetime.datetime(2024, 3, 5, 13, 45, 30), "m/d/yy h:mm"),
        ("dots", datetime.datetime(2024, 3, 5), "dd.mm.yyyy"),
        ("locale", datetime.datetime(2024, 3, 5), "[$-409]mmm d, yyyy"),
        ("ampm", 0.75, "hh:mm:ss AM/PM"),
        ("elapsed", 1.5, "[h]:mm"),
        ("millis", datetime.datetime(2024, 3, 5, 1, 2, 3, 456000), "yyyy-mm-dd hh:mm:ss.000"),
        ("quoted", 3.5, '0.00" days"'),
        ("red", -2.25, "[Red]0.00"),
        ("escaped", 7, "0\\h"),
        ("accounting", 1234.5, "#,##0.00_);[Red](#,##0.00)"),
        ("plain", 42, "General"),
    ]
    for col, (name, value, fmt) in enumerate(cells, start=1):
        ws.cell(row=1, column=col, value=name)
        cell = ws.cell(row=2, column=col, value=value)
        cell.number_format = fmt
    return wb


def mac_1904_workbook():
    wb = new_workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Mac"
    ws.append(["When", "Count"])
    for when, count in [(datetime.date(2024, 3, 5), 100), (datetime.datetime(1904, 1, 2, 12, 0), 5)]:
        ws.append([when, count])
        ws.cell(row=ws.max_row, column=1).number_format = "yyyy-mm-dd hh:mm"
    return wb


def layout_workbook():
    wb = new_workbook()
    ws = wb.active
    ws.title = "Layout"
    # Header: duplicate, empty and numeric names, a date name, no name over column G.
    header = {"A1": "id", "B1": "id", "D1": 2023, "E1": "Name", "F1": datetime.date(2024, 1, 1), "H1": "Empty"}
    for ref, value in header.items():
        ws[ref] = value
    ws["F1"].number_format = "yyyy-mm-dd"
    data = {
        2: {"A": 1, "B": 10, "C": "c1", "D": 5, "E": "a", "F": 1.5},
        # row 3 has no cells; row 4 only a formatted empty cell
        5: {"A": 2, "D": 6, "E": "b", "G": "wide"},
        6: {"A": 3, "D": 7},
        10: {"A": 4, "C": "c4"},
    }
    for row, cells in data.items():
        for col, value in cells.items():
            ws[f"{col}{row}"] = value
    ws["A4"].font = Font(bold=True)
    second = wb.create_sheet("Second")
    second.append(["other"])
    return wb


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/main.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""

SHEET_ORDER_WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Main" sheetId="2" r:id="rId7"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets>
</workbook>"""

SHEET_ORDER_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/main.xml"/>
</Relationships>"""

SHEET_ORDER_STRINGS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">
<si><t>Product</t></si>
<si><r><rPr><b/></rPr><t>Ri</t></r><r><t xml:space="preserve">ch text</t></r><rPh sb="0" eb="1"><t>ふりがな</t></rPh></si>
<si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>
<si><t>line_x000D_break</t></si>
</sst>"""

SHEET_ORDER_OTHER = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row>
</sheetData></worksheet>"""

SHEET_ORDER_MAIN = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>Code</t></is></c></row>
<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="inlineStr"><is><r><t>X</t></r><r><t>1</t></r></is></c></row>
<row r="3"><c r="A3" t="s"><v>2</v></c><c r="B3" t="inlineStr"><is><t>Y2</t></is></c></row>
<row r="4"><c r="A4" t="s"><v>3</v></c><c r="B4" t="str"><f>"Z"&amp;3</f><v>Z3</v></c></row>
</sheetData></worksheet>"""


def write_sheet_order():
    path = os.path.join(XLSX_DIR, "sheet_order.xlsx")
    parts = [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", ROOT_RELS),
        ("xl/worksheets/sheet1.xml", SHEET_ORDER_OTHER),
        ("xl/workbook.xml", SHEET_ORDER_WORKBOOK),
        ("xl/_rels/workbook.xml.rels", SHEET_ORDER_RELS),
        ("xl/sharedStrings.xml", SHEET_ORDER_STRINGS),
        ("xl/worksheets/main.xml", SHEET_ORDER_MAIN),
    ]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME.timetuple()[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))
    return path


def soffice_convert(source, target_format, target_path, profile):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(
            ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
             target_format, "--outdir", out, source],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        produced = os.path.join(out, os.path.splitext(os.path.basename(source))[0] + "." + target_format.split(":")[0])
        shutil.move(produced, target_path)


def main():
    os.makedirs(XLSX_DIR, exist_ok=True)
    os.makedirs(XLS_DIR, exist_ok=True)
    os.makedirs(SEED_DIR, exist_ok=True)
    types = save(types_workbook(), "types_openpyxl.xlsx")
    formats = save(date_formats_workbook(), "date_formats.xlsx")
    mac = save(mac_1904_workbook(), "mac_1904.xlsx")
    layout = save(layout_workbook(), "layout.xlsx")
    order = write_sheet_order()

    with tempfile.TemporaryDirectory() as profile:
        lo_types = os.path.join(XLSX_DIR, "types_libreoffice.xlsx")
        soffice_convert(types, "xlsx", lo_types, profile)
        normalize_zip(lo_types)
        soffice_convert(types, "xls", os.path.join(XLS_DIR, "types.xls"), profile)
        soffice_convert(layout, "xls", os.path.join(XLS_DIR, "layout.xls"), profile)
        soffice_convert(mac, "xls", os.path.join(XLS_DIR, "mac_1904.xls"), profile)

    for path in [types, lo_types, formats, mac, layout, order]:
        shutil.copy(path, os.path.join(SEED_DIR, os.path.basename(path)))
    # Uncompressed copies let mutations reach the XML directly.
    for path in [types, lo_types, order]:
        stored = os.path.join(SEED_DIR, os.path.basename(path).replace(".xlsx", "_stored.xlsx"))
        normalize_zip(path, stored, zipfile.ZIP_STORED)


if __name__ == "__main__":
    main()
