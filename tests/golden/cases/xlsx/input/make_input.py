#!/usr/bin/python3
"""Writes input.xlsx of this golden case (needs Debian's python3-openpyxl)."""

import datetime
import os

import openpyxl

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Продажи"
sheet.append(["Дата", "Товар", "Сумма"])
sheet.append([datetime.datetime(2024, 1, 5), "Чай", 1500])
sheet.append([datetime.datetime(2024, 1, 6, 14, 30), "Кофе", 250.75])
sheet.append([datetime.datetime(2024, 2, 1), "Сахар", None])
sheet.append([datetime.datetime(2024, 2, 2), "Чай", 99.25])
# A second sheet that must not be read.
book.create_sheet("Другой").append(["Сумма", 1000000])
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "input.xlsx"))
