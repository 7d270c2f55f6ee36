#!/usr/bin/python3
"""Writes the spreadsheet files the unit tests read (the .xlsx and .ods ones are built by
the tests themselves, part by part).

    tests/data/spreadsheets/make-fixtures.py

  sheet.xls           Excel 97-2003 (xlwt, Debian: python3-xlwt): a header, texts with
                      accents, numbers, a date, a skipped column, an empty row between
                      rows and empty formatted cells after the last row
  claims-cells.xls    eight sheets, each with a cell at IV65536: its dimensions claim
                      65,536 x 256 cells a sheet, 2 GB of FreeXL's memory, in 6 KB
  locked.xls          a workbook whose first record after the BOF is a FILEPASS one, as
                      Excel writes a workbook saved with a password (XOR obfuscation)
  encrypted.xlsx      an OLE2 file with the two streams of a workbook saved with a
                      password (EncryptionInfo, EncryptedPackage); their bytes are not a
                      real encryption, since no Debian package writes one

freexl-overread.xls, beside them, is no output of this script: the fuzz target found it
(fuzz/corpus/xls_reader/crash-freexl-iconv-underflow.xls), FreeXL reads outside its
buffers on it.

Run once; the files it writes are committed.
"""
import datetime
import os
import struct

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))


def write_sheet_xls():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Foglio1")
    for c, name in enumerate(["MODEL", "BARCODE", "LCID", "DESCRIPTION"]):
        sheet.write(0, c, name)
    sheet.write(1, 0, "ZR100")
    sheet.write(1, 1, 8001234567890)
    sheet.write(1, 2, 1040)
    sheet.write(1, 3, "Anello d'oro, Novità €")
    sheet.write(1, 5, 12.5)                    # column E left empty
    sheet.write(3, 0, "PN-3")                  # row 3 left empty
    sheet.write(3, 2, 1040)
    sheet.write(3, 3, '  "Spilla"  ')
    sheet.write(3, 4, datetime.date(2024, 3, 1), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
    sheet.write(3, 5, 0.1 + 0.2)
    sheet.write(6, 2, None, xlwt.easyxf("pattern: pattern solid;"))   # formatted, empty
    book.save(os.path.join(HERE, "sheet.xls"))


def write_claims_xls():
    book = xlwt.Workbook()
    for s in range(8):
        sheet = book.add_sheet("S%d" % s)
        sheet.write(0, 0, "MODEL")
        sheet.write(65535, 255, 1)
    book.save(os.path.join(HERE, "claims-cells.xls"))


def write_locked_xls():
    original = xlwt.Workbook._Workbook__bof_rec

    def bof_then_filepass(self):
        # FILEPASS (0x002F): XOR obfuscation, its key and its verifier.
        return original(self) + struct.pack("<HHHHH", 0x002F, 6, 0, 0x1234, 0x5678)

    xlwt.Workbook._Workbook__bof_rec = bof_then_filepass
    try:
        book = xlwt.Workbook()
        book.add_sheet("Foglio1").write(0, 0, "MODEL")
        book.save(os.path.join(HERE, "locked.xls"))
    finally:
        xlwt.Workbook._Workbook__bof_rec = original


def write_encrypted_xlsx():
    sector = 512
    end, free, fat_sector = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    info = b"\x04\x00\x04\x00\x40\x00\x00\x00" + b"\x00" * (4096 - 8)   # agile encryption's version
    package = bytes((i * 37) & 0xFF for i in range(4096))
    fat = [fat_sector, end] + list(range(3, 10)) + [end] + list(range(11, 18)) + [end]
    fat += [free] * (sector // 4 - len(fat))

    def entry(name, kind, child, right, start, size):
        encoded = (name + "\0").encode("utf-16-le") if name else b""
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
                + struct.pack("<III", 0xFFFFFFFF, right, child) + b"\0" * 16 + struct.pack("<I", 0)
                + b"\0" * 16 + struct.pack("<IIi", start, size, 0))

    directory = (entry("Root Entry", 5, 1, 0xFFFFFFFF, end, 0)
                 + entry("EncryptionInfo", 2, 0xFFFFFFFF, 2, 2, len(info))
                 + entry("EncryptedPackage", 2, 0xFFFFFFFF, 0xFFFFFFFF, 10, len(package))
                 + entry("", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0))
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, end, 0, end, 0)
              + struct.pack("<I", 0) + struct.pack("<I", free) * 108)
    assert len(header) == sector and len(directory) == sector
    with open(os.path.join(HERE, "encrypted.xlsx"), "wb") as f:
        f.write(header + struct.pack("<%dI" % (sector // 4), *fat) + directory + info + package)


if __name__ == "__main__":
    write_sheet_xls()
    write_claims_xls()
    write_locked_xls()
    write_encrypted_xlsx()
