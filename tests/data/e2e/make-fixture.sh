#!/usr/bin/env bash
# Writes the end-to-end fixture: what a jeweller's Windows export looks like.
# Run once; the files it writes are committed and the test only reads them.
#
#   models.csv    the generic 30-column file, Windows-1252, CR LF, Italian numbers
#                 (decimal comma, full stop for thousands), prices with a currency,
#                 an apostrophe, accented letters and the euro sign (byte 0x80)
#   variants.csv  the variants file, Windows-1252, CR LF, a weight written 1,25
#   pictures/     foto/verticale.jpg  120 x 80 pixels as the sensor wrote them, EXIF
#                                     orientation 6: upright it is 80 x 120
#                 foto/ring1.jpg      64 x 48; models.csv names it FOTO\Ring1.JPG
#                 foto/rosa.png       48 x 40; named with the same letter case
#
# Needs python3, iconv and vips (libvips-tools).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Two colours side by side, so a picture stored on its side is told from an upright one
# by eye as well as by its size.
ppm() { # width height file
  python3 - "$@" <<'PY'
import sys
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
row = b"".join(b"\xc8\x28\x28" if x < w // 2 else b"\x28\x50\xc8" for x in range(w))
open(out, "wb").write(b"P6 %d %d 255\n" % (w, h) + row * h)
PY
}

mkdir -p pictures/foto
ppm 120 80 "$tmp/verticale.ppm"
vips copy "$tmp/verticale.ppm" "$tmp/verticale.jpg[Q=60,strip]"
ppm 64 48 "$tmp/ring1.ppm"
vips copy "$tmp/ring1.ppm" "pictures/foto/ring1.jpg[Q=60,strip]"
ppm 48 40 "$tmp/rosa.ppm"
vips copy "$tmp/rosa.ppm" "pictures/foto/rosa.png[strip]"

# A camera's APP1 segment with the one tag that matters here: Orientation (0x0112) = 6,
# "turn 90 degrees clockwise to show".
python3 - "$tmp/verticale.jpg" pictures/foto/verticale.jpg <<'PY'
import struct, sys
src, out = sys.argv[1], sys.argv[2]
data = open(src, "rb").read()
assert data[:2] == b"\xff\xd8"
tiff = b"MM\x00\x2a" + struct.pack(">I", 8)
tiff += struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack(">I", 0)
payload = b"Exif\x00\x00" + tiff
app1 = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
open(out, "wb").write(data[:2] + app1 + data[2:])
PY

crlf_cp1252() { # file: UTF-8 text on stdin, written as Windows-1252 with CR LF
  sed 's/$/\r/' | iconv -f UTF-8 -t CP1252 > "$1"
}

crlf_cp1252 models.csv <<'CSV'
"MODEL","BARCODE","LCID","DESCRIPTION","DESCRIPTION_SPEC","SPEC_01","SPEC_02","SPEC_03","SPEC_04","SPEC_05","DESCRIPTION_MASK","MM_WIDTH","MM_HEIGHT","FILE_PATH_IMAGE","DESCRIPTION_FAMILY","DESCRIPTION_GROUP","DESCRIPTION_SUBGROUP","SPEC_06","SPEC_07","NOTE","TAG","CALO_1","CALO_2","CALO_3","UCM_1","UCM_2","UCM_3","COSTO","UCM_C","ITEMSORT"
ZR100,8001234567890,1040,"Anello d'oro, Novità",AU 18KT,"3,5 gr","g 12,5","1.234,50 EUR","2.500,00 €","99,90 USD",Cornice è,"10,5","20,25",foto\verticale.jpg,Novità,Fedi d'oro,Più venduti,ROSSO,,,Perlè,"1,5",2,,kg,,g,"1.000,75 EUR",kg,0005
L'ANELLO,8001234567891,1040,Ciondolo cuore €,AG 925,"12,75 g",,"45,00 EUR",,,,,,FOTO\Ring1.JPG,Novità,Ciondoli,,BIANCO,,,,,,,,,,,,0001
PN-3,,1040,Spilla è bella,PT 950,"gr.3,25",,"EUR 12,50",,,,"7,5",,foto\rosa.png,Spille,Città,,,,,,,,,,,,,,
CSV

crlf_cp1252 variants.csv <<'CSV'
ID,TYPE,VALUE,DESCRIPTION,WEIGHT,BARCODE,MODEL_BARCODE
17,X,"18,5",mm,"1,25",400017,8001234567890
18,X,Misura è,d'oro,"0,5",400018,8001234567890
CSV
