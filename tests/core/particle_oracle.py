#!/usr/bin/env python3
"""The particle forms that fit after each Hangul syllable, U+AC00 to U+D7A3, one line each:

    syllable 은|는 을|를 이|가 과|와 으로|로

The final consonant is (U - 0xAC00) mod 28: 0 none, 8 rieul. A final consonant takes the first
form of each pair; no final consonant or rieul takes 로, any other final 으로.
"""

RIEUL = 8
for code in range(0xAC00, 0xD7A4):
    final = (code - 0xAC00) % 28
    pairs = [("은", "는"), ("을", "를"), ("이", "가"), ("과", "와")]
    forms = [first if final else second for first, second in pairs]
    forms.append("로" if final in (0, RIEUL) else "으로")
    print(chr(code), *forms)
