"""Pinyin initials of a name, from the Unihan readings that the unicode-data package ships.

Only the first letter of each character is needed. Readings of characters that TCM names
pronounce otherwise than their most common reading are fixed here.
"""
import bz2
import unicodedata

_UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"

# Readings used in medical names (人参 shen, 白术 zhu, 厚朴 po, 阿胶 e, 调经 tiao, 咳嗽 ke, 肺俞 shu,
# 膀胱 pang, 川芎 xiong, 淡豆豉 chi, 桑螵蛸 xiao, 大椎 zhui, 膻中 dan ...): a clinician types the initials
# of the name as it is read, not of the character's most common reading.
_OVERRIDE = {
    "参": "S", "术": "Z", "朴": "P", "阿": "E", "调": "T", "行": "X", "重": "Z",
    "长": "C", "藏": "Z", "蛤": "G", "解": "J", "苡": "Y", "薄": "B", "数": "S",
    "便": "B", "血": "X", "地": "D", "着": "Z", "乐": "L", "露": "L", "差": "C",
    "大": "D", "秘": "M", "泻": "X", "溺": "N", "汗": "H", "会": "H", "区": "Q",
    "柏": "B", "曲": "Q", "脏": "Z", "呕": "O", "强": "Q", "肖": "X",
    "咳": "K", "俞": "S", "膀": "P", "芎": "X", "豉": "C", "蛸": "X", "椎": "Z", "膻": "D", "攒": "C",
}
# Words whose reading differs from the characters' own in the names (恶寒 wu han but 恶心 e xin, 枳壳
# zhi qiao, 金匮 jin gui): the longest word that matches at a place wins.
_WORDS = {
    "恶寒": "WH", "恶风": "WF", "恶热": "WR", "枳壳": "ZQ", "金匮": "JG",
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
    i = 0
    while i < len(name):
        word = next((w for w in sorted(_WORDS, key=len, reverse=True) if name.startswith(w, i)), None)
        if word:
            out.append(_WORDS[word])
            i += len(word)
            continue
        ch = name[i]
        if ch in _OVERRIDE:
            out.append(_OVERRIDE[ch])
        elif ch in t:
            out.append(t[ch])
        elif ch.isascii() and ch.isalnum():
            out.append(ch.upper())
        i += 1
    return "".join(out)
