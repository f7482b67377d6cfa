# Writes tests/fixtures/parts.xls: a tiny BIFF8 workbook (an OLE2 compound file
# holding one "Workbook" stream) with texts, a whole number, decimals and a
# date, for the tests of the .xls reader. Run: python3 scripts/make-xls-fixture.py tests/fixtures/parts.xls
import struct, sys
def rec(t, data): return struct.pack('<HH', t, len(data)) + data
def bof(dt): return rec(0x0809, struct.pack('<HHHHII', 0x0600, dt, 0x0DBB, 0x07CC, 0, 0x06))
def xlstr(s):  # XLUnicodeString, UTF-16
    return struct.pack('<HB', len(s), 1) + s.encode('utf-16-le')
def xf(fmt, style=False):
    return rec(0x00E0, struct.pack('<HHH', 0, fmt, 0xFFF5 if style else 0x0001) + b'\0'*14)
strings = ["配件编码", "配件名称", "零售价格", "日期", "刹车片", "A-02", "机油"]
cells = [  # row, col, kind, value, xf
    (0,0,'s',0,15),(0,1,'s',1,15),(0,2,'s',2,15),(0,3,'s',3,15),
    (1,0,'rk',1001,15),(1,1,'s',4,15),(1,2,'n',12.5,15),(1,3,'n',45360.0,16),
    (2,0,'s',5,15),(2,1,'s',6,15),(2,2,'n',-0.25,15),
]
def sheet_stream():
    out = bof(0x0010)
    out += rec(0x0200, struct.pack('<IIHHH', 0, 3, 0, 4, 0))
    for r,c,k,v,x in cells:
        if k=='s': out += rec(0x00FD, struct.pack('<HHHI', r,c,x,v))
        elif k=='n': out += rec(0x0203, struct.pack('<HHHd', r,c,x,v))
        else: out += rec(0x027E, struct.pack('<HHHI', r,c,x,(v<<2)|2))
    out += rec(0x000A, b'')
    return out
def globals_stream(sheet_offset):
    out = bof(0x0005) + rec(0x0042, struct.pack('<H', 1200))
    out += rec(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + struct.pack('<BB', 5, 1) + 'Arial'.encode('utf-16-le'))
    for i in range(15): out += xf(0, True)
    out += xf(0)            # 15: general
    out += xf(14)           # 16: m/d/yyyy
    sst = struct.pack('<II', len(strings), len(strings)) + b''.join(xlstr(s) for s in strings)
    name = b'Sheet1'
    bs = rec(0x0085, struct.pack('<IH', sheet_offset, 0) + struct.pack('<BB', len(name), 0) + name)
    return out, bs, rec(0x00FC, sst) + rec(0x000A, b'')
head, bs, tail = globals_stream(0)
offset = len(head) + len(bs) + len(tail)
head, bs, tail = globals_stream(offset)
wb = head + bs + tail + sheet_stream()
wb += b'\0' * max(0, 4096 - len(wb))
wb += b'\0' * ((-len(wb)) % 512)
n = len(wb) // 512
END, FREE, FATS = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
dirsec, fatsec = n, n + 1
fat = [i+1 for i in range(n-1)] + [END, END, FATS]
fat += [FREE] * (128 - len(fat))
def dentry(name, typ, child, start, size, color=1):
    nm = name.encode('utf-16-le') + b'\0\0' if name else b''
    return (nm.ljust(64, b'\0') + struct.pack('<HBB', len(nm), typ, color) + struct.pack('<III', FREE, FREE, child)
            + b'\0'*16 + b'\0'*4 + b'\0'*16 + struct.pack('<III', start, size, 0))
d = dentry('Root Entry', 5, 1, END, 0) + dentry('Workbook', 2, FREE, 0, len(wb))
d += dentry('', 0, FREE, 0, 0, 0) * 2
header = (bytes.fromhex('D0CF11E0A1B11AE1') + b'\0'*16 + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\0'*6
          + struct.pack('<IIIIIIIII', 0, 1, dirsec, 0, 4096, END, 0, END, 0)
          + struct.pack('<I', fatsec) + struct.pack('<I', FREE) * 108)
assert len(header) == 512
open(sys.argv[1], 'wb').write(header + wb + d + struct.pack('<128I', *fat))
