#!/usr/bin/env python3
"""Lists the flag groups of a hunspell-ko dictionary, for writing data/spell/ko_categories.txt by hand.

For each group (the alias number after "/" in ko.dic, or "none") it prints how many words carry it,
a sample of them, and for each flag of the group the first suffix rules of the affix file (strip,
add, condition), which tell the kind of word the group stands for.

Usage: list_ko_groups.py [ko.dic] [ko.aff]
"""

import collections
import sys

dic = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hunspell/ko.dic"
aff = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/hunspell/ko.aff"

aliases = []
rules = collections.defaultdict(list)
with open(aff, encoding="utf-8") as f:
    for line in f:
        parts = line.split()
        if parts[:1] == ["AF"] and len(parts) == 2:
            aliases.append(parts[1])
        elif parts[:1] == ["SFX"] and len(parts) >= 5:
            rules[parts[1]].append(" ".join(parts[2:5]))
aliases = aliases[1:]  # the first AF line gives their number

groups = collections.defaultdict(list)
with open(dic, encoding="utf-8") as f:
    next(f)
    for line in f:
        word, _, flag = line.strip().partition("/")
        groups[flag if flag.isdigit() else "none"].append(word)

for group, words in sorted(groups.items(), key=lambda g: -len(g[1])):
    flags = aliases[int(group) - 1].split(",") if group != "none" else []
    step = max(1, len(words) // 10)
    print(f"group {group}: {len(words)} words, flags {','.join(flags[:12])}{'...' if len(flags) > 12 else ''}")
    print("  words: " + " ".join(words[::step][:10]))
    for flag in flags[:3]:
        print(f"  flag {flag}: " + "; ".join(rules[flag][:4]))
