#!/usr/bin/python3
"""Reads a spreadsheet (XLSX) with openpyxl, a real reader, and prints what it holds as JSON,
for the tests to compare: per sheet its name, the frozen cell, the filter's range and every
cell as [kind, value, number format], kind "n" number, "d" date (value "YYYY-MM-DD HH:MM:SS"),
"s" text, "b" boolean, or null for an empty cell."""
import datetime
import json
import sys

import openpyxl


def celula(c):
    v = c.value
    if v is None:
        return None
    if isinstance(v, bool):
        return ["b", v, c.number_format]
    if isinstance(v, (int, float)):
        return ["n", v, c.number_format]
    if isinstance(v, datetime.datetime):
        return ["d", v.strftime("%Y-%m-%d %H:%M:%S"), c.number_format]
    if isinstance(v, datetime.date):
        return ["d", v.strftime("%Y-%m-%d 00:00:00"), c.number_format]
    return ["s", str(v), c.number_format]


def main():
    livro = openpyxl.load_workbook(sys.argv[1])
    folhas = []
    for folha in livro.worksheets:
        folhas.append({
            "nome": folha.title,
            "congelado": folha.freeze_panes,
            "filtro": folha.auto_filter.ref,
            "linhas": [[celula(c) for c in linha] for linha in folha.iter_rows()],
        })
    json.dump({"folhas": folhas}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
