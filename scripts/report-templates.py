#!/usr/bin/env python3
"""Writes the default document templates of report/ (rkd.rmf ... mybb.rmf).

The templates are ordinary template files: the shop may redesign them in the
program's template designer. Run this only to start again from the defaults:
    python3 scripts/report-templates.py report
"""
import json
import os
import sys

A5_LANDSCAPE = (210, 148)
A4_PORTRAIT = (210, 297)
WIDTH = 190  # printable width with 10 mm margins

_names = {}


def name(prefix):
    _names[prefix] = _names.get(prefix, 0) + 1
    return f"{prefix}{_names[prefix]}"


def mm(v):
    """Lengths to a hundredth of a millimetre, as the designer saves them."""
    v = round(v, 2)
    return int(v) if v == int(v) else v


def text(x, y, w, h, t, size=9.5, bold=False, align="left", valign="middle", frame="", fmt="", wrap=False,
         line_width=0.2, underline=False, obj_name=None):
    o = {"type": "text", "name": obj_name or name("Memo"), "x": mm(x), "y": mm(y), "w": mm(w), "h": mm(h), "text": t,
         "font": {"size": size}, "align": align, "valign": valign}
    if bold:
        o["font"]["bold"] = True
    if underline:
        o["font"]["underline"] = True
    if wrap:
        o["wrap"] = True
    if fmt:
        o["format"] = fmt
    if frame:
        o["frame"] = frame
        o["lineWidth"] = line_width
    return o


def line(x, y, w, h=0, width=0.2):
    return {"type": "line", "name": name("Line"), "x": mm(x), "y": mm(y), "w": mm(w), "h": mm(h), "lineWidth": width}


def box(x, y, w, h, width=0.3):
    return {"type": "box", "name": name("Shape"), "x": mm(x), "y": mm(y), "w": mm(w), "h": mm(h), "lineWidth": width}


def band(kind, height, objects, data_set=None):
    b = {"type": kind, "name": name(kind[0].upper() + kind[1:]), "height": mm(height), "objects": objects}
    if data_set:
        b["dataSet"] = data_set
    return b


def company_title():
    """Logo and the shop's details: once, at the top of the first page."""
    return band("title", 17, [
        {"type": "picture", "name": "Picture1", "x": 0, "y": 0, "w": 26, "h": 15.5},
        text(28, 0, 134, 8, "[单位名称]", size=16, bold=True, align="center"),
        text(28, 8.2, 134, 4, "地址：[单位地址]    邮编：[邮政编码]", size=8, align="center"),
        text(28, 12, 134, 4, "电话：[单位联系电话]    传真：[传真号码]    网址：[网址]", size=8, align="center"),
        line(0, 16.5, WIDTH, 0, 0.5),
    ])


def doc_title(title, top=0.5, right_text="单号：[单号]"):
    """The document's name with the double rule under it, and its number."""
    # The rule runs a little past the title on both sides.
    width = 6.0 * len(title.replace(" ", "")) + 2.2 * title.count(" ") + 8
    left = round((WIDTH - width) / 2, 1)
    objs = [
        text(45, top, 100, 8.5, title, size=17, bold=True, align="center"),
        line(left, top + 8.8, round(width, 1), 0, 0.45),
        line(left, top + 9.6, round(width, 1), 0, 0.2),
    ]
    if right_text:
        objs.append(text(125, top + 3.5, 65, 5, right_text, size=9.5, align="right"))
    return objs


def fields(rows, top, widths=(66, 62, 62), height=4.9):
    """Header fields: rows of "label：[value]" texts in columns."""
    objs = []
    for r, row in enumerate(rows):
        x = 0
        for c, cell in enumerate(row):
            if cell:
                span = cell[1] if isinstance(cell, tuple) else 1
                t = cell[0] if isinstance(cell, tuple) else cell
                w = sum(widths[c:c + span])
                objs.append(text(x, top + r * height, w, height, t))
            x += widths[c]
    return objs


def table(data_set, columns, total_label="合    计", totals=None, caption=None, row_height=6):
    """Column header, line band and column footer of a ruled table.

    columns: (title, width, token, align, format)."""
    assert abs(sum(c[1] for c in columns) - WIDTH) < 0.01, [c[0] for c in columns]
    head, cells, foot = [], [], []
    top = 0
    if caption:
        head.append(text(0, 0, WIDTH, 5.5, caption, size=9.5, bold=True))
        top = 5.5
    x = 0
    for title, w, token, align, fmt in columns:
        head.append(text(x, top, w, 6.5, title, size=9, bold=True, align="center", frame="LTRB"))
        cells.append(text(x, 0, w, row_height, token, size=9, align=align, frame="LRB", fmt=fmt))
        x += w
    totals = totals or {}
    # The footer: one merged label cell up to the first total, then the totals.
    first_total = min((i for i, c in enumerate(columns) if c[0] in totals), default=len(columns))
    label_w = sum(c[1] for c in columns[:first_total])
    if label_w:
        foot.append(text(0, 0, label_w, 6.5, total_label, size=9, bold=True, align="center", frame="LRB"))
    x = label_w
    for title, w, token, align, fmt in columns[first_total:]:
        total = totals.get(title, "")
        money = ".zje)" in total or ".ze)" in total
        foot.append(text(x, 0, w, 6.5, total, size=9, bold=True, align="right", frame="LRB",
                         fmt="0.00" if money else ""))
        x += w
    return [band("columnHeader", top + 6.5, head, data_set), band("data", row_height, cells, data_set),
            band("columnFooter", 6.5, foot, data_set)]


def header_height(rows, top=11.5, row_height=4.9):
    """The page header: title, field rows and a little air above the table."""
    return round(top + len(rows) * row_height + 1.5, 1)


def amounts(pairs, top):
    """A row of four amounts, each "label：value"."""
    w = WIDTH / len(pairs)
    return [text(i * w, top, w, 5, f"{label}：[{var}]") for i, (label, var) in enumerate(pairs)]


def signatures(labels, top):
    """Signature line: a label and a rule to sign on, per person."""
    objs = []
    w = WIDTH / len(labels)
    for i, label in enumerate(labels):
        x = i * w
        if "[" in label:
            objs.append(text(x, top, w - 4, 5.5, label))
        else:
            objs.append(text(x, top, 22, 5.5, label))
            objs.append(line(x + 22, top + 5, w - 27, 0, 0.2))
    return objs


def page_footer():
    return band("pageFooter", 5, [
        text(0, 0.5, WIDTH, 4.5, "第 [Page#] 页 / 共 [TotalPages] 页", size=8, align="center"),
    ])


def template(page, margins, bands):
    return {"format": "partshop-report", "version": 1,
            "page": {"width": page[0], "height": page[1],
                     "margins": {"left": margins[0], "top": margins[1], "right": margins[2], "bottom": margins[3]}},
            "bands": bands}


PART_COLUMNS = [
    ("序号", 9, "[Line#]", "center", ""),
    ("配件编码", 24, "[RMDBDataSet1.P_ID]", "left", ""),
    ("配件名称", 40, "[RMDBDataSet1.P_Name]", "left", ""),
    ("品牌", 16, "[RMDBDataSet1.P_Brand]", "left", ""),
    ("规格", 18, "[RMDBDataSet1.P_type]", "left", ""),
    ("单位", 10, "[RMDBDataSet1.P_Unit]", "center", ""),
    ("数量", 15, "[RMDBDataSet1.sl]", "right", ""),
    ("单价", 18, "[RMDBDataSet1.dj]", "right", "0.00##"),
    ("金额", 20, "[RMDBDataSet1.zje]", "right", "0.00"),
    ("备注", 20, "[RMDBDataSet1.bz]", "left", ""),
]
PART_TOTALS = {"数量": "[SUM(RMDBDataSet1.sl)]", "金额": "[SUM(RMDBDataSet1.zje)]"}


def trade_document(title, partner_rows, money, extra_row, signers):
    """Purchases, sales and their returns on A5 landscape."""
    header = band("pageHeader", header_height(partner_rows), doc_title(title) + fields(partner_rows, 11.5))
    summary = band("summary", 24, [
        *amounts(money, 1.5),
        *fields([extra_row], 7, widths=(66, 62, 62)),
        text(0, 12, WIDTH, 5.5, "备注：[备注]", wrap=True, valign="top"),
        *signatures(signers, 18),
    ])
    return template(A5_LANDSCAPE, (10, 8, 10, 8),
                    [company_title(), header, *table("RMDBDataSet1", PART_COLUMNS, totals=PART_TOTALS), summary,
                     page_footer()])


def rkd():
    return trade_document(
        "采 购 入 库 单",
        [["供货商：[供货商]", "联系人：[联系人]", "日期：[日期]"],
         [("联系地址：[联系地址]", 2), None, "联系电话：[联系电话]"],
         ["收货仓库：[收货仓库]", "发票号：[发票号]", "结算方式：[结算方式]"]],
        [("应付金额", "应付金额"), ("实付金额", "实付金额"), ("优惠金额", "优惠金额"), ("欠款金额", "欠款金额")],
        ["经办人：[经办人]", None, None],
        ["制单：", "仓管：", "送货人："])


def thd():
    return trade_document(
        "采 购 退 货 单",
        [["供货商：[供货商]", "联系人：[联系人]", "日期：[日期]"],
         [("联系地址：[联系地址]", 2), None, "联系电话：[联系电话]"],
         ["出货仓库：[出货仓库]", "发票号：[发票号]", "结算方式：[结算方式]"]],
        [("应收金额", "应收金额"), ("实收金额", "实收金额"), ("优惠金额", "优惠金额"), ("欠款金额", "欠款金额")],
        ["经办人：[经办人]", None, None],
        ["制单：", "仓管：", "供货商签收："])


def xsd():
    return trade_document(
        "销 售 单",
        [["客户：[客户]", "客户编号：[客户编号]", "日期：[日期]"],
         ["联系人：[联系人]", "联系电话：[联系电话]", "客户类型：[客户类型]"],
         [("联系地址：[联系地址]", 2), None, "出货仓库：[出货仓库]"]],
        [("应收金额", "应收金额"), ("实收金额", "实收金额"), ("优惠金额", "优惠金额"), ("欠款金额", "欠款金额")],
        ["经办人：[经办人]", "结算方式：[结算方式]", "发票号：[发票号]"],
        ["制单：", "仓管：", "客户签收："])


def xsthd():
    return trade_document(
        "销 售 退 货 单",
        [["客户：[客户]", "联系人：[联系人]", "日期：[日期]"],
         [("联系地址：[联系地址]", 2), None, "联系电话：[联系电话]"],
         ["收货仓库：[收货仓库]", "发票号：[发票号]", "结算方式：[结算方式]"]],
        [("应付金额", "应付金额"), ("实付金额", "实付金额"), ("优惠金额", "优惠金额"), ("欠款金额", "欠款金额")],
        ["经办人：[经办人]", None, None],
        ["制单：", "仓管：", "客户签字："])


STOCK_COLUMNS = [
    ("序号", 10, "[Line#]", "center", ""),
    ("配件编码", 30, "[RMDBDataSet1.P_ID]", "left", ""),
    ("配件名称", 52, "[RMDBDataSet1.P_Name]", "left", ""),
    ("单位", 12, "[RMDBDataSet1.P_Unit]", "center", ""),
    ("数量", 18, "[RMDBDataSet1.sl]", "right", ""),
    ("成本价", 20, "[RMDBDataSet1.dj]", "right", "0.00##"),
    ("金额", 24, "[RMDBDataSet1.zje]", "right", "0.00"),
    ("备注", 24, "[RMDBDataSet1.bz]", "left", ""),
]


def stock_document(title, rows, signers):
    header = band("pageHeader", header_height(rows), doc_title(title) + fields(rows, 11.5))
    summary = band("summary", 14, [
        text(0, 1.5, WIDTH, 5.5, "备注：[备注]", wrap=True, valign="top"),
        *signatures(signers, 8),
    ])
    return template(A5_LANDSCAPE, (10, 8, 10, 8),
                    [company_title(), header,
                     *table("RMDBDataSet1", STOCK_COLUMNS, totals={"数量": "[SUM(RMDBDataSet1.sl)]",
                                                                   "金额": "[SUM(RMDBDataSet1.zje)]"}),
                     summary, page_footer()])


def dbd():
    return stock_document("调 拨 单",
                          [["发货仓库：[发货仓库]", "收货仓库：[收货仓库]", "日期：[日期]"],
                           ["经办人：[经办人]", None, None]],
                          ["制单：", "发货人：", "收货人："])


def bsd():
    return stock_document("报 损 单", [["报损仓库：[报损仓库]", "经办人：[经办人]", "日期：[日期]"]],
                          ["制单：", "仓管：", "审核："])


def byd():
    return stock_document("报 溢 单", [["报溢仓库：[报溢仓库]", "经办人：[经办人]", "日期：[日期]"]],
                          ["制单：", "仓管：", "审核："])


REPAIR_PARTS = [
    ("序号", 10, "[Line#]", "center", ""),
    ("配件编码", 28, "[RMDBDataSet1.P_ID]", "left", ""),
    ("配件名称", 52, "[RMDBDataSet1.P_Name]", "left", ""),
    ("单位", 14, "[RMDBDataSet1.P_Unit]", "center", ""),
    ("数量", 18, "[RMDBDataSet1.sl]", "right", ""),
    ("单价", 22, "[RMDBDataSet1.dj]", "right", "0.00##"),
    ("金额", 24, "[RMDBDataSet1.zje]", "right", "0.00"),
    ("备注", 22, "[RMDBDataSet1.bz]", "left", ""),
]

REPAIR_LABOUR = [
    ("序号", 10, "[Line#]", "center", ""),
    ("项目编码", 24, "[RMDBDataSet2.P_ID]", "left", ""),
    ("维修项目", 56, "[RMDBDataSet2.R_Name]", "left", ""),
    ("主修人", 22, "[RMDBDataSet2.Personnel_Name]", "left", ""),
    ("工时", 16, "[RMDBDataSet2.sl]", "right", ""),
    ("工时单价", 20, "[RMDBDataSet2.dj]", "right", "0.00##"),
    ("工时费", 24, "[RMDBDataSet2.ze]", "right", "0.00"),
    ("备注", 18, "[RMDBDataSet2.bz]", "left", ""),
]


def wxd():
    rows = [["客户：[客户]", "联系人：[联系人]", "联系电话：[联系电话]"],
            ["车牌号码：[车牌号码]", "品牌车型：[品牌车型]", "日期：[日期]"],
            ["交车日期：[交车日期]", "经办人：[经办人]", "结算方式：[结算方式]"]]
    header = band("pageHeader", header_height(rows), doc_title("维 修 单") + fields(rows, 11.5))
    summary = band("summary", 40, [
        *amounts([("其它费用", "其它费用"), ("优惠金额", "优惠金额"), ("欠款金额", "欠款金额")], 2),
        text(0, 8, 30, 6.5, "费用合计(大写)", bold=True, align="center", frame="LTRB"),
        text(30, 8, 110, 6.5, "[费用大写]", frame="TRB"),
        text(140, 8, 50, 6.5, "￥[费用小写]", bold=True, align="right", frame="TRB"),
        text(0, 14.5, 30, 6.5, "实收金额(大写)", bold=True, align="center", frame="LRB"),
        text(30, 14.5, 110, 6.5, "[实收大写]", frame="RB"),
        text(140, 14.5, 50, 6.5, "￥[实收小写]", bold=True, align="right", frame="RB"),
        text(0, 23, WIDTH, 5.5, "备注：[备注]", wrap=True, valign="top"),
        *signatures(["制单：", "主修人：", "客户签字："], 31),
    ])
    parts = table("RMDBDataSet1", REPAIR_PARTS, total_label="配件费合计",
                  totals={"数量": "[SUM(RMDBDataSet1.sl)]", "金额": "[SUM(RMDBDataSet1.zje)]"},
                  caption="一、维修配件")
    labour = table("RMDBDataSet2", REPAIR_LABOUR, total_label="工时费合计",
                   totals={"工时": "[SUM(RMDBDataSet2.sl)]", "工时费": "[SUM(RMDBDataSet2.ze)]"},
                   caption="二、维修项目")
    return template(A4_PORTRAIT, (10, 10, 10, 10),
                    [company_title(), header, *parts, *labour, summary, page_footer()])


def gjd():
    gj_parts = [
        ("序号", 10, "[Line#]", "center", ""),
        ("配件编码", 28, "[RMDBDataSet1.P_ID]", "left", ""),
        ("配件名称", 50, "[RMDBDataSet1.P_Name]", "left", ""),
        ("单位", 12, "[RMDBDataSet1.P_Unit]", "center", ""),
        ("数量", 16, "[RMDBDataSet1.sl]", "right", ""),
        ("单价", 20, "[RMDBDataSet1.dj]", "right", "0.00##"),
        ("金额", 22, "[RMDBDataSet1.zje]", "right", "0.00"),
        ("确认更换", 16, "[RMDBDataSet1.Replace_ZT]", "center", ""),
        ("备注", 16, "[RMDBDataSet1.bz]", "left", ""),
    ]
    gj_labour = [
        ("序号", 10, "[Line#]", "center", ""),
        ("项目编码", 28, "[RMDBDataSet2.P_ID]", "left", ""),
        ("维修项目", 66, "[RMDBDataSet2.R_Name]", "left", ""),
        ("工时", 18, "[RMDBDataSet2.sl]", "right", ""),
        ("工时单价", 22, "[RMDBDataSet2.dj]", "right", "0.00##"),
        ("工时费", 24, "[RMDBDataSet2.ze]", "right", "0.00"),
        ("备注", 22, "[RMDBDataSet2.bz]", "left", ""),
    ]
    rows = [["客户：[客户]", "联系人：[联系人]", "联系电话：[联系电话]"],
            ["车牌号码：[车牌号码]", "品牌车型：[品牌车型]", "日期：[日期]"],
            [("故障问题：[故障问题]", 2), None, "经办人：[经办人]"]]
    header = band("pageHeader", header_height(rows), doc_title("维 修 估 价 单") + fields(rows, 11.5))
    summary = band("summary", 33, [
        text(0, 2, 95, 5, "其它费用：[其它费用]"),
        text(0, 8, 30, 6.5, "估价合计(大写)", bold=True, align="center", frame="LTRB"),
        text(30, 8, 110, 6.5, "[费用大写]", frame="TRB"),
        text(140, 8, 50, 6.5, "￥[费用小写]", bold=True, align="right", frame="TRB"),
        text(0, 16, WIDTH, 5.5, "备注：[备注]", wrap=True, valign="top"),
        text(0, 21.5, WIDTH, 4.5, "本估价单仅供参考，实际费用以维修单为准。", size=8),
        *signatures(["制单：", "估价人：", "客户确认："], 27),
    ])
    parts = table("RMDBDataSet1", gj_parts, total_label="配件费合计",
                  totals={"数量": "[SUM(RMDBDataSet1.sl)]", "金额": "[SUM(RMDBDataSet1.zje)]"},
                  caption="一、更换配件")
    labour = table("RMDBDataSet2", gj_labour, total_label="工时费合计",
                   totals={"工时": "[SUM(RMDBDataSet2.sl)]", "工时费": "[SUM(RMDBDataSet2.ze)]"},
                   caption="二、维修项目")
    return template(A4_PORTRAIT, (10, 10, 10, 10),
                    [company_title(), header, *parts, *labour, summary, page_footer()])


def money_voucher(title, date_var, partner_label, partner_var, own_label, own_var):
    """Receipts and payments: one voucher, amount in words and in figures."""
    objs = doc_title(title, top=1, right_text="")
    objs += [
        text(0, 14, 95, 5.5, f"日期：[{date_var}]"),
        text(95, 14, 95, 5.5, "操作员：[操作员]", align="right"),
        box(0, 20, WIDTH, 33, 0.5),
        text(0, 20, 32, 11, partner_label, bold=True, align="center", frame="RB"),
        text(32, 20, 98, 11, f"[{partner_var}]", frame="B", size=10.5),
        text(130, 20, 26, 11, "结算方式", bold=True, align="center", frame="LRB"),
        text(156, 20, 34, 11, "[结算方式]", frame="B"),
        text(0, 31, 32, 11, "人民币(大写)", bold=True, align="center", frame="RB"),
        text(32, 31, 98, 11, "[金额大写]", frame="B", size=11, bold=True),
        text(130, 31, 60, 11, "[金额小写]", frame="LB", size=11, bold=True, align="right"),
        text(0, 42, 32, 11, "附加内容", bold=True, align="center", frame="R"),
        text(32, 42, 158, 11, "[附加内容]", wrap=True),
        text(0, 56, 110, 5.5, f"{own_label}：[{own_var}]"),
        text(0, 61.5, 60, 5, "（盖章）", size=8, align="left"),
        text(110, 56, 40, 5.5, "经办人：[经办人]"),
        text(150, 56, 40, 5.5, "签收：", align="left"),
        line(162, 61, 28, 0, 0.2),
    ]
    return template((210, 100), (10, 8, 10, 8), [band("title", 68, objs)])


def skd():
    return money_voucher("收 款 单", "收款日期", "付款单位", "付款单位", "收款单位", "收款单位")


def fkd():
    return money_voucher("付 款 单", "付款日期", "收款单位", "收款单位", "付款单位", "付款单位")


def business_report(title, period, opening):
    """Daily and monthly business report: labelled amounts in ruled blocks."""
    def block(caption, items, top):
        objs = [text(0, top, WIDTH, 7, caption, bold=True, size=10, frame="LTRB", align="center")]
        for i, (label, var) in enumerate(items):
            col, row = i % 2, i // 2
            x = col * 95
            y = top + 7 + row * 7
            objs.append(text(x, y, 45, 7, label, align="center", frame="LRB"))
            objs.append(text(x + 45, y, 50, 7, f"[{var}]", align="right", frame="RB"))
        if len(items) % 2:
            y = top + 7 + (len(items) // 2) * 7
            objs.append(text(95, y, 95, 7, "", frame="RB"))
        return objs, top + 7 + ((len(items) + 1) // 2) * 7

    objs = [text(0, 0, WIDTH, 10, title, size=18, bold=True, align="center"),
            line(65, 10.5, 60, 0, 0.45), line(65, 11.3, 60, 0, 0.2),
            text(0, 15, 95, 6, "统计日期：[统计日期]"),
            text(95, 15, 95, 6, "仓库：[仓库名称]", align="right")]
    top = 23
    for caption, items in [
        ("经 营 概 况", [("营业总额", "营业总额"), ("销售成本", "销售成本"), ("优惠金额", "优惠金额"),
                        ("欠款金额", "欠款金额"), (f"{period}报损", f"{period}报损"),
                        (f"{period}报溢", f"{period}报溢"), (f"{period}毛利", f"{period}毛利")]),
        ("入 库 情 况", [("入库总额", "入库总额"), (opening, opening), ("进货入库", "进货入库"),
                        ("采购退货", "采购退货"), ("调拔入库", "调拔入库"), ("报溢入库", "报溢入库")]),
        ("出 库 情 况", [("出库总额", "出库总额"), ("销售出库", "销售出库"), ("销售退货", "销售退货"),
                        ("调拔出库", "调拔出库"), ("报损出库", "报损出库")]),
        ("配 件 销 售", [("配件销售金额", "配件销售金额"), ("配件销售成本", "配件销售成本"),
                        ("配件退货金额", "配件退货金额"), ("配件退货成本", "配件退货成本")]),
    ]:
        block_objs, top = block(caption, items, top)
        objs += block_objs
        top += 5
    objs += signatures(["制表：", "审核：", "负责人："], top + 4)
    return template(A4_PORTRAIT, (10, 12, 10, 12), [band("title", top + 12, objs)])


def mrbb():
    return business_report("营 业 日 报 表", "当日", "期初建帐")


def mybb():
    return business_report("营 业 月 报 表", "当月", "期初建账")


TEMPLATES = {"rkd": rkd, "thd": thd, "xsd": xsd, "xsthd": xsthd, "wxd": wxd, "gjd": gjd, "dbd": dbd, "bsd": bsd,
             "byd": byd, "fkd": fkd, "skd": skd, "mrbb": mrbb, "mybb": mybb}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "report"
    os.makedirs(out, exist_ok=True)
    for key, make in TEMPLATES.items():
        _names.clear()
        with open(os.path.join(out, key + ".rmf"), "w", encoding="utf-8") as f:
            json.dump(make(), f, ensure_ascii=False, indent=4, sort_keys=True)
            f.write("\n")


if __name__ == "__main__":
    main()
