#!/usr/bin/python3
"""Reads the written report workbooks back with openpyxl, an independent reader, and checks
what a user sees: sheets and their order, values and types, styles, links, widths, panes.

usage: check_report_workbooks.py REPORT_CASES BREVANDT_CLI SALES_CSV WORKDIR
"""
import datetime
import os
import subprocess
import sys
import unittest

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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
