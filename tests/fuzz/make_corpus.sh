#!/bin/bash
# Rewrites the committed seed corpora in tests/fuzz/corpus/<target>/:
#   fuzz_doc_reader  documents saved by the program's document writer (fuzz_seed_writer)
#   fuzz_font_file   font files written by our font writer (fuzz_seed_writer)
#   fuzz_inflate     raw deflate streams made by python3's zlib, after the target's two
#                    request-size bytes
#   fuzz_worksheet   the worksheet test fixtures (tests/storage/wks_fixtures.py), after the
#                    target's mode-and-room byte, once for text and once for table mode
#
#   tests/fuzz/make_corpus.sh <fuzz build directory, configured with -DQEL_FUZZ=ON>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 <fuzz build directory>}
corpus=$here/corpus

cmake --build "$build" --target fuzz_seed_writer
rm -rf "$corpus"
mkdir -p "$corpus/fuzz_doc_reader" "$corpus/fuzz_font_file" "$corpus/fuzz_inflate" "$corpus/fuzz_worksheet"
"$build/tests/fuzz/fuzz_seed_writer" "$corpus/fuzz_doc_reader" "$corpus/fuzz_font_file" >/dev/null

python3 - "$corpus/fuzz_inflate" <<'EOF'
import sys
import zlib

out = sys.argv[1]
text = "한글 문서를 압축합니다. A document of mixed Hangul and English text, line {}.\n"
words = ["the", "quick", "brown", "fox", "한글", "문서", "deflate", "block", "huffman", "tree", "code", "length"]


def varied_words(count):
    """Words picked by a fixed pseudo-random sequence: varied enough for a dynamic Huffman block."""
    x, picked = 1, []
    for _ in range(count):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        picked.append(words[x % len(words)])
    return " ".join(picked).encode()


def deflate(chunks, level=9, strategy=zlib.Z_DEFAULT_STRATEGY, flush=zlib.Z_NO_FLUSH):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    data = b""
    for chunk in chunks:
        data += c.compress(chunk) + c.flush(flush)
    data += c.flush()
    assert zlib.decompress(data, -15) == b"".join(chunks)
    return data


seeds = {
    # name: (read piece byte, request size byte, stream)
    "empty": (0, 0, deflate([b""])),
    "stored": (3, 1, deflate([b"stored block: " * 8], level=0)),
    "fixed": (0, 5, deflate([b"hello hello hello world"], strategy=zlib.Z_FIXED)),
    "text_lines": (255, 255, deflate([text.format(i).encode() for i in range(12)])),
    "dynamic": (2, 3, deflate([varied_words(120)])),
    "blocks": (1, 2, deflate([b"first " * 20, b"\x00\x01\x02\x03" * 10, text.format(0).encode()],
                             flush=zlib.Z_FULL_FLUSH)),
    "long_match": (7, 40, deflate([b"abc" * 700])),
}
assert deflate([varied_words(120)])[0] >> 1 & 3 == 2, "the dynamic seed must hold a dynamic Huffman block"
for name, (piece, request, stream) in seeds.items():
    with open(f"{out}/{name}.bin", "wb") as f:
        f.write(bytes([piece, request]) + stream)
EOF
sheets=$(mktemp -d)
python3 "$here/../storage/wks_fixtures.py" "$sheets"
for sheet in file_order.wk1 column_order.wk1 by_column.wks; do
    (printf '\x00' && cat "$sheets/$sheet") >"$corpus/fuzz_worksheet/$sheet"
    (printf '\x51' && cat "$sheets/$sheet") >"$corpus/fuzz_worksheet/table_$sheet"
done
rm -rf "$sheets"

du -ab "$corpus"
