#!/bin/bash
# Rewrites the committed seed corpora in tests/fuzz/corpus/<target>/:
#   fuzz_doc_reader  documents saved by the program's document writer (fuzz_seed_writer)
#   fuzz_doc_render  the same documents (one holds every kind of object: tables, a text box, an
#                    equation, a button, pictures kept in files, data and the document, a line;
#                    two name a next file, "input.qel" and "next.qel", the names the target saves
#                    its input under)
#   fuzz_font_file   font files written by our font writer (fuzz_seed_writer)
#   fuzz_inflate     raw deflate streams made by python3's zlib, after the target's two
#                    request-size bytes
#   fuzz_text_import texts encoded by python3's johab and euc_kr codecs and as 16-bit units,
#                    after the target's flags byte
#   fuzz_prn_desc    the printer description files the build writes
#   fuzz_dir_cache   directory-tree caches written by python3 from the cache's byte layout
#   fuzz_worksheet   the worksheet test fixtures (tests/storage/wks_fixtures.py), after the
#                    target's mode-and-room byte, once for text and once for table mode
#   fuzz_eqn_script  equation scripts using every construct of the script language
#   fuzz_gif         the GIF decoder test samples (tests/objects/gif_samples.py, needs PIL)
#   fuzz_eps_header  an EPS header with its box at the end and a preview
#   fuzz_plot        an HP-GL plot and a Lotus PIC graph using every command, after the target's
#                    format and size bytes
#   fuzz_pictures    the picture test samples (tests/objects/picture_samples.py), after the
#                    target's name byte
#   fuzz_tips        the tip sets of data/tips converted to Johab by iconv, a header-only set and
#                    a set with CR-LF lines, blank-indented tip starts and picture lines
#   fuzz_spell_dics  a main dictionary, its information file and a confusable-word dictionary
#                    compiled by qel_spell_compiler from small sources, a small English
#                    dictionary, header-only files of the other kinds and a one-word semi
#                    dictionary of quick correction, after the target's selector bytes
#   fuzz_spell_text  paragraphs of Hangul, Hanja, English, digits, brackets and sentence marks as
#                    16-bit text codes (Hangul by python3's johab codec, Hanja from euc_kr places),
#                    after the target's option byte
#
#   fuzz_settings    qel.cfg made by make_qel_cfg from the installation's source and a variant of
#                    it, and a window settings file, after the target's file byte
#
#   fuzz_office_files  an anniversary list and an add-on list written by python3, and recent-files
#                    histories written by the program's history writer (fuzz_seed_writer): the
#                    bytes after the signature, whole records with and without the list after them
#
#   fuzz_dict_file   small compressed dictionaries of both key modes written by the independent
#                    writer of the dictionary tests (tests/lang/dict/dict_oracle.py), after the
#                    target's mode byte
#
#   tests/fuzz/make_corpus.sh <fuzz build directory, configured with -DQEL_FUZZ=ON>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 <fuzz build directory>}
corpus=$here/corpus

cmake --build "$build" --target fuzz_seed_writer
# Only the seeds this script writes are made anew; the targets whose seeds it does not write
# (fuzz_dbf_source, fuzz_dict_window, fuzz_hanja_dic, fuzz_pasted_text, fuzz_quick_finder) keep theirs.
written=(fuzz_doc_reader fuzz_doc_render fuzz_font_file fuzz_inflate fuzz_text_import fuzz_prn_desc fuzz_dir_cache
    fuzz_worksheet fuzz_eqn_script fuzz_gif fuzz_plot fuzz_eps_header fuzz_pictures fuzz_spell_dics fuzz_tips
    fuzz_office_files fuzz_spell_text fuzz_dict_file fuzz_settings)
for target in "${written[@]}"; do
    rm -rf "${corpus:?}/$target"
    mkdir -p "$corpus/$target"
done
"$build/tests/fuzz/fuzz_seed_writer" "$corpus/fuzz_doc_reader" "$corpus/fuzz_font_file" "$corpus/fuzz_office_files" >/dev/null
cp "$corpus/fuzz_doc_reader/"* "$corpus/fuzz_doc_render/"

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
python3 - "$corpus/fuzz_text_import" <<'EOF'
import sys

out = sys.argv[1]
text = "한글 문서입니다. 이것은 줄이 긴 문장으로 다음 줄과 이어집니다,\r\n  다음 줄\r\n\r\nEnglish\ttab\n\x1a"
seeds = {
    # name: (flags | code set << 4, bytes)
    "johab_lines": (0x09, text.encode("johab")),
    "ks_paragraphs": (0x18, text.encode("euc_kr")),
    "english": (0x0B, b"Plain text\twith tab\r\n\x9b\xb3 code page\n"),
    "two_byte": (0x24, text.replace("\x1a", "").encode("utf-16-le") + b"\x1a\x00"),
}
for name, (flags, data) in seeds.items():
    with open(f"{out}/{name}.bin", "wb") as f:
        f.write(bytes([flags]) + data)
EOF
cmake --build "$build" --target qelx_printers
cp "$build"/qelx/drv/*.pdr "$corpus/fuzz_prn_desc/"

python3 - "$corpus/fuzz_dir_cache" <<'EOF'
import struct
import sys

out = sys.argv[1]


def node(name, prev, nxt, child, parent, flags=0xFF):
    """A node: 252-byte name, 2 + 1 spare bytes, flags, then four signed 16-bit links."""
    return name.ljust(252, b"\0") + b"\0\0\0" + bytes([flags]) + struct.pack("<4h", prev, nxt, child, parent)


def cache(nodes):
    return struct.pack("<H", len(nodes)) + b"".join(nodes)


hangul = "문서".encode("utf-8")
seeds = {
    "root": cache([node(b"~/", -1, -1, -1, -1)]),
    # ~/a with children b and c; c collapsed with child d; ~/e after a.
    "tree": cache([
        node(b"~/", -1, -1, 1, -1),
        node(b"a", 0, 5, 2, 0),
        node(b"b", 1, 3, -1, 1),
        node(b"c", 2, -1, 4, 1, flags=0xFE),
        node(hangul, 3, -1, -1, 3),
        node(b"e", 1, -1, -1, 0),
    ]),
    "cycle": cache([node(b"~/", -1, -1, 1, -1), node(b"a", 0, 2, -1, 0), node(b"b", 1, 1, -1, 0)]),
}
for name, data in seeds.items():
    with open(f"{out}/{name}.bin", "wb") as f:
        f.write(data)
EOF
sheets=$(mktemp -d)
python3 "$here/../storage/wks_fixtures.py" "$sheets"
for sheet in file_order.wk1 column_order.wk1 by_column.wks; do
    (printf '\x00' && cat "$sheets/$sheet") >"$corpus/fuzz_worksheet/$sheet"
    (printf '\x51' && cat "$sheets/$sheet") >"$corpus/fuzz_worksheet/table_$sheet"
done
rm -rf "$sheets"

eqn=0
for script in '{a+b} over c' 'sum from i=1 to n x_i^2' 'int from 0 to 1 sqrt {1-x^2}' \
    'LEFT ( pile{a#b#c} RIGHT )' 'pmatrix{col{a#b} rcol{c#d}}' 'matrix{a&b#c&d}' \
    'cases{x & x>0 # -x & "otherwise"}' 'SCALE 50 rel -> a b not = hat xyz' 'rm sinx Alpha alphabet or y'; do
    printf '%s' "$script" >"$corpus/fuzz_eqn_script/seed$((eqn += 1))"
done

gifs=$(mktemp -d)
python3 "$here/../objects/gif_samples.py" "$gifs"
for gif in pam pam_interlace pil_anim pil_two local_only truncated; do
    cp "$gifs/$gif.gif" "$corpus/fuzz_gif/$gif.gif"
done
rm -rf "$gifs"

printf '\x00\x0aIN;SP2;PU0,0;PD14040,10169;PR;PD100,0,0,100;LBtext\x03;EA1,2;CI5;SP8;PA;PD-5.5,7;UC;' \
    >"$corpus/fuzz_plot/hpgl"
printf '%b' '\x01\x0a\x01\x00\x00\x00\x01\x00\x08\x00\x44\x00\x00\x00\x00\x0C\x7F\x09\x06' \
    '\xB3\xA0\x00\x10\x00\x10\xA2\x0C\x80\x09\x07\x30\x02\x00\x00\x00\x00\x00\x10\x00\x00\x00\x10\x00\x10' \
    '\xA7\x01ab\x00\xAC\x00\x01\x00\x02t\x00\x60' >"$corpus/fuzz_plot/pic"

printf '%s\n' '%!PS-Adobe-3.0 EPSF-3.0' '%%BoundingBox: (atend)' '%%Pages: 1' '%%BeginPreview: 8 2 1 2' '% FF' \
    '% 00' '%%EndPreview' '0 0 moveto' '%%Trailer' '%%BoundingBox: 0 0 612 792' \
    >"$corpus/fuzz_eps_header/atend_preview.eps"

for n in 1 2 3; do
    iconv -f UTF-8 -t JOHAB "$here/../../data/tips/tips_$n.txt" >"$corpus/fuzz_tips/tips_$n.dat"
done
header=$(printf '#한걸음씩' | iconv -f UTF-8 -t JOHAB)
printf '%s\nno tip line\n' "$header" >"$corpus/fuzz_tips/header_only.dat"
printf '%s\r\n .1\r\ntext\r\nIMAGE 10 -5 Step.PCX\r\n\t.2\r\nIMAGE 1 2 ../x.pcx\r\nIMAGE\t3 4\r\nIMAGES 1 1 a\r\n.' \
    "$header" >"$corpus/fuzz_tips/crlf.dat"

du -ab "$corpus"

samples=$(mktemp -d)
/usr/bin/python3 "$here/../objects/picture_samples.py" "$samples" | while read -r name; do
    case $name in wide_*) continue ;; esac
    { if [ "${name%.mac}" != "$name" ]; then printf '\001'; else printf '\000'; fi; cat "$samples/$name"; } \
        > "$corpus/fuzz_pictures/${name%.*}_${name##*.}.bin"
done
rm -rf "$samples"

# The spelling dictionaries: selector 0 main dictionary, 1 information file, 2 confusable words,
# 3 and a second byte for the other kinds.
cmake --build "$build" --target qel_spell_compiler
spell=$(mktemp -d)
printf '# group\tending\tcategories\n' > "$spell/categories.txt"
printf '사과\t5\n사과나무\t5\n가르치\t14,52\n가리키\t14\n몇일\t2!\n깨끗\t4,3!\n' > "$spell/extra.txt"
printf 'explain\t가르치다\t지식을 알려 주다.\nconfusable\t가르치다\t2\t가리키다\nreplace\t몇일\t며칠\n' > "$spell/info.txt"
"$build/devtools/qel_spell_compiler" - "$spell/categories.txt" "$spell/extra.txt" "$spell/info.txt" "$spell" >/dev/null
{ printf '\000'; cat "$spell/natmal3.dic"; } > "$corpus/fuzz_spell_dics/main.bin"
{ printf '\200'; cat "$spell/natmal3.dic"; } > "$corpus/fuzz_spell_dics/main_reporting.bin"
{ printf '\001'; cat "$spell/natmal3.inf"; } > "$corpus/fuzz_spell_dics/info.bin"
{ printf '\002'; cat "$spell/warning.dic"; } > "$corpus/fuzz_spell_dics/warning.bin"
python3 - "$corpus/fuzz_spell_dics" <<'EOF'
import sys

# Header-only files of the other kinds: selector 3, the kind's number, the 128-byte header.
magics = {
    0: (b"QEL Speller Tossi Dictionary File v2.0", b"\x1a\x01\x02\x19\x12"),
    1: (b"QEL Speller Ssikkut Dictionary File v2.0", b"\x1a\x01\x02\x19\x12"),
    2: (b"QEL Speller User Dictionary File v2.0", b"\x1a\x01\xab\x02\xcd\x03"),
    3: (b"QEL Speller English Dictionary File v1.0", b"\x1a\x94\x04\x10\x12"),
    4: (b"QEL Speller Mark Dictionary File v1.0", b"\x1a\x94\x04\x10\x12"),
    5: (b"QEL Speller Replace Buffer File v1.0", b"\x1a\x95\x04\x13\x69"),
}
for kind, (text, tags) in magics.items():
    header = (text + tags).ljust(128, b"\0")
    with open(f"{sys.argv[1]}/other_{kind}.bin", "wb") as f:
        f.write(bytes([3, kind]) + header)
EOF
# A small English dictionary compiled by qel_eng_dic_compiler: selector 3, the kind's number 3.
cmake --build "$build" --target qel_eng_dic_compiler
printf "cat\ncart\ncarts\ncast\ndog\ndon't\ndo's\nnation\nnational\nnationalism\nnationalist\nwe\n'tis\n" \
    > "$spell/english.txt"
"$build/devtools/qel_eng_dic_compiler" "$spell/engdic.dic" "$spell/english.txt" >/dev/null
{ printf '\003\003'; cat "$spell/engdic.dic"; } > "$corpus/fuzz_spell_dics/english.bin"
rm -rf "$spell"
# A semi dictionary of one word for each keyboard (안녕 as 2-set and 3-set keys): selector 5 and 2.
python3 - "$corpus/fuzz_spell_dics/semi.bin" <<'EOF'
import struct
import sys

key = ((0x2E5B * 0x9E5B + 0x3C71) & 0xFFFF) ^ 0xA5C3


def scrambled(words):
    return b"".join(struct.pack("<H", w ^ key) for w in words)


def section(keys):
    backwards = keys[::-1]
    units = [ord(backwards[i]) << 8 | ord(backwards[i + 1]) for i in range(0, len(backwards), 2)]
    # A chain: the first node stands alone at the top, each next one is the first child.
    links = [0x4000 | 0x8000] + [0x8000] * (len(units) - 2) + [0]
    return scrambled([units[0], 0]), scrambled([w for pair in zip(units, links) for w in pair])


two, three = section("dkssud"), section("jfshea")
magic = (b"QEL QCorrect Semi Dictionary File v1.6" + bytes([0x1A, 0x11, 0x22, 0x11, 0x22])).ljust(54, b"\0")
counts = [0] * 15
counts[10], counts[5] = len(two[0]) // 4, len(two[1]) // 4
counts[11], counts[6] = len(three[0]) // 4, len(three[1]) // 4
offsets = [128, 128 + len(two[0]) + len(two[1]), 0, 0, 0]
header = magic + struct.pack("<15H", *counts) + struct.pack("<5I", *offsets) + bytes(24)
with open(sys.argv[1], "wb") as f:
    f.write(bytes([5, 2]) + header + two[0] + two[1] + three[0] + three[1])
EOF

# Paragraphs for the check loop: an option byte, then each code high byte first.
mkdir -p "$corpus/fuzz_spell_text"
python3 - "$corpus/fuzz_spell_text" <<'EOF'
import sys


def code(ch):
    if ord(ch) < 0x80:
        return ord(ch)
    if 0xAC00 <= ord(ch) <= 0xD7A3:
        return int.from_bytes(ch.encode("johab"), "big")
    ks = ch.encode("euc_kr")
    if 0xCA <= ks[0] <= 0xFD:  # Hanja in KS order from 0x4000
        return 0x4000 + (ks[0] - 0xCA) * 94 + (ks[1] - 0xA1)
    return ord(" ")


texts = {
    "plain": (0x05, "학교에서 공부했다. 사과를 먹었다, 깨끗이 학생이다!"),
    "brackets": (0x0F, "사과(apple)를 [학교]는 {漢字} \"나무\"를 '하늘' (열린 괄호 ((겹친))"),
    "english": (0x08, "ABC는 ABC은 NASA를 Nasa는 U.S.A에서 apple을 123을 3.14는"),
    "hanja": (0x01, "大韓民國 學校에 漢字를 學校學校"),
    "repeated": (0x24, "학교 학교 공부공부했다 하늘 하늘. 솔직이 많히 편치"),
}
for name, (flags, text) in texts.items():
    with open(f"{sys.argv[1]}/{name}.bin", "wb") as f:
        f.write(bytes([flags]) + b"".join(code(c).to_bytes(2, "big") for c in text))
EOF

# The office tools' files: the same bytes stand for the user's anniversaries and add-on list.
python3 - "$corpus/fuzz_office_files" <<'EOF'
import sys

dates = ("heading line\n* a comment\n19990101 1 new year\r\n00001225 2 christmas\n-\t0815 3 harvest\n"
         "-  -0401 1 leap four\n0000#x01 1 lettered\n20000140 1 day 40\n")
addons = ("; QEL AddOn Configuration V3.00\n" + "화면보호 =\t흐려짐,,\n\tstars,/usr/bin/stars,-fast\n\n"
          + "덧실행 =\tcalc,/usr/bin/xcalc,,A,,0\n\teditor,/usr/bin/vi,-R,A,icon.ico,1\n\n")
with open(f"{sys.argv[1]}/dates.txt", "wb") as f:
    f.write(dates.encode("johab"))
with open(f"{sys.argv[1]}/addons.ini", "wb") as f:
    f.write(addons.encode("johab"))
EOF

# Compressed dictionaries of both key modes, several blocks and pages each.
mkdir -p "$corpus/fuzz_dict_file"
dicts=$(mktemp -d)
python3 - "$dicts" <<'EOF'
import sys

with open(f"{sys.argv[1]}/latin.txt", "w") as f:
    for n in range(120):
        word = "".join(chr(97 + (n * 7 + k * 3) % 26) for k in range(1 + n % 6))
        text = " ".join(str(97 + (n + k) % 26) for k in range(40 + n * 3))
        f.write(" ".join(str(ord(c)) for c in word) + "\t" + text + "\n")
with open(f"{sys.argv[1]}/hangul.txt", "w") as f:
    for n in range(80):
        word = [0x8861 + 4 * ((n * 5 + k) % 20) + 0x400 * (k % 3) for k in range(1 + n % 3)]
        f.write(" ".join(map(str, word)) + "\t" + " ".join(map(str, word + [1136 + n % 16, 65 + n % 26] * 30)) + "\n")
EOF
for mode in latin hangul; do
    python3 "$here/../lang/dict/dict_oracle.py" write $mode 60 "$dicts/$mode.txt" "$dicts/$mode.dic"
done
{ printf '\x02'; cat "$dicts/latin.dic"; } >"$corpus/fuzz_dict_file/latin"
{ printf '\x03'; cat "$dicts/hangul.dic"; } >"$corpus/fuzz_dict_file/hangul"
rm -rf "$dicts"

# The settings, after the target's file byte: qel.cfg made by the tool that makes the installation's,
# from its source and from one with the screen elements hidden, a paper of the user's size, a start
# directory and a fax prefix (as the user's and as the working directory's file), and the window
# settings in the form the program writes them.
cmake --build "$build" --target make_qel_cfg
mkdir -p "$corpus/fuzz_settings"
settings=$(mktemp -d)
sed -e 's/^screen_elements = .*/screen_elements = 0x83/' -e 's/^default_paper_kind = .*/default_paper_kind = 0/' \
    -e 's/^start_directory =.*/start_directory = letters/' -e 's/^fax_prefix =.*/fax_prefix = 9,/' \
    "$here/../../data/qel_cfg.txt" >"$settings/other.txt"
"$build/devtools/make_qel_cfg" "$here/../../data/qel_cfg.txt" "$settings/installed.cfg"
"$build/devtools/make_qel_cfg" "$settings/other.txt" "$settings/other.cfg"
{ printf '\x00'; cat "$settings/installed.cfg"; } >"$corpus/fuzz_settings/user_cfg"
{ printf '\x01'; cat "$settings/other.cfg"; } >"$corpus/fuzz_settings/work_cfg"
{
    printf '\x02; QEL/X Configuration V1.00\n'
    printf '%s\n' "x = 40" "y = -20" "width = 900" "height = 636" "faxcmd = 1" "faxphone = ##" "faxmail = " \
        "faxetc = " "faxfmt = " "tipswhen = 3" "tipscount = 2" "tipslevel = 1"
} >"$corpus/fuzz_settings/window_ini"
rm -rf "$settings"
