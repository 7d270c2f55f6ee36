#!/usr/bin/python3
"""Saves the end-to-end models file the other ways a shop's spreadsheet program saves it.

    tests/data/e2e/make-spreadsheets.py

Reads models.csv (Windows-1252, commas) beside this script and writes, beside it:

  models-semicolon.csv  the same fields with semicolons between them, Windows-1252, CR LF:
                        what an Italian spreadsheet program saves as CSV
  models.xlsx           Office Open XML, written with openpyxl (Debian: python3-openpyxl)
  models.ods            OpenDocument, written with odfpy (Debian: python3-odf)
  models.xls            Excel 97-2003, written with xlwt (Debian: python3-xlwt)

In the workbooks the cells are typed as a spreadsheet program types what the user
typed: plain numbers (decimal comma) become number cells, with their format where the
text shows one (ITEMSORT 0005 is 5 shown with the code 0000; 2.500,00 € is 2500 in a
currency format with the euro sign), and everything else stays text. Empty cells are
left out (.xlsx, .xls) or repeated (.ods), as those programs write them. The .xls keeps
the formatted numbers as text cells: FreeXL, which reads .xls, gives no cell formats.

Each file must give the catalogue the comma CSV gives; the end-to-end test checks that.
Run once; the files it writes are committed and the tests only read them.
"""
import csv
import io
import os
import re

import odf.number
import odf.opendocument
import odf.style
import odf.table
import odf.text
import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

# Text → (value, Excel format code, OpenDocument data style) for the cells a spreadsheet
# program keeps as numbers. Anything not listed and not a plain number stays text.
EURO_FORMAT = '#,##0.00\\ [$\u20ac-410]'
FORMATTED = {
    "2.500,00 \u20ac": (2500.0, EURO_FORMAT, "euro"),
    "0005": (5, "0000", "code4"),
    "0001": (1, "0000", "code4"),
}
PLAIN_NUMBER = re.compile(r"^-?[0-9]{1,15}(,[0-9]+)?$")


def typed(text, row):
    """(value, format code, ods style) for a data cell; value None for text cells."""
    if row == 0 or text == "":
        return None, None, None
    if text in FORMATTED:
        return FORMATTED[text]
    if PLAIN_NUMBER.match(text) and not (len(text) > 1 and text[0] == "0" and text[1] != ","):
        value = float(text.replace(",", ".")) if "," in text else int(text)
        return value, "General", None
    return None, None, None


def read_rows():
    with open(os.path.join(HERE, "models.csv"), encoding="cp1252", newline="") as f:
        return list(csv.reader(f))


def write_semicolon_csv(rows):
    out = io.StringIO()
    csv.writer(out, delimiter=";", lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL).writerows(rows)
    with open(os.path.join(HERE, "models-semicolon.csv"), "wb") as f:
        f.write(out.getvalue().encode("cp1252"))


def write_xlsx(rows):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Modelli"
    for r, fields in enumerate(rows):
        for c, text in enumerate(fields):
            if text == "":
                continue
            value, code, _ = typed(text, r)
            cell = sheet.cell(row=r + 1, column=c + 1, value=text if value is None else value)
            if value is not None:
                cell.number_format = code
    book.save(os.path.join(HERE, "models.xlsx"))


def write_ods(rows):
    doc = odf.opendocument.OpenDocumentSpreadsheet()
    euro = odf.number.CurrencyStyle(name="euro")
    euro.addElement(odf.number.Number(decimalplaces="2", minintegerdigits="1", grouping="true"))
    euro.addElement(odf.number.Text(text=" "))
    euro.addElement(odf.number.CurrencySymbol(language="it", country="IT", text="\u20ac"))
    code4 = odf.number.NumberStyle(name="code4")
    code4.addElement(odf.number.Number(decimalplaces="0", minintegerdigits="4"))
    for data_style in (euro, code4):
        doc.automaticstyles.addElement(data_style)
    cell_styles = {}
    for name in ("euro", "code4"):
        cell_styles[name] = odf.style.Style(name="ce-" + name, family="table-cell", datastylename=name)
        doc.automaticstyles.addElement(cell_styles[name])

    table = odf.table.Table(name="Modelli")
    for r, fields in enumerate(rows):
        row = odf.table.TableRow()
        empty = 0

        def flush_empty():
            if empty:
                cell = odf.table.TableCell()
                if empty > 1:
                    cell.setAttribute("numbercolumnsrepeated", str(empty))
                row.addElement(cell)

        for c, text in enumerate(fields):
            if text == "":
                empty += 1
                continue
            flush_empty()
            empty = 0
            value, _, style = typed(text, r)
            if value is None:
                cell = odf.table.TableCell(valuetype="string")
            elif style == "euro":
                cell = odf.table.TableCell(valuetype="currency", currency="EUR", value=str(value),
                                           stylename=cell_styles["euro"])
            elif style:
                cell = odf.table.TableCell(valuetype="float", value=str(value), stylename=cell_styles[style])
            else:
                cell = odf.table.TableCell(valuetype="float", value=str(value))
            cell.addElement(odf.text.P(text=text))
            row.addElement(cell)
        # A spreadsheet program fills the row to the sheet's right edge with empty cells.
        empty += 1024 - len(fields)
        flush_empty()
        table.addElement(row)
    # And the sheet to its foot with empty rows.
    tail = odf.table.TableRow(numberrowsrepeated=str(1048576 - len(rows)))
    tail.addElement(odf.table.TableCell(numbercolumnsrepeated="1024"))
    table.addElement(tail)
    doc.spreadsheet.addElement(table)
    doc.save(os.path.join(HERE, "models.ods"))


def write_xls(rows):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Modelli")
    for r, fields in enumerate(rows):
        for c, text in enumerate(fields):
            if text == "":
                continue
            value, code, _ = typed(text, r)
            if value is None or code != "General":
                sheet.write(r, c, text)
            else:
                sheet.write(r, c, value)
    book.save(os.path.join(HERE, "models.xls"))


def main():
    rows = read_rows()
    write_semicolon_csv(rows)
    write_xlsx(rows)
    write_ods(rows)
    write_xls(rows)


if __name__ == "__main__":
    main()
