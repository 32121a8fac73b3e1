"""Writes input.csv: a small, varied sales table for a whole analysis run.

Deterministic (own linear congruential generator). 150 rows over five months, three
categories, eight products (one with a single row, one with a constant price), two regions,
a few unreadable dates, a missing price and a zero quantity.
"""
import csv

state = 12345


def rand():
    global state
    state = (state * 1103515245 + 12345) % (2 ** 31)
    return state / 2 ** 31


products = [
    ("Чай", "Напитки", 120.0), ("Кофе", "Напитки", 350.0), ("Сок", "Напитки", 90.0),
    ("Хлеб", "Выпечка", 45.0), ("Булка", "Выпечка", 30.0),
    ("Мыло", "Быт", 60.0), ("Порошок", "Быт", 400.0),
]
rows = []
for i in range(149):
    name, cat, base = products[int(rand() * len(products))]
    month = 1 + int(rand() * 5)
    day = 1 + int(rand() * 28)
    date = f"2024-{month:02d}-{day:02d}"
    if rand() < 0.1:
        date += f" {int(rand() * 24):02d}:{int(rand() * 60):02d}:00"
    price = base if name == "Мыло" else round(base * (0.8 + 0.4 * rand()), 2)
    qty = 1 + int(rand() * 10 * (1.5 - (price - base * 0.8) / (base * 0.4)))
    cost = round(base * 0.7, 2)
    region = "Север" if rand() < 0.5 else "Юг"
    rows.append([date, cat, region, name, f"{price:.2f}", str(qty), f"{cost:.2f}"])
rows[10][0] = "31.02.2024"
rows[20][0] = "n/d"
rows[30][4] = ""
rows[40][5] = "0"
rows.append(["2024-05-31 18:45:00", "Быт", "Юг", "Свеча", "150.00", "2", "80.00"])

with open("input.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["Дата", "Категория", "Регион", "Товар", "Цена", "Количество", "Себестоимость"])
    w.writerows(rows)
