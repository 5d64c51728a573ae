#!/usr/bin/python3
# Writes employees.xls, the legacy workbook of the import tests and the seed of fuzz_xls_sheet
# (python3-xlwt from Debian's packages): an employee list as the import reads it, with text,
# numbers, shared strings and a date cell. crashes-the-reader.xls is this file with five bytes
# changed, on which the .xls library crashes.
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("员工")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
headings = ["编号", "姓名", "部门", "职务", "入职", "电话", "地址",
            "性别", "民族", "籍贯", "卡号", "手机", "身份证", "学历"]
for col, text in enumerate(headings):
    sheet.write(0, col, text)
rows = [
    (1001, "张三", "行政部", "经理", datetime.date(2024, 3, 5), "555", "一路 1 号"),
    (1002, "Anna", "Sales", "", None, 12.5, ""),
    ("A-7", "李四", "行政部", "", datetime.date(1999, 12, 31), "", ""),
]
for r, row in enumerate(rows, start=1):
    for col, value in enumerate(row):
        if value is None:
            continue
        if isinstance(value, datetime.date):
            sheet.write(r, col, value, date)
        else:
            sheet.write(r, col, value)
book.save(sys.argv[1])
