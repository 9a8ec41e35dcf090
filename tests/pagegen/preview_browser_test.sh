#!/bin/sh
# preview_browser_test.sh PAGEGEN EXAMPLES WORK
# The HTML preview in a real browser (headless chromium): a screenshot of the
# customer page whose screen is exactly 80 x 25 cells of 9 x 16 pixels, each
# cell in the background of its attribute in the PC palette, a border cell
# white on cyan (3F), a text cell black on cyan (30) and an entry field blue
# (1F). The screenshot stays in WORK/preview.png for a look. Skipped (status
# 77) without chromium or python3.
set -u
pagegen=$1 examples=$2 work=$3
browser=
for b in chromium chromium-browser; do
  if command -v "$b" >/dev/null 2>&1; then browser=$b; break; fi
done
[ -n "$browser" ] || { echo "chromium is not installed: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work" || exit 1
cp "$examples/cust.p" "$examples/cust.d" "$work/" || exit 1
(cd "$work" && "$pagegen" --batch --no-warnings --preview=html --record=cust.d cust >preview.html </dev/null) ||
  { echo "FAIL: pagegen --preview=html"; exit 1; }
sandbox=
[ "$(id -u)" -eq 0 ] && sandbox=--no-sandbox
# A window larger than the screen, so that its edges show against the page.
timeout 120 "$browser" --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" $sandbox --hide-scrollbars \
  --force-device-scale-factor=1 --window-size=800,480 --screenshot="$work/preview.png" \
  "file://$work/preview.html" >"$work/browser.log" 2>&1
[ -s "$work/preview.png" ] || { echo "FAIL: no screenshot"; cat "$work/browser.log"; exit 1; }

python3 - "$work/preview.png" "$work/preview.html" <<'PY'
import re, struct, sys, zlib

def png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat = 8, b''
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0, 'unexpected PNG format'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows

palette = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]
page = (0x2e, 0x2e, 0x2e)
failures = []
def check(ok, what):
    if not ok: failures.append(what)

w, h, px = png(sys.argv[1])
check((w, h) == (800, 480), 'screenshot is %dx%d' % (w, h))

# The attribute of every cell, as the document gives it: one line a row.
html = open(sys.argv[2], encoding='utf-8').read()
body = html[html.index('<div class="screen">'):]
attrs = []
for line in body.split('\n')[1:26]:
    row = []
    for attr, cells in re.findall(r'<span class="a([0-9a-f]{2})"[^>]*>(.*?)</span>', line):
        row += [int(attr, 16)] * cells.count('<i>')
    attrs.append(row)
check(len(attrs) == 25 and all(len(r) == 80 for r in attrs), 'the document does not hold 25 rows of 80 cells')

def cell(r, c):  # the pixels of cell (row, column), both from 1
    return [px[y][x] for y in range((r - 1) * 16, r * 16) for x in range((c - 1) * 9, c * 9)]
def dominant(pixels):
    return max(set(pixels), key=pixels.count)
def near(p, q, d=48):
    return all(abs(a - b) <= d for a, b in zip(p, q))

# Exactly 80 x 25 cells of 9 x 16 pixels: the screen ends at 720 x 400.
check(px[399][719] != page and px[0][719] != page and px[399][0] != page, 'the screen is smaller than 720 x 400')
check(all(px[y][720] == page for y in range(0, 480, 7)), 'the screen is wider than 80 cells')
check(all(px[400][x] == page for x in range(0, 800, 7)), 'the screen is taller than 25 rows')

# Every cell in its attribute's background.
wrong = [(r, c) for r in range(1, 26) for c in range(1, 81)
         if dominant(cell(r, c)) != palette[(attrs[r - 1][c - 1] >> 4) & 7]]
check(not wrong, 'cells not in their background colour: %s' % wrong[:10])

# A border cell (the top line, 3F), a text cell ('C', 30), an entry field (1F).
top = cell(1, 10)
check(attrs[0][9] == 0x3F and dominant(top) == palette[3] and any(near(p, palette[15]) for p in top),
      'the border cell is not white on cyan')
text = cell(2, 5)
check(attrs[1][4] == 0x30 and dominant(text) == palette[3] and any(near(p, palette[0]) for p in text),
      'the text cell is not black on cyan')
field = cell(2, 19)
check(attrs[1][18] == 0x1F and all(p == palette[1] for p in field), 'the entry field cell is not blue')

for f in failures: print('FAIL:', f)
if not failures: print('the preview in chromium: 80 x 25 cells, each in its palette colour')
sys.exit(1 if failures else 0)
PY
