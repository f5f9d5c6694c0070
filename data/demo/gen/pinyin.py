"""Pinyin initials of a name, from the Unihan readings that the unicode-data package ships.

Only the first letter of each character is needed. Readings of characters that TCM names
pronounce otherwise than their most common reading are fixed here.
"""
import bz2
import unicodedata

_UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"

# Readings used in medical names (人参 shen, 白术 zhu, 厚朴 po, 阿胶 e, 调经 tiao ...).
_OVERRIDE = {
    "参": "S", "术": "Z", "朴": "P", "阿": "E", "调": "T", "行": "X", "重": "Z",
    "长": "C", "藏": "Z", "蛤": "G", "解": "J", "苡": "Y", "薄": "B", "数": "S",
    "便": "B", "血": "X", "地": "D", "着": "Z", "乐": "L", "露": "L", "差": "C",
    "大": "D", "秘": "M", "泻": "X", "溺": "N", "汗": "H", "会": "H", "区": "Q",
    "柏": "B", "曲": "Q", "脏": "Z", "呕": "O", "强": "Q", "肖": "X",
}

_table = None


def _load():
    global _table
    if _table is not None:
        return _table
    _table = {}
    with bz2.open(_UNIHAN, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 3 or parts[1] != "kMandarin":
                continue
            ch = chr(int(parts[0][2:], 16))
            reading = parts[2].split()[0]
            base = unicodedata.normalize("NFD", reading)[0].upper()
            _table[ch] = base
    return _table


def initials(name: str) -> str:
    t = _load()
    out = []
    for ch in name:
        if ch in _OVERRIDE:
            out.append(_OVERRIDE[ch])
        elif ch in t:
            out.append(t[ch])
        elif ch.isascii() and ch.isalnum():
            out.append(ch.upper())
    return "".join(out)
