#!/usr/bin/python3
"""Reads the written report workbooks back with openpyxl, an independent reader, and checks
what a user sees: sheets and their order, values and types, styles, links, widths, panes;
the charts from the package's own chart and drawing parts; the print settings; and, where
LibreOffice is installed, that it prints the report to PDF.

usage: check_report_workbooks.py REPORT_CASES BREVANDT_CLI SALES_CSV WORKDIR
"""
import datetime
import os
import posixpath
import re
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

REPORT_CASES, CLI, SALES_CSV, WORKDIR = sys.argv[1:5]
CONTENTS = "📑 Содержание"
LONG_A = "Своя_таблица_с_очень_длинным_именем_A"
LONG_B = "Своя_таблица_с_очень_длинным_именем_B"
FORECAST = "Прогноз_по_продуктам_Топ20_30дней"


def setUpModule():
    os.makedirs(WORKDIR, exist_ok=True)
    subprocess.run([REPORT_CASES, WORKDIR], check=True)
    args = [CLI, SALES_CSV, "--mode", "calc", "--price", "Цена", "--qty", "Количество",
            "--cost", "Себестоимость", "--category", "Категория", "--category2", "Регион",
            "--product", "Товар", "--date", "Дата",
            "--report", os.path.join(WORKDIR, "run.xlsx"),
            "--plain-report", os.path.join(WORKDIR, "run-plain.xlsx")]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def load(name):
    return openpyxl.load_workbook(os.path.join(WORKDIR, name))


def rgb(colour):
    return colour.rgb[-6:] if colour is not None and isinstance(colour.rgb, str) else None


def fill(cell):
    return rgb(cell.fill.fgColor) if cell.fill.fill_type == "solid" else None


def thin_box(cell):
    b = cell.border
    return all(side.style == "thin" for side in (b.left, b.right, b.top, b.bottom))


def link(cell):
    return cell.hyperlink.location if cell.hyperlink is not None else None


def widths(ws):
    return {k: v.width for k, v in ws.column_dimensions.items() if v.width}


class StyledWorkbook(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wb = load("styled.xlsx")
        cls.cut = LONG_A[:27]
        cls.sheets = ["Общие_показатели", "Метрики_по_продуктам", "Динамика_по_годам",
                      FORECAST[:27], cls.cut, cls.cut + "_1"]
        cls.full_names = ["Общие_показатели", "Метрики_по_продуктам", "Динамика_по_годам",
                          FORECAST, LONG_A, LONG_B]

    def test_sheets_follow_the_presentation_order_and_contents_is_active(self):
        self.assertEqual(self.wb.sheetnames, [CONTENTS] + self.sheets)
        self.assertEqual(self.wb.active.title, CONTENTS)

    def test_contents_title_and_header(self):
        ws = self.wb[CONTENTS]
        a1 = ws["A1"]
        self.assertEqual(a1.value, "📊 СОДЕРЖАНИЕ ОТЧЁТА")
        self.assertEqual([str(r) for r in ws.merged_cells.ranges], ["A1:D1"])
        self.assertEqual((a1.font.sz, a1.font.b, rgb(a1.font.color), fill(a1)),
                         (14, True, "FFFFFF", "366092"))
        self.assertEqual((a1.alignment.horizontal, a1.alignment.vertical), ("center", "center"))
        self.assertIsNone(ws["A2"].value)
        header = [c for c in ws[3]]
        self.assertEqual([c.value for c in header],
                         ["№", "Название листа", "Описание", "Быстрый переход"])
        for c in header:
            self.assertEqual((c.font.b, rgb(c.font.color), fill(c)), (True, "FFFFFF", "4F81BD"))
            self.assertEqual((c.alignment.horizontal, c.alignment.vertical), ("center", "center"))
            self.assertTrue(thin_box(c))

    def test_contents_entries_link_and_describe_each_table(self):
        ws = self.wb[CONTENTS]
        descriptions = ["Общая статистика по всем данным", "Детальная статистика по продуктам",
                        "Динамика продаж по годам", "Прогноз продаж по топ-20 продуктам",
                        "Дополнительные данные", "Дополнительные данные"]
        for i, sheet in enumerate(self.sheets, start=1):
            row = 3 + i
            a, b, c, d = (ws.cell(row, col) for col in range(1, 5))
            self.assertEqual([a.value, b.value, c.value, d.value],
                             [i, sheet, descriptions[i - 1], "▶ Перейти"])
            target = f"'{sheet}'!A1"
            self.assertEqual((link(b), link(d)), (target, target))
            self.assertIsNone(link(a))
            self.assertEqual((rgb(b.font.color), b.font.u), ("0563C1", "single"))
            self.assertEqual(a.alignment.horizontal, "center")
            self.assertEqual((d.font.b, rgb(d.font.color), fill(d), d.alignment.horizontal),
                             (True, "FFFFFF", "00B050", "center"))
            shade = "F2F2F2" if row % 2 == 0 else None
            self.assertEqual([fill(a), fill(b), fill(c)], [shade] * 3, f"row {row}")
            self.assertTrue(all(thin_box(x) for x in (a, b, c, d)), f"row {row}")

    def test_contents_totals_and_layout(self):
        ws = self.wb[CONTENTS]
        n = len(self.sheets)
        a, b = ws.cell(n + 4, 1), ws.cell(n + 4, 2)
        self.assertEqual((a.value, b.value), ("ИТОГО:", f"{n} листов"))
        self.assertTrue(a.font.b and b.font.b)
        self.assertEqual(ws.max_row, n + 4)
        self.assertEqual(widths(ws), {"A": 6, "B": 28, "C": 45, "D": 12})
        self.assertEqual(ws.auto_filter.ref, f"A3:D{n + 3}")
        self.assertEqual(ws.freeze_panes, "A4")

    def test_every_data_sheet_has_its_return_link_title_and_header(self):
        for sheet, full in zip(self.sheets, self.full_names):
            ws = self.wb[sheet]
            a1, a2 = ws["A1"], ws["A2"]
            self.assertEqual((a1.value, link(a1)), ("🔙 К содержанию", f"'{CONTENTS}'!A1"))
            self.assertEqual((a1.font.b, rgb(a1.font.color), fill(a1), a1.alignment.horizontal),
                             (True, "FFFFFF", "FFC000", "center"))
            self.assertEqual((a2.value, a2.font.sz, a2.font.b, rgb(a2.font.color)),
                             (full, 12, True, "1F497D"))
            self.assertEqual(ws.freeze_panes, "A4", sheet)
            for c in ws[3]:
                self.assertEqual((c.font.b, fill(c)), (True, "4F81BD"), sheet)
                self.assertTrue(thin_box(c))

    def test_number_formats_follow_each_cells_own_value(self):
        ws = self.wb["Метрики_по_продуктам"]
        self.assertEqual([c.value for c in ws[3]], ["Товар", "Суммарные_Продажи", "N", "Дата"])
        sales = [ws.cell(r, 2) for r in range(4, 9)]
        self.assertEqual([c.value for c in sales[:3]], [999.99, 1000, -1000])
        self.assertEqual([c.number_format for c in sales[:4]], ["0.00", "#,##0", "#,##0", "0.00"])
        self.assertIsNone(sales[3].value)  # a missing number is an empty cell
        self.assertTrue(thin_box(sales[3]))
        self.assertEqual(sales[4].value, "inf")
        self.assertIsNone(ws.cell(6, 1).value)  # a missing text
        self.assertIsNone(ws.cell(8, 3).value)  # a missing whole number
        self.assertEqual(ws.cell(4, 3).number_format, "0.00")
        dates = [ws.cell(r, 4) for r in range(4, 9)]
        self.assertEqual(dates[0].value, datetime.datetime(2024, 1, 31))
        self.assertEqual(dates[1].value, datetime.datetime(2024, 2, 29, 13, 45))
        self.assertEqual(dates[1].number_format, "yyyy-mm-dd hh:mm:ss")
        self.assertEqual(dates[3].value, "1899-12-31T00:00:00")  # before any workbook date
        self.assertTrue(all(thin_box(ws.cell(r, c)) for r in range(4, 9) for c in range(1, 5)))
        self.assertEqual(ws.max_row, 8)

    def test_year_columns_and_mixed_values(self):
        ws = self.wb["Динамика_по_годам"]
        self.assertEqual([c.value for c in ws[3]], ["Месяц", 2023, 2024])
        self.assertEqual([ws.cell(4, 2).number_format, ws.cell(5, 2).number_format],
                         ["#,##0", "0.00"])
        ws = self.wb["Общие_показатели"]
        self.assertEqual([ws.cell(r, 2).value for r in range(4, 8)], [150, 1234.5, "x", None])
        self.assertEqual([ws.cell(r, 2).number_format for r in range(4, 8)],
                         ["0.00", "#,##0", "General", "0.00"])

    def test_column_widths_follow_the_longest_text(self):
        self.assertEqual(widths(self.wb["Метрики_по_продуктам"]),
                         # 60 characters (capped); the header; one digit under "N"; a date
                         {"A": 50, "B": 19, "C": 6, "D": 21})
        # A: the full name (16) is longer than the return link; B: "Значение"
        self.assertEqual(widths(self.wb["Общие_показатели"]), {"A": 18, "B": 10})
        # "Месяц"; "1500.5"; "999.5" under "2024"
        self.assertEqual(widths(self.wb["Динамика_по_годам"]), {"A": 19, "B": 8, "C": 7})

    def test_a_table_without_rows_keeps_rows_one_to_three(self):
        ws = self.wb[FORECAST[:27]]
        self.assertEqual(ws.max_row, 3)
        self.assertEqual([c.value for c in ws[3]], ["Товар", "Дата", "Прогноз_Продажи"])


NS = {
    "m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
    "xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "c": "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
}
REL_ID = "{%s}id" % NS["r"]
FOOTER = "Страница &P из &N"
# The run's report prints one page wide: 27 pages with LibreOffice 7.4 (58 without any page
# setup, each wide table spilling onto pages of its own).
PAGES_AT_MOST = 32


class Package:
    """The workbook as the zip of XML parts that it is: sheets, drawings and charts."""

    def __init__(self, name):
        self.zip = zipfile.ZipFile(os.path.join(WORKDIR, name))

    def xml(self, part):
        return ET.fromstring(self.zip.read(part))

    def rels(self, part):
        folder, file = posixpath.split(part)
        rels_part = posixpath.join(folder, "_rels", file + ".rels")
        if rels_part not in self.zip.namelist():
            return {}
        return {r.get("Id"): posixpath.normpath(posixpath.join(folder, r.get("Target")))
                for r in self.xml(rels_part).findall("rel:Relationship", NS)}

    def sheet_parts(self):
        rels = self.rels("xl/workbook.xml")
        sheets = self.xml("xl/workbook.xml").find("m:sheets", NS)
        return {s.get("name"): rels[s.get(REL_ID)] for s in sheets}

    def charts(self, sheet):
        """The charts of a sheet, left to right: kind, title, anchor cells and series refs."""
        part = self.sheet_parts()[sheet]
        drawing = self.xml(part).find("m:drawing", NS)
        if drawing is None:
            return []
        drawing_part = self.rels(part)[drawing.get(REL_ID)]
        chart_parts = self.rels(drawing_part)
        charts = []
        for anchor in self.xml(drawing_part).findall("xdr:twoCellAnchor", NS):
            chart = self.xml(chart_parts[anchor.find(".//c:chart", NS).get(REL_ID)])
            plot = chart.find("c:chart/c:plotArea", NS)
            kinds = [e for e in plot if e.tag.endswith("Chart")]
            direction = kinds[0].find("c:barDir", NS)
            orientation = plot.find("c:catAx/c:scaling/c:orientation", NS)

            def ref(series, tag):
                f = series.find(tag + "//c:f", NS)
                return f.text if f is not None else None

            charts.append({
                "kind": kinds[0].tag.split("}")[1] + (
                    "/" + direction.get("val") if direction is not None else ""),
                "charts_in_plot": len(kinds),
                "title": "".join(t.text for t in chart.findall("c:chart/c:title//a:t", NS)),
                "from": cell_of(anchor.find("xdr:from", NS)),
                "to": cell_of(anchor.find("xdr:to", NS)),
                "series": [(ref(s, "c:tx"), ref(s, "c:cat"), ref(s, "c:val"))
                           for s in kinds[0].findall("c:ser", NS)],
                "categories_top_down": orientation is not None
                and orientation.get("val") == "maxMin",
                "legend": chart.find("c:chart/c:legend", NS) is not None,
                "value_format": plot.find("c:valAx/c:numFmt", NS).get("formatCode"),
            })
        return sorted(charts, key=lambda c: c["from"])

    def defined_name(self, name, sheet):
        """A sheet's own defined name, such as its print area."""
        index = str(list(self.sheet_parts()).index(sheet))
        for d in self.xml("xl/workbook.xml").iter("{%s}definedName" % NS["m"]):
            if d.get("name") == name and d.get("localSheetId") == index:
                return d.text
        return None

    def fits_to_page(self, sheet):
        setup = self.xml(self.sheet_parts()[sheet]).find("m:sheetPr/m:pageSetUpPr", NS)
        return setup is not None and setup.get("fitToPage") == "1"


def cell_of(marker):
    """(column, row) of a drawing anchor, both from 0."""
    return int(marker.find("xdr:col", NS).text), int(marker.find("xdr:row", NS).text)


def column_index(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - ord("A") + 1
    return n - 1


def parse_range(ref):
    """'sheet'!$B$4:$B$10 -> (sheet, first column, first row, last column, last row), from 0."""
    m = re.fullmatch(r"'((?:[^']|'')+)'!\$([A-Z]+)\$(\d+)(?::\$([A-Z]+)\$(\d+))?", ref)
    assert m, ref
    sheet, c1, r1, c2, r2 = m.groups()
    c2, r2 = c2 or c1, r2 or r1
    return (sheet.replace("''", "'"), column_index(c1), int(r1) - 1, column_index(c2),
            int(r2) - 1)


def refs(sheet, col, first, last=None):
    """The reference a chart writes for one column of `sheet`, rows counted from 1."""
    letter = chr(ord("A") + col)
    quoted = "'" + sheet.replace("'", "''") + "'"
    if last is None:
        return f"{quoted}!${letter}${first}"
    return f"{quoted}!${letter}${first}:${letter}${last}"


class PrintChecks:
    @staticmethod
    def page_setup(ws):
        """Orientation, paper and the pages wide and tall that the sheet is fitted to."""
        s = ws.page_setup
        pages = [1 if n is None else int(n) for n in (s.fitToWidth, s.fitToHeight)]  # 1 when absent
        return (s.orientation, str(s.paperSize), *pages)

    def check_data_sheet_prints(self, wb, package, sheet, title):
        ws = wb[sheet]
        self.assertEqual(self.page_setup(ws), ("landscape", "9", 1, 0), sheet)
        self.assertTrue(package.fits_to_page(sheet), sheet)
        self.assertEqual(ws.print_title_rows, "$3:$3", sheet)
        self.assertEqual(ws.oddHeader.center.text, title, sheet)
        self.assertEqual(ws.oddFooter.center.text, FOOTER, sheet)
        # The print area holds the table and every chart beside it.
        self.assertEqual(package.defined_name("_xlnm.Print_Titles", sheet),
                         refs(sheet, 0, 3).replace("$A$3", "$3:$3"))
        area = parse_range(package.defined_name("_xlnm.Print_Area", sheet))
        self.assertEqual(area[0], sheet)
        self.assertEqual(area[1:3], (0, 0), sheet)
        self.assertGreaterEqual(area[3] + 1, ws.max_column, sheet)
        self.assertGreaterEqual(area[4] + 1, ws.max_row, sheet)
        for chart in package.charts(sheet):
            self.assertLessEqual(chart["to"][0], area[3], sheet)
            self.assertLessEqual(chart["to"][1], area[4], sheet)

    def check_contents_prints(self, wb, package):
        ws = wb[CONTENTS]
        self.assertEqual(self.page_setup(ws), ("portrait", "9", 1, 1))
        self.assertTrue(package.fits_to_page(CONTENTS))
        self.assertEqual(ws.oddFooter.center.text, FOOTER)
        self.assertEqual(package.charts(CONTENTS), [])


class ChartsBesideTheirTables(unittest.TestCase, PrintChecks):
    @classmethod
    def setUpClass(cls):
        cls.wb = load("charts.xlsx")
        cls.package = Package("charts.xlsx")

    def charts(self, sheet):
        return self.package.charts(sheet)

    def test_category_sales_bars_read_top_down_in_table_order(self):
        sheet = "Метрики_по_категориям"
        [chart] = self.charts(sheet)
        self.assertEqual((chart["kind"], chart["title"]), ("barChart/bar", "Продажи по категориям"))
        # The table in A to C, D left empty, the chart from E at the title row.
        self.assertEqual(chart["from"], (4, 1))
        self.assertEqual(chart["series"], [(refs(sheet, 1, 3), refs(sheet, 0, 4, 6),
                                            refs(sheet, 1, 4, 6))])
        self.assertTrue(chart["categories_top_down"])
        self.assertFalse(chart["legend"])
        self.assertEqual(chart["value_format"], "#,##0")
        # A laptop screen: about 600 × 360 pixels, columns of 64 and rows of 20 pixels.
        width, height = (chart["to"][0] - chart["from"][0], chart["to"][1] - chart["from"][1])
        self.assertTrue(8 <= width <= 10 and 17 <= height <= 19, chart)

    def test_too_many_categories_or_a_single_point_get_no_chart(self):
        self.assertEqual(self.charts("Метрики_по_категории_2"), [])
        self.assertEqual(self.charts("Динамика_по_годам"), [])

    def test_abc_classes_show_items_and_sales_side_by_side(self):
        sheet = "ABC_XYZ_Продукты_Статистика"
        items, sales = self.charts(sheet)
        self.assertEqual([items["kind"], sales["kind"]], ["barChart/col"] * 2)
        self.assertEqual([items["title"], sales["title"]],
                         ["Число товаров по классам ABC-XYZ", "Продажи по классам ABC-XYZ"])
        self.assertEqual(items["from"], (6, 1))
        self.assertEqual(sales["from"][1], 1)
        self.assertGreaterEqual(sales["from"][0], items["to"][0])
        self.assertEqual(items["series"], [(refs(sheet, 1, 3), refs(sheet, 0, 4, 6),
                                            refs(sheet, 1, 4, 6))])
        self.assertEqual(sales["series"], [(refs(sheet, 2, 3), refs(sheet, 0, 4, 6),
                                            refs(sheet, 2, 4, 6))])

    def test_monthly_line_with_its_moving_average(self):
        sheet = "Динамика_по_месяцам"
        [chart] = self.charts(sheet)
        self.assertEqual((chart["kind"], chart["title"]),
                         ("lineChart", "Продажи по месяцам и скользящее среднее"))
        self.assertEqual(chart["from"], (5, 1))
        self.assertEqual(chart["series"], [
            (refs(sheet, 1, 3), refs(sheet, 0, 4, 7), refs(sheet, 1, 4, 7)),
            (refs(sheet, 3, 3), refs(sheet, 0, 4, 7), refs(sheet, 3, 4, 7))])
        self.assertTrue(chart["legend"])

    def test_forecast_lines_one_per_key_named_by_its_cell(self):
        sheet = "Прогноз_по_категориям_30дней"[:27]
        [chart] = self.charts(sheet)
        self.assertEqual((chart["kind"], chart["title"]),
                         ("lineChart", "Прогноз продаж по категориям на 30 дней"))
        self.assertEqual(chart["from"], (4, 1))
        self.assertEqual(chart["series"], [
            (refs(sheet, 0, 4), refs(sheet, 1, 4, 6), refs(sheet, 2, 4, 6)),
            (refs(sheet, 0, 7), refs(sheet, 1, 7, 9), refs(sheet, 2, 7, 9))])
        ws = self.wb[sheet]
        self.assertEqual([ws["A4"].value, ws["A7"].value], ["Быт", "Еда"])

    def test_top_product_forecast_draws_the_first_five(self):
        sheet = FORECAST[:27]
        [chart] = self.charts(sheet)
        names = [parse_range(s[0]) for s in chart["series"]]
        self.assertEqual([self.wb[sheet].cell(n[2] + 1, n[1] + 1).value for n in names],
                         ["p1", "p2", "p3", "p4", "p5"])
        self.assertEqual(parse_range(chart["series"][4][2]), (sheet, 2, 11, 2, 12))

    def test_every_sheet_prints(self):
        self.check_contents_prints(self.wb, self.package)
        for ws in self.wb.worksheets[1:]:
            self.check_data_sheet_prints(self.wb, self.package, ws.title, ws["A2"].value)


class PlainWorkbook(unittest.TestCase):
    SHEETS = ["Содержание", "Общие_показатели", "Метрики_по_продуктам", "Динамика_по_годам",
              FORECAST[:31], "Своя_таблица"]

    def check_plain(self, name):
        wb = load(name)
        self.assertEqual(wb.sheetnames, self.SHEETS)
        rows = [[c.value for c in row] for row in wb["Содержание"].iter_rows()]
        self.assertEqual(rows, [
            ["Номер", "Название листа", "Описание"],
            [1, "Общие_показатели", "Общая статистика по всем данным"],
            [2, "Метрики_по_продуктам", "Детальная статистика по продуктам"],
            [3, "Динамика_по_годам", "Динамика продаж по годам"],
            [4, FORECAST[:31], "Прогноз продаж по топ-20 продуктам"],
            [5, "Своя_таблица", "Дополнительные данные"],
        ])
        for ws in wb.worksheets:
            self.assertIsNone(ws.freeze_panes, ws.title)
            self.assertIsNone(ws.auto_filter.ref, ws.title)
            self.assertEqual(list(ws.merged_cells.ranges), [], ws.title)
            for row in ws.iter_rows():
                for c in row:
                    self.assertIsNone(c.hyperlink, c.coordinate)
                    self.assertIsNone(fill(c), c.coordinate)
                    self.assertFalse(c.font.b, c.coordinate)
        self.assertEqual(wb["Метрики_по_продуктам"].max_row, 1)
        forecast = [[c.value for c in row] for row in wb[FORECAST[:31]].iter_rows()]
        self.assertEqual(forecast, [["Дата", "Прогноз_Продажи"],
                                    [datetime.datetime(2025, 1, 1), 10.5],
                                    [datetime.datetime(2025, 1, 2), None]])
        yearly = [[c.value for c in row] for row in wb["Динамика_по_годам"].iter_rows()]
        self.assertEqual(yearly, [["Месяц", 2023, 2024], [1, 1500.5, None], [2, 12.25, 999.5]])

    def test_plain_report(self):
        self.check_plain("plain.xlsx")

    def test_export_without_styling_writes_the_plain_report(self):
        self.check_plain("fallback.xlsx")


class ReportsOfARealRun(unittest.TestCase):
    def test_every_contents_row_links_to_its_table(self):
        wb = load("run.xlsx")
        ws = wb[CONTENTS]
        n = len(wb.sheetnames) - 1
        self.assertEqual(n, 22)  # every option on with every role: the whole catalogue
        self.assertEqual(ws.cell(n + 4, 2).value, f"{n} листов")
        for i in range(1, n + 1):
            sheet = ws.cell(3 + i, 2).value
            self.assertEqual(sheet, wb.sheetnames[i])
            self.assertEqual(link(ws.cell(3 + i, 2)), f"'{sheet}'!A1")
            data = wb[sheet]
            self.assertEqual(data["A2"].value[:27], sheet)
            self.assertEqual(link(data["A1"]), f"'{CONTENTS}'!A1")

    def test_plain_report_holds_the_same_tables(self):
        styled, plain = load("run.xlsx"), load("run-plain.xlsx")
        for name in styled.sheetnames[1:]:
            full = styled[name]["A2"].value
            s_rows = list(styled[name].iter_rows(min_row=3, values_only=True))
            p_rows = list(plain[full[:31]].iter_rows(values_only=True))
            self.assertEqual(s_rows, p_rows, name)


class ChartsAndPrintingOfARealRun(unittest.TestCase, PrintChecks):
    CHARTED = {
        "Метрики_по_категориям": ["barChart/bar"],
        "Метрики_по_категории_2": ["barChart/bar"],
        "TOP_5_Категории_Продажи": ["barChart/bar"],
        "TOP_5_Продукты_Продажи": ["barChart/bar"],
        "BOTTOM_5_Продукты_Продажи": ["barChart/bar"],
        "TOP_5_Категории_Прибыль": ["barChart/bar"],
        "TOP_5_Продукты_Прибыль": ["barChart/bar"],
        "ABC_XYZ_Продукты_Детально": ["barChart/col"],
        "ABC_XYZ_Продукты_Статистика": ["barChart/col", "barChart/col"],
        "ABC_XYZ_Категории": ["barChart/col"],
        "Динамика_по_месяцам": ["lineChart"],
        "Сезонность_по_месяцам": ["barChart/col"],
        "Сезонность_по_годам_и_месяцам"[:27]: ["lineChart"],
        "Прогноз_по_категориям_30дней"[:27]: ["lineChart"],
        FORECAST[:27]: ["lineChart"],
    }

    @classmethod
    def setUpClass(cls):
        cls.wb = load("run.xlsx")
        cls.package = Package("run.xlsx")

    def test_charted_tables_and_only_those_have_charts(self):
        # The single year of the run is below the rule; products, the overall indicators,
        # elasticity and correlation have no chart.
        found = {sheet: [c["kind"] for c in self.package.charts(sheet)]
                 for sheet in self.wb.sheetnames}
        self.assertEqual({k: v for k, v in found.items() if v}, self.CHARTED)

    def test_every_series_reads_its_own_table(self):
        for sheet in self.CHARTED:
            ws = self.wb[sheet]
            beside = ws.max_column + 1  # one empty column right of the table
            for chart in self.package.charts(sheet):
                self.assertEqual(chart["from"][1], 1, sheet)
                self.assertGreaterEqual(chart["from"][0], beside, sheet)
                self.assertTrue(chart["from"][0] == beside or chart["from"][0] > beside + 8)
                self.assertEqual(chart["charts_in_plot"], 1, sheet)
                self.assertTrue(chart["title"], sheet)
                for name, categories, values in chart["series"]:
                    n, c, v = parse_range(name), parse_range(categories), parse_range(values)
                    self.assertEqual({n[0], c[0], v[0]}, {sheet})
                    self.assertIsNotNone(ws.cell(n[2] + 1, n[1] + 1).value, sheet)
                    # One column each, over the same data rows.
                    self.assertEqual((c[1], v[1]), (c[3], v[3]), sheet)
                    self.assertEqual((c[2], c[4]), (v[2], v[4]), sheet)
                    self.assertTrue(3 <= v[2] < v[4] < ws.max_row, sheet)
                    for row in range(v[2] + 1, v[4] + 2):
                        value = ws.cell(row, v[1] + 1).value
                        self.assertTrue(value is None or isinstance(value, (int, float)),
                                        (sheet, row, value))

    def test_every_sheet_prints_one_page_wide_with_its_header_row(self):
        self.check_contents_prints(self.wb, self.package)
        for ws in self.wb.worksheets[1:]:
            self.check_data_sheet_prints(self.wb, self.package, ws.title, ws["A2"].value)

    @unittest.skipUnless(shutil.which("soffice"), "LibreOffice is not installed")
    def test_libreoffice_prints_the_report(self):
        out = os.path.join(WORKDIR, "pdf")
        profile = "file://" + os.path.abspath(os.path.join(WORKDIR, "lo-profile"))
        done = subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                               "--convert-to", "pdf", "--outdir", out,
                               os.path.join(WORKDIR, "run.xlsx")],
                              capture_output=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(out, "run.pdf"), "rb") as f:
            pages = len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", f.read()))
        # One page per sheet, more only for the longer tables.
        self.assertGreaterEqual(pages, len(self.wb.sheetnames))
        self.assertLessEqual(pages, PAGES_AT_MOST)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
