"""Clinic price list: herbs (RMB per gram, plausible retail prices of decoction pieces in 2024),
patent medicines (per pack), consumables, decoction services, therapy items and acupoints."""
import re

# name, price per g, default dose (g), usage note
HERBS = [
    ("甘草", 0.08, "6", ""), ("炙甘草", 0.10, "6", ""), ("黄芪", 0.12, "15", ""),
    ("人参", 1.20, "6", "另煎兑服"), ("党参", 0.25, "12", ""), ("太子参", 0.40, "12", ""),
    ("西洋参", 1.50, "6", "另煎兑服"), ("白术", 0.15, "10", ""), ("苍术", 0.10, "9", ""),
    ("茯苓", 0.08, "12", ""), ("茯神", 0.20, "12", ""), ("猪苓", 0.30, "10", ""),
    ("泽泻", 0.06, "10", ""), ("薏苡仁", 0.04, "30", ""), ("山药", 0.10, "15", ""),
    ("白扁豆", 0.05, "12", ""), ("莲子", 0.10, "10", ""), ("大枣", 0.04, "10", ""),
    ("当归", 0.25, "10", ""), ("川芎", 0.12, "6", ""), ("白芍", 0.10, "12", ""),
    ("赤芍", 0.12, "10", ""), ("熟地黄", 0.10, "15", ""), ("生地黄", 0.08, "15", ""),
    ("阿胶", 3.50, "9", "烊化兑服"), ("龙眼肉", 0.15, "10", ""), ("枸杞子", 0.20, "12", ""),
    ("山茱萸", 0.30, "10", ""), ("牡丹皮", 0.12, "10", ""), ("柴胡", 0.25, "10", ""),
    ("陈皮", 0.06, "6", ""), ("橘红", 0.15, "6", ""), ("法半夏", 0.30, "9", ""),
    ("天麻", 1.50, "10", ""), ("钩藤", 0.15, "12", "后下"), ("石决明", 0.03, "20", "先煎"),
    ("栀子", 0.08, "10", ""), ("黄芩", 0.12, "10", ""), ("黄连", 0.80, "5", ""),
    ("黄柏", 0.10, "10", ""), ("龙胆", 0.20, "6", ""), ("牛膝", 0.10, "12", ""),
    ("川牛膝", 0.12, "10", ""), ("杜仲", 0.15, "10", ""), ("益母草", 0.04, "15", ""),
    ("桑寄生", 0.08, "15", ""), ("首乌藤", 0.05, "15", ""), ("代赭石", 0.02, "30", "先煎"),
    ("龙骨", 0.10, "20", "先煎"), ("牡蛎", 0.03, "20", "先煎"), ("龟甲", 0.80, "15", "先煎"),
    ("玄参", 0.08, "12", ""), ("天冬", 0.20, "12", ""), ("麦冬", 0.25, "12", ""),
    ("川楝子", 0.06, "10", ""), ("麦芽", 0.03, "15", ""), ("茵陈", 0.05, "15", ""),
    ("荆芥", 0.06, "10", ""), ("防风", 0.30, "10", ""), ("羌活", 0.40, "10", ""),
    ("独活", 0.12, "10", ""), ("前胡", 0.12, "10", ""), ("枳壳", 0.06, "10", ""),
    ("枳实", 0.08, "10", ""), ("桔梗", 0.12, "6", ""), ("麻黄", 0.06, "6", ""),
    ("桂枝", 0.05, "10", ""), ("苦杏仁", 0.10, "10", "后下"), ("桑叶", 0.04, "10", ""),
    ("菊花", 0.20, "10", ""), ("连翘", 0.15, "10", ""), ("金银花", 0.50, "15", ""),
    ("薄荷", 0.06, "6", "后下"), ("芦根", 0.04, "15", ""), ("淡竹叶", 0.05, "10", ""),
    ("淡豆豉", 0.06, "10", ""), ("牛蒡子", 0.08, "10", ""), ("砂仁", 0.80, "6", "后下"),
    ("木香", 0.10, "6", "后下"), ("香附", 0.07, "10", ""), ("远志", 0.40, "6", ""),
    ("酸枣仁", 0.80, "15", ""), ("生姜", 0.03, "6", ""), ("干姜", 0.08, "6", ""),
    ("制附子", 0.15, "9", "先煎久煎"), ("肉桂", 0.15, "3", "后下"), ("鹿角胶", 3.00, "6", "烊化兑服"),
    ("龟甲胶", 4.00, "9", "烊化兑服"), ("菟丝子", 0.12, "12", ""), ("车前子", 0.06, "12", "包煎"),
    ("瞿麦", 0.04, "10", ""), ("萹蓄", 0.04, "10", ""), ("滑石", 0.02, "15", "包煎"),
    ("川木通", 0.06, "6", ""), ("大黄", 0.08, "6", "后下"), ("灯心草", 0.20, "3", ""),
    ("高良姜", 0.06, "6", ""), ("饴糖", 0.03, "30", "烊化兑服"), ("北沙参", 0.25, "12", ""),
    ("南沙参", 0.10, "12", ""), ("冰糖", 0.02, "5", ""), ("玉竹", 0.10, "12", ""),
    ("吴茱萸", 0.40, "3", ""), ("山楂", 0.04, "12", ""), ("六神曲", 0.03, "10", ""),
    ("莱菔子", 0.04, "10", ""), ("葛根", 0.05, "15", ""), ("火麻仁", 0.06, "15", ""),
    ("厚朴", 0.08, "10", ""), ("蜂蜜", 0.05, "15", "兑服"), ("紫菀", 0.08, "10", ""),
    ("百部", 0.10, "9", ""), ("白前", 0.15, "10", ""), ("石膏", 0.01, "30", "先煎"),
    ("知母", 0.10, "10", ""), ("桑白皮", 0.05, "12", ""), ("瓜蒌子", 0.10, "12", ""),
    ("浙贝母", 0.35, "10", ""), ("紫苏子", 0.06, "10", ""), ("芥子", 0.06, "6", ""),
    ("五味子", 0.30, "6", ""), ("桃仁", 0.15, "10", ""), ("红花", 0.50, "6", ""),
    ("细辛", 0.40, "3", ""), ("秦艽", 0.30, "10", ""), ("藁本", 0.15, "6", ""),
    ("蔓荆子", 0.10, "10", ""), ("木瓜", 0.06, "9", ""), ("草果", 0.15, "6", ""),
    ("大腹皮", 0.04, "10", ""), ("五灵脂", 0.10, "10", "包煎"), ("乌药", 0.06, "10", ""),
    ("延胡索", 0.25, "10", ""), ("小茴香", 0.06, "6", ""), ("没药", 0.15, "5", ""),
    ("蒲黄", 0.20, "10", "包煎"), ("升麻", 0.15, "6", ""), ("地骨皮", 0.15, "12", ""),
    ("青蒿", 0.04, "10", "后下"), ("广藿香", 0.04, "10", "后下"), ("益智仁", 0.20, "10", ""),
    ("桑螵蛸", 0.60, "10", ""), ("石菖蒲", 0.15, "10", ""), ("射干", 0.10, "10", ""),
    ("乌梅", 0.10, "6", ""), ("丹参", 0.08, "15", ""), ("苦参", 0.05, "9", ""),
    ("夏枯草", 0.06, "15", ""), ("决明子", 0.04, "15", ""), ("珍珠母", 0.03, "25", "先煎"),
    ("合欢皮", 0.06, "12", ""), ("柏子仁", 0.25, "10", ""), ("鸡内金", 0.20, "10", ""),
    ("佛手", 0.15, "10", ""), ("蒲公英", 0.04, "15", ""), ("板蓝根", 0.05, "15", ""),
    ("鱼腥草", 0.04, "20", "后下"), ("补骨脂", 0.10, "10", ""), ("淫羊藿", 0.10, "10", ""),
    ("续断", 0.10, "12", ""), ("威灵仙", 0.10, "10", ""), ("鸡血藤", 0.05, "15", ""),
    ("白芷", 0.08, "10", ""), ("紫苏叶", 0.06, "10", "后下"), ("竹茹", 0.08, "10", ""),
    ("艾叶", 0.04, "6", ""), ("郁金", 0.12, "10", ""), ("丁香", 0.15, "3", ""),
    ("三棱", 0.06, "10", ""), ("赤石脂", 0.03, "12", "先煎"), ("芒硝", 0.02, "10", "冲服"),
    ("牵牛子", 0.05, "6", ""), ("巴豆霜", 0.50, "0.2", "入丸散"), ("醋甘遂", 0.30, "1", "入丸散"),
    ("醋京大戟", 0.20, "2", ""), ("海藻", 0.06, "10", ""), ("醋芫花", 0.30, "2", ""),
    ("制川乌", 0.10, "3", "先煎久煎"), ("制草乌", 0.10, "3", "先煎久煎"), ("瓜蒌", 0.06, "15", ""),
    ("瓜蒌皮", 0.06, "10", ""), ("天花粉", 0.06, "12", ""), ("川贝母", 8.00, "2", "研粉冲服"),
    ("白蔹", 0.10, "10", ""), ("白及", 0.40, "10", ""), ("藜芦", 0.20, "0.3", "入丸散"),
    ("制硫黄", 0.05, "1.5", "入丸散"),
    # Added later, at the end so that the ids of the items above stay.
    ("水牛角", 0.10, "30", "先煎"), ("青皮", 0.08, "6", ""),
]

# Items the incompatibility lists name but the clinic does not dispense: kept as herb rows with
# flag -1 so that the pairs refer to real item ids, and out of the price list. 犀角 is no item at
# all (its trade is banned); the clinic dispenses 水牛角 in its place.
NOT_STOCKED = [("水银", "0.1"), ("砒霜", "0.01"), ("狼毒", "1"), ("密陀僧", "0.5"),
               # Food items of classical compositions the patient brings (粳米 of 白虎汤, 鸡子黄 of
               # 黄连阿胶汤): named by the formula library, not sold. Added later, at the end.
               ("粳米", "9"), ("鸡子黄", "")]

# 十八反 and 十九畏 after the classical verses (《儒门事亲》 十八反歌, 《医经小学》 十九畏歌), by family:
# a verse names a herb, the pair holds for every form of it (processed pieces, parts of the plant,
# the kinds the name covers). A family lists every form a clinic may stock; the pairs take the
# forms that are items. The 参 of 藜芦 are the ones whose pharmacopoeia entries carry the 藜芦
# restriction (党参 and 西洋参 included; 太子参 carries none). 土贝母 is no 贝母 (another plant), 白附子
# no 附子. 水牛角 stands for 犀角 and keeps its restraint; 乌头 covers 附子 there too, the same plant.
FAMILIES = {
    "甘草": ["甘草", "炙甘草"],
    "甘遂": ["甘遂", "醋甘遂"],
    "大戟": ["京大戟", "醋京大戟", "红大戟"],
    "海藻": ["海藻"],
    "芫花": ["芫花", "醋芫花"],
    "乌头": ["生川乌", "制川乌", "生草乌", "制草乌", "附子", "制附子", "黑顺片", "白附片", "淡附片",
             "炮附片"],
    "半夏": ["半夏", "生半夏", "法半夏", "姜半夏", "清半夏"],
    "瓜蒌": ["瓜蒌", "瓜蒌皮", "瓜蒌子", "炒瓜蒌子", "天花粉"],
    "贝母": ["川贝母", "浙贝母", "平贝母", "伊贝母", "湖北贝母"],
    "白蔹": ["白蔹"],
    "白及": ["白及"],
    "藜芦": ["藜芦"],
    "诸参": ["人参", "红参", "人参叶", "党参", "西洋参", "北沙参", "南沙参", "丹参", "玄参", "苦参"],
    "细辛": ["细辛"],
    "芍药": ["白芍", "炒白芍", "赤芍"],
    "硫黄": ["硫黄", "制硫黄"],
    "朴硝": ["芒硝", "朴硝", "玄明粉"],
    "水银": ["水银"],
    "砒霜": ["砒霜", "砒石"],
    "狼毒": ["狼毒"],
    "密陀僧": ["密陀僧"],
    "巴豆": ["巴豆", "巴豆霜"],
    "牵牛": ["牵牛子", "炒牵牛子"],
    "丁香": ["丁香", "母丁香"],
    "郁金": ["郁金"],
    "犀角": ["犀角", "水牛角"],
    "三棱": ["三棱", "醋三棱"],
    "官桂": ["肉桂", "官桂"],
    "赤石脂": ["赤石脂"],
    "人参": ["人参", "红参", "人参叶"],
    "五灵脂": ["五灵脂", "醋五灵脂"],
}
FAMILY_PAIRS = (
    [("甘草", h) for h in ["甘遂", "大戟", "海藻", "芫花"]]
    + [("乌头", h) for h in ["半夏", "瓜蒌", "贝母", "白蔹", "白及"]]
    + [("藜芦", h) for h in ["诸参", "细辛", "芍药"]]
    + [("硫黄", "朴硝"), ("水银", "砒霜"), ("狼毒", "密陀僧"), ("巴豆", "牵牛"), ("丁香", "郁金"),
       ("乌头", "犀角"), ("朴硝", "三棱"), ("官桂", "赤石脂"), ("人参", "五灵脂")]
)


def _herb_hint():
    items = [h[0] for h in HERBS] + [h[0] for h in NOT_STOCKED]
    out = []
    for fa, fb in FAMILY_PAIRS:
        a = [n for n in FAMILIES[fa] if n in items]
        b = [n for n in FAMILIES[fb] if n in items]
        assert a and b, (fa, fb)
        out += [(x, y) for x in a for y in b]
    assert len(out) == len(set(out))
    return out


HERB_HINT = _herb_hint()

# Dose ranges in g a day (中国药典 2020, 用法与用量) of the items; 川贝母 as powder (一次1～2g), 藜芦
# (not in the pharmacopoeia) after the 中药学 textbook. Items without a range (饴糖, 冰糖, 六神曲,
# 龙骨, 茯神, 五灵脂) are not checked. Default doses, the clinic's own formulas and the adjustments
# keep within every range; classical formulas keep their textbook doses except for the toxic items
# (TOXIC), which stay within range (pills: at most the upper bound a day).
DOSE_RANGES = {
    "甘草": (2, 10), "炙甘草": (2, 10), "黄芪": (9, 30), "人参": (3, 9), "党参": (9, 30),
    "太子参": (9, 30), "西洋参": (3, 6), "白术": (6, 12), "苍术": (3, 9), "茯苓": (10, 15),
    "猪苓": (6, 12), "泽泻": (6, 10), "薏苡仁": (9, 30), "山药": (15, 30), "白扁豆": (9, 15),
    "莲子": (6, 15), "大枣": (6, 15), "当归": (6, 12), "川芎": (3, 10), "白芍": (6, 15),
    "赤芍": (6, 12), "熟地黄": (9, 15), "生地黄": (10, 15), "阿胶": (3, 9), "龙眼肉": (9, 15),
    "枸杞子": (6, 12), "山茱萸": (6, 12), "牡丹皮": (6, 12), "柴胡": (3, 10), "陈皮": (3, 10),
    "橘红": (3, 10), "法半夏": (3, 9), "天麻": (3, 10), "钩藤": (3, 12), "石决明": (6, 20),
    "栀子": (6, 10), "黄芩": (3, 10), "黄连": (2, 5), "黄柏": (3, 12), "龙胆": (3, 6),
    "牛膝": (5, 12), "川牛膝": (5, 10), "杜仲": (6, 10), "益母草": (9, 30), "桑寄生": (9, 15),
    "首乌藤": (9, 15), "代赭石": (9, 30), "牡蛎": (9, 30), "龟甲": (9, 24), "玄参": (9, 15),
    "天冬": (6, 12), "麦冬": (6, 12), "川楝子": (5, 10), "麦芽": (10, 15), "茵陈": (6, 15),
    "荆芥": (5, 10), "防风": (5, 10), "羌活": (3, 10), "独活": (3, 10), "前胡": (3, 10),
    "枳壳": (3, 10), "枳实": (3, 10), "桔梗": (3, 10), "麻黄": (2, 10), "桂枝": (3, 10),
    "苦杏仁": (5, 10), "桑叶": (5, 10), "菊花": (5, 10), "连翘": (6, 15), "金银花": (6, 15),
    "薄荷": (3, 6), "芦根": (15, 30), "淡竹叶": (6, 10), "淡豆豉": (6, 12), "牛蒡子": (6, 12),
    "砂仁": (3, 6), "木香": (3, 6), "香附": (6, 10), "远志": (3, 10), "酸枣仁": (10, 15),
    "生姜": (3, 10), "干姜": (3, 10), "制附子": (3, 15), "肉桂": (1, 5), "鹿角胶": (3, 6),
    "龟甲胶": (3, 9), "菟丝子": (6, 12), "车前子": (9, 15), "瞿麦": (9, 15), "萹蓄": (9, 15),
    "滑石": (10, 20), "川木通": (3, 6), "大黄": (3, 15), "灯心草": (1, 3), "高良姜": (3, 6),
    "北沙参": (5, 12), "南沙参": (9, 15), "玉竹": (6, 12), "吴茱萸": (2, 5), "山楂": (9, 12),
    "莱菔子": (5, 12), "葛根": (10, 15), "火麻仁": (10, 15), "厚朴": (3, 10), "蜂蜜": (15, 30),
    "紫菀": (5, 10), "百部": (3, 9), "白前": (3, 10), "石膏": (15, 60), "知母": (6, 12),
    "桑白皮": (6, 12), "瓜蒌子": (9, 15), "浙贝母": (5, 10), "紫苏子": (3, 10), "芥子": (3, 9),
    "五味子": (2, 6), "桃仁": (5, 10), "红花": (3, 10), "细辛": (1, 3), "秦艽": (3, 10),
    "藁本": (3, 10), "蔓荆子": (5, 10), "木瓜": (6, 9), "草果": (3, 6), "大腹皮": (5, 10),
    "乌药": (6, 10), "延胡索": (3, 10), "小茴香": (3, 6), "没药": (3, 5), "蒲黄": (5, 10),
    "升麻": (3, 10), "地骨皮": (9, 15), "青蒿": (6, 12), "广藿香": (3, 10), "益智仁": (3, 10),
    "桑螵蛸": (5, 10), "石菖蒲": (3, 10), "射干": (3, 10), "乌梅": (6, 12), "丹参": (10, 15),
    "苦参": (4.5, 9), "夏枯草": (9, 15), "决明子": (9, 15), "珍珠母": (10, 25), "合欢皮": (6, 12),
    "柏子仁": (3, 10), "鸡内金": (3, 10), "佛手": (3, 10), "蒲公英": (10, 15), "板蓝根": (9, 15),
    "鱼腥草": (15, 25), "补骨脂": (6, 10), "淫羊藿": (6, 10), "续断": (9, 15), "威灵仙": (6, 10),
    "鸡血藤": (9, 15), "白芷": (3, 10), "紫苏叶": (5, 10), "竹茹": (5, 10), "艾叶": (3, 9),
    "郁金": (3, 10), "丁香": (1, 3), "三棱": (5, 10), "赤石脂": (9, 12), "芒硝": (6, 12),
    "牵牛子": (3, 6), "巴豆霜": (0.1, 0.3), "醋甘遂": (0.5, 1.5), "醋京大戟": (1.5, 3),
    "海藻": (6, 12), "醋芫花": (1.5, 3), "制川乌": (1.5, 3), "制草乌": (1.5, 3), "瓜蒌": (9, 15),
    "瓜蒌皮": (6, 10), "天花粉": (10, 15), "川贝母": (1, 2), "白蔹": (5, 10), "白及": (6, 15),
    "藜芦": (0.3, 0.6), "制硫黄": (1.5, 3), "水牛角": (15, 30), "青皮": (3, 10),
}
# Items the pharmacopoeia marks 有毒, 有小毒 or 有大毒 (藜芦 after the textbook).
TOXIC = {"法半夏", "制附子", "制川乌", "制草乌", "吴茱萸", "细辛", "苦杏仁", "川楝子", "醋甘遂",
         "醋京大戟", "醋芫花", "巴豆霜", "牵牛子", "制硫黄", "艾叶", "藜芦"}

# name, price per pack, use unit, sale unit, spec, usage
PATENT = [
    ("六味地黄丸(浓缩丸)", 22.0, "丸", "瓶", "200丸/瓶", "口服，一次8丸，一日3次"),
    ("逍遥丸", 18.0, "丸", "瓶", "200丸/瓶", "口服，一次8丸，一日3次"),
    ("归脾丸", 20.0, "丸", "瓶", "200丸/瓶", "口服，一次8丸，一日3次"),
    ("藿香正气水", 15.0, "支", "盒", "10ml×10支", "口服，一次5-10ml，一日2次"),
    ("连花清瘟胶囊", 28.0, "粒", "盒", "0.35g×36粒", "口服，一次4粒，一日3次"),
    ("板蓝根颗粒", 12.0, "袋", "盒", "10g×20袋", "开水冲服，一次1袋，一日3次"),
    ("感冒清热颗粒", 16.0, "袋", "盒", "12g×10袋", "开水冲服，一次1袋，一日2次"),
    ("银翘解毒片", 10.0, "片", "盒", "0.5g×24片", "口服，一次4片，一日3次"),
    ("香砂养胃丸", 19.0, "袋", "盒", "9g×10袋", "口服，一次1袋（9g），一日2次"),
    ("保和丸", 14.0, "丸", "瓶", "200丸/瓶", "口服，一次8丸，一日2次"),
    ("补中益气丸", 21.0, "丸", "瓶", "200丸/瓶", "口服，一次8丸，一日3次"),
    ("金匮肾气丸", 26.0, "丸", "瓶", "360丸/瓶", "口服，一次20丸，一日2次"),
    ("乌鸡白凤丸", 32.0, "丸", "盒", "9g×10丸", "口服，一次1丸，一日2次"),
    ("益母草颗粒", 15.0, "袋", "盒", "15g×10袋", "开水冲服，一次1袋，一日2次"),
    ("复方丹参滴丸", 30.0, "丸", "盒", "27mg×180丸", "口服，一次10丸，一日3次"),
    ("牛黄解毒片", 8.0, "片", "盒", "24片", "口服，一次3片，一日2次"),
    ("通宣理肺丸", 16.0, "丸", "盒", "7g×10丸", "口服，一次2丸，一日2次"),
    ("小儿消食片", 14.0, "片", "盒", "0.3g×36片", "口服，1-3岁一次2-4片，一日3次"),
    ("健胃消食片", 13.0, "片", "盒", "0.8g×32片", "口服，一次3片，一日3次"),
    ("参苓白术颗粒", 24.0, "袋", "盒", "6g×10袋", "开水冲服，一次1袋，一日3次"),
]

# name, price, unit, sale unit, spec
CONSUMABLES = [
    ("一次性无菌针灸针", 0.30, "支", "盒", "0.30×40mm 100支"),
    ("艾条", 3.00, "支", "盒", "1.8×20cm 10支"),
    ("医用棉签", 2.00, "包", "包", "50支"),
    ("酒精棉球", 3.00, "瓶", "瓶", "75%乙醇 100粒"),
    ("一次性医用手套", 0.50, "副", "盒", "100副"),
    ("一次性煎药袋", 0.20, "个", "包", "200ml 100个"),
]

# Decoction services, charged per dose (priced items of class "1" named as the decoction option).
DECOCTION = [("代煎汤剂", 3.00), ("代煎颗粒剂", 8.00), ("代煎膏剂", 30.00)]

# Acupoints: name, location (for the dictionary only the name is used).
ACUPOINTS = [
    "百会", "四神聪", "风池", "太阳", "印堂", "安眠", "合谷", "曲池", "外关", "列缺", "大椎",
    "风门", "肺俞", "尺泽", "鱼际", "中脘", "足三里", "内关", "天枢", "关元", "气海", "三阴交",
    "血海", "太冲", "行间", "太溪", "肾俞", "命门", "脾俞", "胃俞", "肝俞", "心俞", "神门",
    "阴陵泉", "丰隆", "公孙", "上巨虚", "委中", "阳陵泉", "膈俞", "地机", "次髎", "涌泉",
    "照海", "支沟", "大肠俞", "期门", "膻中", "中极", "腰阳关", "四缝", "攒竹",
    # Ear points (耳穴, after GB/T 13734), added later at the end so that the ids above stay.
    "耳神门", "耳穴肝", "耳穴肾", "耳背沟", "耳尖", "皮质下",
]

# The clinic's price of a needled point (per point and session) and of a pressed ear point.
ACU_PRICE, EAR_PRICE = 5.0, 3.0


def acu_price(name):
    return EAR_PRICE if name in ACU_EAR else ACU_PRICE


ACU_EAR = ["耳神门", "耳穴肝", "耳穴肾", "耳背沟", "耳尖", "皮质下"]

# Therapy items: name, class, price per session, minutes. The classes are those the price list and the
# money reports know: 针灸 (needles), 艾灸 (moxibustion) and 护理 for every other care (cupping, massage,
# scraping, fumigation ...); 疾病针灸 is the class of the acupuncture plans.
THERAPY_CLASSES = ("护理", "艾灸", "针灸")
THERAPY = [
    ("普通针刺", "针灸", 30.0, 30), ("电针", "针灸", 40.0, 30), ("温针灸", "针灸", 50.0, 30),
    ("头针", "针灸", 35.0, 30), ("耳穴压豆", "针灸", 20.0, 10),
    ("艾条灸", "艾灸", 30.0, 20), ("隔姜灸", "艾灸", 40.0, 30), ("雷火灸", "艾灸", 60.0, 30),
    ("督脉灸", "艾灸", 120.0, 60),
    ("拔罐", "护理", 30.0, 15), ("走罐", "护理", 40.0, 15), ("刺络拔罐", "护理", 50.0, 20),
    ("推拿", "护理", 80.0, 30), ("小儿推拿", "护理", 60.0, 20), ("颈肩部推拿", "护理", 60.0, 20),
    ("刮痧", "护理", 40.0, 20),
    ("穴位贴敷", "护理", 35.0, 20), ("中药熏洗", "护理", 50.0, 30),
    ("中药熏蒸", "护理", 80.0, 30), ("中药足浴", "护理", 50.0, 30),
]

# One special price: item, special price, window from N days before to M days after the installation day.
SPECIAL_PRICE = ("电针", 25.0, 10, 30)

# Acupoint knowledge of the clinic (table acu): meridian and description, location, operation, and the
# point on the demo picture (view "front" or "back", x and y as parts of the figure's width and height).
ACU_INFO = {
    "合谷": ("手阳明大肠经原穴。主治头痛、齿痛、目赤肿痛、感冒发热等头面五官及外感病证。",
             "在手背，第1、2掌骨间，当第2掌骨桡侧的中点处。", "直刺0.5～1寸，孕妇禁针。", "front", 0.20, 0.50),
    "曲池": ("手阳明大肠经合穴。主治热病、咽喉肿痛、上肢不遂、腹痛吐泻。",
             "在肘横纹外侧端，屈肘，当尺泽与肱骨外上髁连线中点。", "直刺1～1.5寸。", "front", 0.16, 0.36),
    "内关": ("手厥阴心包经络穴，八脉交会穴。主治心痛、心悸、胃痛、呕吐、失眠。",
             "在前臂掌侧，腕横纹上2寸，掌长肌腱与桡侧腕屈肌腱之间。", "直刺0.5～1寸。", "front", 0.78, 0.45),
    "足三里": ("足阳明胃经合穴，胃下合穴。主治胃痛、呕吐、腹胀、泄泻、虚劳诸证，为强壮保健要穴。",
               "在小腿前外侧，犊鼻下3寸，距胫骨前缘一横指。", "直刺1～2寸，可灸。", "front", 0.42, 0.74),
    "百会": ("督脉穴。主治头痛、眩晕、中风失语、失眠、脱肛。", "在头部，前发际正中直上5寸。",
             "平刺0.5～0.8寸，可灸。小儿囟门未闭禁针。", "front", 0.50, 0.04),
    "风池": ("足少阳胆经穴。主治头痛、眩晕、颈项强痛、感冒。", "在项部，枕骨之下，胸锁乳突肌与斜方肌上端之间的凹陷处。",
             "针尖微下，向鼻尖方向斜刺0.8～1.2寸；深部中间为延髓，必须严格掌握针刺角度与深度，不可向对侧眼方向或向上深刺。", "back", 0.44, 0.10),
    "太冲": ("足厥阴肝经原穴。主治头痛、眩晕、目赤肿痛、月经不调、急躁易怒。", "在足背，第1、2跖骨结合部之前凹陷处。",
             "直刺0.5～0.8寸。", "front", 0.43, 0.95),
    "三阴交": ("足太阴脾经穴，足三阴经交会穴。主治月经不调、痛经、失眠、腹胀泄泻。", "在小腿内侧，内踝尖上3寸，胫骨内侧缘后方。",
               "直刺1～1.5寸，孕妇禁针。", "front", 0.55, 0.86),
    "关元": ("任脉穴，小肠募穴。主治虚劳、遗尿、痛经、泄泻，为保健要穴。", "在下腹部，前正中线上，脐下3寸。",
             "直刺1～1.5寸，多用灸法。针刺前排空小便；孕妇不宜针刺，亦不宜施灸。", "front", 0.50, 0.43),
    "中脘": ("任脉穴，胃募穴，腑会。主治胃痛、呕吐、腹胀、泄泻。", "在上腹部，前正中线上，脐上4寸。",
             "直刺1～1.5寸；孕妇慎用，怀孕3个月以上不宜针刺。", "front", 0.50, 0.31),
    "肾俞": ("足太阳膀胱经穴，肾之背俞穴。主治腰痛、遗尿、月经不调、耳鸣。", "在腰部，第2腰椎棘突下，旁开1.5寸。",
             "直刺0.5～1寸；孕妇不宜针刺，亦不宜施灸。", "back", 0.44, 0.40),
    "神门": ("手少阴心经原穴。主治失眠、健忘、心悸、心痛。", "在腕部，腕掌侧横纹尺侧端，尺侧腕屈肌腱的桡侧凹陷处。",
             "直刺0.3～0.5寸。", "front", 0.83, 0.48),
}

_BACK_SHU = "斜刺0.5～0.8寸，不宜深刺，以免伤及内脏。"
_EAR = "王不留行籽贴压，每日按压3～5次，两耳交替；或毫针浅刺0.1～0.2寸。耳廓有炎症、冻伤处禁用，有习惯性流产史的孕妇禁用。"
# The other acupoints of the clinic (no demo picture): meridian and indications, location, operation
# with needling depth and cautions, after the acupuncture textbook (针灸学).
ACU_TEXTS = {
    "四神聪": ("经外奇穴。主治头痛、眩晕、失眠、健忘、癫痫。", "在头部，百会前后左右各旁开1寸，共4穴。",
             "平刺0.5～0.8寸，可灸。"),
    "太阳": ("经外奇穴。主治头痛、目赤肿痛、目眩、口眼歪斜。", "在头部，眉梢与目外眦之间，向后约一横指的凹陷中。",
           "直刺或斜刺0.3～0.5寸，或点刺出血。"),
    "印堂": ("督脉穴。主治头痛、眩晕、失眠、鼻塞、鼻渊、小儿惊风。", "在头部，两眉毛内侧端中间的凹陷中。",
           "提捏局部皮肤，平刺0.3～0.5寸，或用三棱针点刺出血。"),
    "安眠": ("经外奇穴。主治失眠、头痛、眩晕、心悸、癫狂。", "在项部，翳风与风池连线的中点。", "直刺0.8～1.2寸。"),
    "外关": ("手少阳三焦经络穴，八脉交会穴（通阳维脉）。主治热病、头痛、目赤肿痛、耳鸣耳聋、胁肋痛、上肢痹痛。",
           "在前臂后区，腕背侧远端横纹上2寸，尺骨与桡骨间隙中点。", "直刺0.5～1寸。"),
    "列缺": ("手太阴肺经络穴，八脉交会穴（通任脉）。主治咳嗽、气喘、咽喉肿痛、头痛、项强、口眼歪斜。",
           "在前臂，腕掌侧远端横纹上1.5寸，拇短伸肌腱与拇长展肌腱之间，拇长展肌腱沟的凹陷中。", "向上斜刺0.5～0.8寸。"),
    "大椎": ("督脉穴。主治热病、恶寒发热、咳嗽、气喘、骨蒸潮热、项强、癫痫。", "在脊柱区，第7颈椎棘突下凹陷中，后正中线上。",
           "向上斜刺0.5～1寸，可灸，可刺络拔罐。"),
    "风门": ("足太阳膀胱经穴。主治感冒、咳嗽、发热头痛、项强、胸背痛。", "在脊柱区，第2胸椎棘突下，后正中线旁开1.5寸。",
           _BACK_SHU),
    "肺俞": ("足太阳膀胱经穴，肺之背俞穴。主治咳嗽、气喘、咯血、骨蒸潮热、盗汗、鼻塞。",
           "在脊柱区，第3胸椎棘突下，后正中线旁开1.5寸。", _BACK_SHU),
    "尺泽": ("手太阴肺经合穴。主治咳嗽、气喘、咯血、咽喉肿痛等肺热证，肘臂挛痛，急性吐泻。",
           "在肘区，肘横纹上，肱二头肌腱桡侧缘凹陷中。", "直刺0.8～1.2寸，或点刺出血。"),
    "鱼际": ("手太阴肺经荥穴。主治咳嗽、咯血、咽干、咽喉肿痛、失音、发热。", "在手外侧，第1掌骨桡侧中点赤白肉际处。",
           "直刺0.5～0.8寸。"),
    "天枢": ("足阳明胃经穴，大肠募穴。主治腹痛、腹胀、便秘、泄泻、痢疾、月经不调、痛经。", "在腹部，横平脐中，前正中线旁开2寸。",
           "直刺1～1.5寸；孕妇慎用，怀孕3个月以上不宜针刺。"),
    "气海": ("任脉穴。主治虚脱、形体羸瘦、乏力、腹痛、泄泻、遗尿、遗精、月经不调、痛经，为保健要穴。",
           "在下腹部，脐中下1.5寸，前正中线上。", "直刺1～1.5寸，多用灸法；孕妇不宜针刺，亦不宜施灸。"),
    "血海": ("足太阴脾经穴。主治月经不调、痛经、经闭、崩漏、瘾疹、湿疹、膝股内侧痛。", "在股前区，髌底内侧端上2寸，股内侧肌隆起处。",
           "直刺1～1.5寸。"),
    "行间": ("足厥阴肝经荥穴。主治头痛、目眩、目赤肿痛、月经不调、痛经、胁痛、急躁易怒。",
           "在足背，第1、2趾间，趾蹼缘后方赤白肉际处。", "直刺0.5～0.8寸。"),
    "太溪": ("足少阴肾经输穴、原穴。主治头痛目眩、耳鸣耳聋、咽喉肿痛、失眠、腰脊痛、月经不调、遗精阳痿、消渴。",
           "在踝区，内踝尖与跟腱之间的凹陷中。", "直刺0.5～1寸。"),
    "命门": ("督脉穴。主治腰脊强痛、遗精阳痿、带下、遗尿、尿频、泄泻、手足逆冷。", "在脊柱区，第2腰椎棘突下凹陷中，后正中线上。",
           "向上斜刺0.5～1寸，多用灸法；孕妇不宜针刺，亦不宜施灸。"),
    "脾俞": ("足太阳膀胱经穴，脾之背俞穴。主治腹胀、纳呆、呕吐、泄泻、水肿、背痛。",
           "在脊柱区，第11胸椎棘突下，后正中线旁开1.5寸。", _BACK_SHU),
    "胃俞": ("足太阳膀胱经穴，胃之背俞穴。主治胃脘痛、呕吐、腹胀、肠鸣、胸胁痛。",
           "在脊柱区，第12胸椎棘突下，后正中线旁开1.5寸。", _BACK_SHU),
    "肝俞": ("足太阳膀胱经穴，肝之背俞穴。主治胁痛、黄疸、目赤、目视不明、眩晕、癫狂痫、脊背痛。",
           "在脊柱区，第9胸椎棘突下，后正中线旁开1.5寸。", _BACK_SHU),
    "心俞": ("足太阳膀胱经穴，心之背俞穴。主治心痛、惊悸、失眠、健忘、癫痫、咳嗽、盗汗、遗精。",
           "在脊柱区，第5胸椎棘突下，后正中线旁开1.5寸。", _BACK_SHU),
    "阴陵泉": ("足太阴脾经合穴。主治腹胀、泄泻、水肿、黄疸、小便不利、带下、膝痛。",
             "在小腿内侧，胫骨内侧髁下缘与胫骨内侧缘之间的凹陷中。", "直刺1～2寸。"),
    "丰隆": ("足阳明胃经络穴。主治头痛、眩晕、咳嗽痰多、癫狂、下肢痿痹、腹胀便秘。",
           "在小腿外侧，外踝尖上8寸，胫骨前肌的外缘。", "直刺1～1.5寸。"),
    "公孙": ("足太阴脾经络穴，八脉交会穴（通冲脉）。主治胃痛、呕吐、腹痛、泄泻、痢疾、心烦失眠。",
           "在跖区，第1跖骨底的前下缘赤白肉际处。", "直刺0.6～1.2寸。"),
    "上巨虚": ("足阳明胃经穴，大肠下合穴。主治肠鸣、腹痛、泄泻、便秘、肠痈、下肢痿痹。",
             "在小腿外侧，犊鼻下6寸，犊鼻与解溪连线上。", "直刺1～2寸。"),
    "委中": ("足太阳膀胱经合穴，膀胱下合穴。主治腰背痛、下肢痿痹、腹痛、急性吐泻、小便不利、丹毒。", "在膝后区，腘横纹中点。",
           "直刺1～1.5寸，或用三棱针点刺腘静脉出血。针刺不宜过快、过强、过深，以免损伤血管和神经。"),
    "阳陵泉": ("足少阳胆经合穴，胆下合穴，八会穴之筋会。主治黄疸、胁痛、口苦、呕吐、下肢痿痹、膝髌肿痛。",
             "在小腿外侧，腓骨头前下方凹陷中。", "直刺1～1.5寸。"),
    "膈俞": ("足太阳膀胱经穴，八会穴之血会。主治呕吐、呃逆、气喘、咳嗽、吐血、潮热盗汗、瘾疹。",
           "在脊柱区，第7胸椎棘突下，后正中线旁开1.5寸。", _BACK_SHU),
    "地机": ("足太阴脾经郄穴。主治痛经、崩漏、月经不调、腹痛、腹泻、小便不利、水肿。", "在小腿内侧，阴陵泉下3寸，胫骨内侧缘后际。",
           "直刺1～1.5寸。"),
    "次髎": ("足太阳膀胱经穴。主治月经不调、痛经、带下、小便不利、遗精、腰骶痛、下肢痿痹。", "在骶区，正对第2骶后孔中。",
           "直刺1～1.5寸；孕妇不宜针刺，亦不宜施灸。"),
    "涌泉": ("足少阴肾经井穴。主治昏厥、中暑、小儿惊风、头痛、头晕、失眠、咽喉肿痛、足心热。",
           "在足底，屈足卷趾时足心最凹陷中。", "直刺0.5～1寸，针刺时防止刺伤足底动脉弓；临床常用灸法或药物贴敷。"),
    "照海": ("足少阴肾经穴，八脉交会穴（通阴跷脉）。主治失眠、癫痫、咽喉干痛、目赤肿痛、月经不调、痛经、带下、小便频数。",
           "在踝区，内踝尖下1寸，内踝下缘边际凹陷中。", "直刺0.5～0.8寸。"),
    "支沟": ("手少阳三焦经经穴。主治便秘、胁肋痛、耳鸣耳聋、暴喑、热病。", "在前臂后区，腕背侧远端横纹上3寸，尺骨与桡骨间隙中点。",
           "直刺0.5～1寸。"),
    "大肠俞": ("足太阳膀胱经穴，大肠之背俞穴。主治腰痛、腹胀、泄泻、便秘。", "在脊柱区，第4腰椎棘突下，后正中线旁开1.5寸。",
             "直刺0.8～1.2寸；孕妇不宜针刺，亦不宜施灸。"),
    "期门": ("足厥阴肝经穴，肝之募穴。主治胸胁胀痛、呕吐、吞酸、呃逆、腹胀、乳痈、郁病。", "在胸部，第6肋间隙，前正中线旁开4寸。",
           "斜刺或平刺0.5～0.8寸，不可深刺，以免伤及内脏。"),
    "膻中": ("任脉穴，心包募穴，八会穴之气会。主治咳嗽、气喘、胸闷、心痛、心悸、乳少、乳痈、呕吐。",
           "在胸部，横平第4肋间隙，前正中线上。", "平刺0.3～0.5寸。"),
    "中极": ("任脉穴，膀胱募穴。主治遗尿、小便不利、癃闭、遗精、阳痿、月经不调、痛经、带下。", "在下腹部，脐中下4寸，前正中线上。",
           "直刺1～1.5寸。针刺前排空小便；孕妇不宜针刺，亦不宜施灸。"),
    "腰阳关": ("督脉穴。主治腰骶疼痛、下肢痿痹、月经不调、带下、遗精、阳痿。", "在脊柱区，第4腰椎棘突下凹陷中，后正中线上。",
             "向上斜刺0.5～1寸，多用灸法；孕妇不宜针刺，亦不宜施灸。"),
    "四缝": ("经外奇穴。主治小儿疳积、小儿厌食、百日咳。", "在手指，第2至第5指掌面的近侧指间关节横纹的中央，一手4穴。",
           "常规消毒后用三棱针或一次性采血针点刺约0.1～0.2寸，挤出少许黄白色透明黏液或出血，隔日1次。"),
    "攒竹": ("足太阳膀胱经穴。主治头痛、眉棱骨痛、眼睑瞤动、目视不明、目赤肿痛、呃逆。", "在面部，眉头凹陷中，额切迹处。",
           "平刺或斜刺0.3～0.5寸，或直刺0.2～0.3寸，禁灸。"),
    "耳神门": ("耳穴。主治失眠、多梦、眩晕、高血压、各种痛证。", "在耳廓三角窝后1/3的上部（三角窝4区）。", _EAR),
    "耳穴肝": ("耳穴。主治眩晕、高血压、胁痛、目赤肿痛、月经不调。", "在耳甲艇的后下部（耳甲12区）。", _EAR),
    "耳穴肾": ("耳穴。主治眩晕、耳鸣、腰痛、失眠、遗尿、月经不调。", "在对耳轮下脚下方后部（耳甲10区）。", _EAR),
    "耳背沟": ("耳穴，又名降压沟。主治高血压、皮肤瘙痒。", "在耳背，对耳轮沟和对耳轮上、下脚沟处。", _EAR),
    "耳尖": ("耳穴。主治发热、高血压、目赤肿痛、失眠。", "在耳廓向前对折的上部尖端处（耳轮6、7区交界处）。",
           "用三棱针点刺放血3～5滴。耳廓有炎症、冻伤处禁用，有习惯性流产史的孕妇禁用。"),
    "皮质下": ("耳穴。主治眩晕、失眠、耳鸣、各种痛证、神经衰弱。", "在耳廓对耳屏内侧面，即对耳屏4区。", _EAR),
}

# Items the pharmacopoeia marks 孕妇禁用 (herbs and patent medicines): their cautions name the finding
# "妊娠". Formulas holding a 孕妇慎用 or 孕妇禁用 herb carry a caution naming 孕妇.
# 藜芦, not in the pharmacopoeia, after the 中药学 textbook (孕妇忌服); 制川乌 and 制草乌 after the textbook
# too (川乌、草乌 孕妇禁用), stricter than the pharmacopoeia's 慎用 for the processed pieces, as their own texts
# say; 金匮肾气丸 as its label says (孕妇忌服).
PREGNANCY_BANNED = ["三棱", "牵牛子", "巴豆霜", "醋甘遂", "醋京大戟", "醋芫花", "制川乌", "制草乌", "益母草颗粒",
                    "牛黄解毒片", "藜芦", "金匮肾气丸"]
# PREGNANCY_CAUTION holds the banned herbs and those the pharmacopoeia or the 中药学 textbook gives as
# 孕妇慎用 (川芎, 五灵脂, 滑石, 赤石脂 after the textbook); these name the finding too, so that the herbal
# page warns when one is prescribed for a pregnant patient.
PREGNANCY_CAUTION = {"牛膝", "川牛膝", "制附子", "肉桂", "益母草", "代赭石", "大黄", "桃仁", "红花", "制川乌",
                     "制草乌", "三棱", "牵牛子", "巴豆霜", "醋甘遂", "醋京大戟", "醋芫花", "藜芦",
                     "枳实", "枳壳", "牡丹皮", "薏苡仁", "蒲黄", "没药", "天花粉", "瞿麦", "芒硝", "制硫黄",
                     "桂枝", "厚朴", "川木通", "川芎", "五灵脂", "滑石", "赤石脂"}
# Items whose texts tell that a child should not take them or only with care: the strongly toxic and the
# drastic purgatives, and the patent medicines holding 雄黄 (arsenic).
CHILD_CAUTION = ["巴豆霜", "醋甘遂", "醋京大戟", "醋芫花", "牵牛子", "制川乌", "制草乌", "藜芦", "牛黄解毒片"]
# Patent medicines whose labels say 孕妇慎用.
PREGNANCY_PATENT_CAUTION = ["复方丹参滴丸"]
# The words of a caution in pregnancy, strictest first: 禁用 and 忌用 (忌服) forbid, 慎用 calls for care.
PREGNANCY_WORDS = ("孕妇禁用", "孕妇忌用", "孕妇慎用")


def pregnancy_rank(word):
    """2 for a word that forbids, 1 for care, 0 for none."""
    return 2 if word in ("孕妇禁用", "孕妇忌用") else 1 if word == "孕妇慎用" else 0


def pregnancy_word(item):
    """The word an item's class gives it in pregnancy, None when it has none."""
    if item in PREGNANCY_BANNED:
        return "孕妇禁用"
    return "孕妇慎用" if item in PREGNANCY_CAUTION or item in PREGNANCY_PATENT_CAUTION else None


def text_pregnancy_rank(text):
    """The rank of the strictest pregnancy clause of a text ("孕妇忌服", "血虚无瘀者及孕妇慎用")."""
    rank = 0
    for clause in re.split("[；。;]", text):
        if "孕妇" in clause:
            rank = max(rank, 2 if re.search("[禁忌][用服]", clause) else 1 if re.search("慎[用服]", clause) else 0)
    return rank


# The label cautions of some patent medicines (the herb editor's text of the item).
PATENT_TEXTS = {
    "牛黄解毒片": "清热解毒。用于火热内盛，咽喉肿痛，牙龈肿痛，口舌生疮，目赤肿痛。注意：含雄黄，不宜久服；孕妇禁用；小儿不宜服用。",
    "益母草颗粒": "活血调经。用于血瘀所致的月经不调、产后恶露不绝。注意：孕妇禁用。",
    "复方丹参滴丸": "活血化瘀，理气止痛。用于气滞血瘀所致的胸痹。注意：孕妇慎用。",
    "金匮肾气丸": "温补肾阳，化气行水。用于肾虚水肿，腰膝酸软，小便不利，畏寒肢冷。注意：孕妇忌服；忌房欲、气恼；忌食生冷物。",
}

# The patient with a package and an open therapy course: customer index, package name, item, uses
# bought and left; the course is the customer's therapy episode (its first registration's visit), with
# its items (name, quantity per day, days) and the sessions recorded (days before the installation day).
# The package was bought at the front desk (its own registration, number PACKAGE_PURCHASE, days before)
# and the course draws the item's uses from it.
PACKAGE_PATIENT = (4, "艾条灸", "艾条灸", 10, 6, 260.0)
PACKAGE_PURCHASE = ("000101_00001230050", 20)
COURSE = (4, [("颈肩部推拿", 1, 5), ("艾条灸", 1, 4)], [10, 8, 5])
# The course holds massage and moxibustion, no needles: its way of use names them.
COURSE_USEWAY = "推拿、艾灸疗法"

# Navel-needle directions: the ids are fixed by the picker's picture.
NAVEL = [(2280, "坤地"), (2281, "艮山"), (2282, "坎水"), (2283, "巽风"), (2284, "兑泽"),
         (2285, "震雷"), (2286, "离火"), (2287, "乾天")]


# ---------------------------------------------------------------- customers and front desk
# Customers: name, gender, age, telephone, address, occupation, added (days before the installation day),
# member balance, package held. The first six have today's registrations; two share the tail 1234.
CUSTOMERS = [
    ("张伟", "男", 56, "13911112222", "北京市朝阳区望京街道花家地北里3号楼", "工程师", 14, 500.0, 1),
    ("李娜", "女", 29, "13822223333", "北京市海淀区学院路20号院5号楼", "教师", 0, 0.0, 0),
    ("王芳", "女", 51, "13733334444", "北京市西城区月坛南街8号", "会计", 0, 0.0, 0),
    ("刘子轩", "男", 8, "13644445555", "北京市丰台区方庄芳古园一区12号楼", "学生", 0, 0.0, 0),
    ("陈静", "女", 34, "13555556666", "北京市东城区东四十条甲22号", "设计师", 10, 260.0, 1),
    ("赵建国", "男", 63, "13466667777", "北京市朝阳区团结湖路7号院", "退休", 0, 0.0, 0),
    ("周敏", "女", 45, "13811231234", "北京市朝阳区劲松三区301号楼", "医生", 40, 1200.0, 0),
    ("吴磊", "男", 38, "13901231234", "北京市海淀区中关村南大街5号", "程序员", 2, 0.0, 0),
    ("郑秀英", "女", 67, "13602587413", "北京市西城区德胜门内大街93号", "退休", 3, 300.0, 0),
    ("孙浩然", "男", 24, "15011112345", "北京市昌平区回龙观龙泽苑东区", "销售", 5, 0.0, 0),
    ("钱玉兰", "女", 58, "15122223456", "北京市通州区梨园镇云景东路", "个体", 6, 0.0, 0),
    ("冯晓东", "男", 42, "15233334567", "北京市大兴区黄村西大街", "司机", 12, 150.0, 0),
    ("何静怡", "女", 31, "15344445678", "北京市石景山区鲁谷路74号", "护士", 20, 0.0, 1),
    ("许文博", "男", 12, "15555556789", "北京市海淀区万寿路甲15号", "学生", 25, 0.0, 0),
    ("韩梅", "女", 36, "15666667890", "北京市东城区王府井大街138号", "公务员", 33, 800.0, 0),
    ("曹国强", "男", 49, "15777778901", "北京市朝阳区三里屯路19号", "经理", 45, 0.0, 0),
    ("彭丽华", "女", 53, "15888889012", "北京市丰台区马家堡东路", "会计", 60, 0.0, 0),
    ("邓子健", "男", 27, "15999990123", "北京市顺义区府前中街", "厨师", 90, 0.0, 0),
    ("萧雅琴", "女", 61, "18611110001", "北京市房山区良乡拱辰大街", "退休", 120, 50.0, 0),
    ("田立新", "男", 70, "18622220002", "北京市门头沟区新桥大街", "退休", 150, 0.0, 0),
    ("潘小燕", "女", 33, "18633330003", "北京市怀柔区青春路", "教师", 200, 0.0, 0),
    ("袁志明", "男", 46, "18644440004", "北京市密云区鼓楼东大街", "农民", 250, 0.0, 0),
    ("蒋婷婷", "女", 22, "18655550005", "北京市延庆区妫水北街", "学生", 300, 0.0, 0),
    ("沈建华", "男", 55, "18666660006", "北京市平谷区府前街", "工人", 380, 0.0, 0),
    ("龚佳慧", "女", 40, "18677770007", "北京市朝阳区东三环中路", "律师", 420, 2000.0, 1),
    ("魏鹏飞", "男", 35, "18688880008", "北京市海淀区西二旗大街", "工程师", 500, 0.0, 0),
    ("严淑芬", "女", 65, "18699990009", "北京市西城区西单北大街", "退休", 700, 0.0, 0),
]

# Registrations: customer (index into CUSTOMERS), days before the installation day, time, visit kind,
# staff (user id), visit label, episode (the index of the registration that opened it, None: itself),
# diagnosis. The six of today are those of the demo doctor and therapist; 张伟, 陈静 and 周敏 have
# episodes of three visits.
VISITS = [
    (0, 0, "09:00:00", 1, 2, "三诊", 6, ""),
    (1, 0, "09:20:00", 1, 2, "初诊", None, ""),
    (2, 0, "09:40:00", 1, 2, "初诊", None, ""),
    (3, 0, "10:00:00", 1, 2, "初诊", None, ""),
    (4, 0, "10:30:00", 2, 3, "三诊", 8, ""),
    (5, 0, "11:00:00", 2, 3, "", None, ""),
    (0, 14, "09:30:00", 1, 2, "初诊", None, "不寐(心脾两虚证)"),
    (0, 7, "09:30:00", 1, 2, "二诊", 6, "不寐(心脾两虚证)"),
    (4, 10, "14:00:00", 2, 3, "初诊", None, "项痹"),
    (4, 5, "14:00:00", 2, 3, "二诊", 8, "项痹"),
    (6, 40, "10:10:00", 1, 2, "初诊", None, "胃脘痛(脾胃虚寒证)"),
    (6, 33, "10:10:00", 1, 2, "二诊", 10, "胃脘痛(脾胃虚寒证)"),
    (6, 26, "10:10:00", 1, 2, "三诊", 10, "胃脘痛(脾胃虚寒证)"),
    (7, 2, "15:20:00", 1, 6, "初诊", None, "感冒(风寒束表证)"),
    (8, 3, "16:00:00", 1, 2, "初诊", None, "眩晕(肝阳上亢证)"),
    (9, 5, "11:40:00", 2, 3, "", None, ""),
    (11, 12, "09:50:00", 1, 6, "初诊", None, "咳嗽(风热犯肺证)"),
    (12, 20, "15:00:00", 2, 3, "", None, ""),
    (14, 33, "10:30:00", 1, 2, "初诊", None, "月经不调(气血两虚证)"),
    (15, 45, "16:30:00", 1, 2, "初诊", None, "头痛(肝阳上亢证)"),
    (16, 60, "09:10:00", 1, 6, "初诊", None, "便秘"),
    (18, 120, "10:00:00", 1, 2, "初诊", None, "腰痛(肾阳虚证)"),
    (20, 200, "14:40:00", 1, 2, "初诊", None, "失眠"),
    (23, 380, "09:00:00", 1, 2, "初诊", None, "胃痛"),
    (24, 420, "11:30:00", 2, 3, "", None, ""),
]

# Appointments from today on: customer, days after the installation day, time, kind, staff, received.
APPOINTMENTS = [
    (6, 0, "14:00", "诊疗", (2, "王明中"), 0),
    (7, 0, "15:30", "理疗", (3, "赵立伟"), 0),
    (12, 0, "9:00", "理疗", (3, "赵立伟"), 1),
    (9, 1, "10:00", "理疗", (3, "赵立伟"), 0),
    (14, 2, "9:30", "诊疗", (2, "王明中"), 0),
    (16, 5, "16:00", "未分类", (0, "前台"), 0),
]

# Reminders from today on: customer, days after the installation day, done, result of the call.
RETURN_CLINIC = [(0, 0, 0, ""), (6, 3, 0, ""), (13, 7, 0, "")]
RETURN_VISIT = [(10, 0, 0, ""), (7, 1, 0, ""), (11, 0, 1, "好转"), (15, 4, 0, "")]


# Saved records of earlier visits (index into VISITS): entries by chip class ("8" chief complaint, "0"
# symptom, "5" tongue, "6" pulse, "9" TCM diagnosis, "10" syndrome; the first chief complaint is the
# primary one), treatment principle, formula name and herbs with their doses, or therapy items.
# 张伟 and 周敏 have episodes whose complaints and herbs partly recur; 陈静 an open therapy course (its
# items are those of COURSE, written with the course).
RECORDS = [
    (6, [("8", "失眠"), ("0", "多梦"), ("0", "心悸"), ("0", "健忘"), ("0", "神疲"), ("5", "舌淡"),
         ("6", "脉细弱"), ("9", "不寐"), ("10", "心脾两虚证")], "益气补血，健脾养心", "归脾汤",
     [("党参", 12), ("黄芪", 15), ("白术", 10), ("茯神", 12), ("当归", 10), ("龙眼肉", 10), ("远志", 6),
      ("酸枣仁", 15), ("木香", 6), ("炙甘草", 6), ("大枣", 10)], []),
    (7, [("8", "失眠"), ("0", "多梦"), ("0", "乏力"), ("0", "纳差"), ("5", "舌淡"), ("6", "脉细弱"),
         ("9", "不寐"), ("10", "心脾两虚证")], "益气补血，健脾养心", "归脾汤加味",
     [("党参", 12), ("黄芪", 15), ("白术", 10), ("茯神", 12), ("当归", 10), ("龙眼肉", 10),
      ("酸枣仁", 15), ("首乌藤", 15), ("炙甘草", 6)], []),
    (10, [("8", "胃痛"), ("0", "喜温喜按"), ("0", "泛吐清水"), ("0", "手足不温"), ("0", "便溏"),
          ("5", "舌淡"), ("5", "苔白"), ("6", "脉细弱"), ("9", "胃脘痛"), ("10", "脾胃虚寒证")],
     "温中健脾，和胃止痛", "理中丸", [("党参", 12), ("白术", 10), ("干姜", 6), ("炙甘草", 6),
                                    ("高良姜", 6), ("木香", 6)], []),
    (11, [("8", "胃痛"), ("0", "喜温喜按"), ("0", "纳差"), ("5", "舌淡"), ("6", "脉细弱"),
          ("9", "胃脘痛"), ("10", "脾胃虚寒证")],
     "温中健脾", "理中丸加味", [("党参", 12), ("白术", 10), ("干姜", 6), ("炙甘草", 6), ("陈皮", 6),
                              ("茯苓", 12)], []),
    (12, [("8", "胃痛"), ("0", "便溏"), ("0", "神疲"), ("5", "舌淡"), ("6", "脉细弱"), ("9", "胃脘痛"),
          ("10", "脾胃虚寒证")],
     "健脾益气", "理中丸加味", [("党参", 12), ("白术", 10), ("茯苓", 12), ("炙甘草", 6), ("山药", 15),
                              ("木香", 6)], []),
    (13, [("8", "恶寒重发热轻"), ("0", "无汗"), ("0", "头痛"), ("0", "身体酸痛"), ("5", "苔薄白"),
          ("6", "脉浮紧"), ("9", "感冒"), ("10", "风寒束表证")],
     "辛温解表", "荆防败毒散", [("荆芥", 10), ("防风", 10), ("羌活", 10), ("柴胡", 10), ("川芎", 6),
                              ("茯苓", 12), ("甘草", 6)], []),
    (8, [("0", "颈项疼痛"), ("0", "肩背酸痛")], "", "", [], [("颈肩部推拿", 5), ("艾条灸", 4)]),
    (9, [("0", "颈项疼痛"), ("0", "转侧不利")], "", "", [], [("拔罐", 1)]),
]

# Doses of a herbal prescription; every visit with a record was paid and dispensed.
RECORD_DOSES = 7


def visit_numbers():
    """The visit number of each registration in VISITS (date fixed at 000101)."""
    nums = []
    for i, (c, days, hhmmss, tag, dr, label, episode, disease) in enumerate(VISITS):
        hms = hhmmss.replace(":", "") if days == 0 else "%02d%02d30" % (20 + i // 60, i % 60)
        nums.append("000101_00001" + hms)
    return nums


def _day(days, sign="-"):
    return "{{TODAY}}" if days == 0 else "{{TODAY%s%d}}" % (sign, days)


def visit_numbers():
    nums = []
    for i, (c, days, hhmmss, tag, dr, label, episode, disease) in enumerate(VISITS):
        hms = hhmmss.replace(":", "") if days == 0 else "%02d%02d30" % (20 + i // 60, i % 60)
        nums.append("000101_00001" + hms)
    return nums


def course_visit():
    """The index into VISITS of the course's visit: the customer's first therapy registration."""
    cust = COURSE[0]
    return min((i for i, v in enumerate(VISITS) if v[0] == cust and v[3] == 2 and v[6] is None),
               key=lambda i: -VISITS[i][1])


def write_course(q, Enc, therapy_ids):
    """The package of one customer, bought and paid, and the open therapy course of that customer's
    episode, which draws its uses. Returns what the course's visit was paid (the uses drawn are not)."""
    c, pkg, item, times, left, price = PACKAGE_PATIENT
    num, days_bought = PACKAGE_PURCHASE
    bought = _day(days_bought) + " 10:00:00"
    q.comment("A service package bought and paid at the front desk, with uses left, and an open therapy course\n"
              "that draws them, with its sessions.")
    q.insert("his_reg", dict(outpatNumP=num, outpatNum=num, PrNo=num[:-1], shopId=1, patId=c + 1, drId=1, regDrId=1,
                             Tag=2, clinicTimes="1", wrdate=bought, fee=0.0, feeState=1, clinicState=0, nurseState=0,
                             tcmDisease=""))
    q.insert("ope_package_pat", dict(id=10, shopid=1, packageid=3, patid=c + 1, itemid=therapy_ids[item], itemname=pkg,
                                     price=price, perPrice=round(price / times), times=times, distimes=left,
                                     feeState=1, prNo=num[:-1] + "3", wrdate=bought))
    q.insert("his_item", dict(shopid=1, outpatNum=num, prNo=num[:-1] + "3", grpName="套餐", itemId=0, itemName=pkg,
                              itemUnit="", itemBigUnit="", itemDosage="1", itemNum=1, itemPrice=price,
                              itemDisPrice=0.0, itemRecPrice=price, itemSum=price, itemRemark="购买服务套餐",
                              prType=1, grpNo=6, feeState=1, drId=1, wrDate=bought, packageId=10))
    q.insert("his_fee", dict(shopid=1, outpatNum=num, prNo=num[:-1], patid=c + 1, sumfee=price, disfee=0.0,
                             recfee=price, vip=0.0, zfb=0.0, wx=0.0, yhk=0.0, xj=price, drid=1, drfeeid=1, state=1,
                             wrDate=bought))
    nums = visit_numbers()
    cust, items, sessions = COURSE
    first = course_visit()
    num = nums[first]
    days_ago = VISITS[first][1]
    prno = num[:-1] + "4"
    q.insert("his_item_lst", dict(shopid=1, outpatNum=num, prNo=prno, patid=cust + 1, feeState=1, drId=3,
                                  prType=2, outState=0, wrDate=_day(days_ago) + " 14:10:00"))
    by_name = {t[0]: t for t in THERAPY}
    paid, drawn = 0.0, 0
    for k, (name, per_day, days) in enumerate(items):
        _n, cls, p, _m = by_name[name]
        uses = per_day * days
        row = dict(shopid=1, outpatNum=num, prNo=prno, grpName=cls, itemId=therapy_ids[name],
                   itemName=name, itemUnit="次", itemBigUnit="次", itemNum=uses,
                   itemPrice=p, itemDisPrice=0.0, itemRecPrice=p, itemSum=p * uses,
                   itemRemark=cls, remark="", prType=2, grpNo=4, grpNo1=k + 1, planName="项痹理疗",
                   days=days, fq="一天1次", useway=COURSE_USEWAY, feeState=1, drId=3,
                   wrDate=_day(days_ago) + " 14:10:00")
        if name == item:
            # Drawn from the package: a use at the package's price of one, no money at the desk.
            per_use = round(price / times)
            row.update(itemDisPrice=p - per_use, itemRecPrice=per_use, itemSum=per_use * uses,
                       itemRemark="套餐支付", packageId=10)
            drawn += uses
        else:
            paid += p * uses
        q.insert("his_item", row)
    assert drawn == times - left, "the package's uses taken are the course's"
    for d in sessions:
        q.insert("ope_rcd", dict(shopid=1, OutpatNum=num, exdate=_day(d), exname="赵立伟", drid=3,
                                 wrDate=_day(d) + " 15:00:00"))
    return paid


def write_customers(q, Enc):
    """Customers, their registrations, appointments and reminders (telephones and addresses enciphered)."""
    q.comment("Demo customers (telephone and address enciphered), added on days around the installation day,\n"
              "with balances and packages for the customer list.")
    for i, (name, gender, age, tel, addr, job, added, pay, pkg) in enumerate(CUSTOMERS):
        q.insert("pat", dict(patId=i + 1, shopId=1, name=name, gender=gender, age=age, tel=Enc(tel),
                             tel1=int(tel[-4:]), address=Enc(addr), clinicTimes=1,
                             wrDate=_day(added) + " 08:30:00", pay=pay, payAdd=0.0, packageTag=pkg,
                             title=job, bodyType="", disease="", dm=""))
    q.comment("Registrations: today the demo doctor (user 2) and therapist (user 3) have theirs, entered by\n"
              "the front desk (user 1), earlier ones fill the registration log. Visit numbers carry the fixed\n"
              "date 000101 so they never meet a number the clock makes.")
    nums = visit_numbers()
    recorded = {r[0] for r in RECORDS}
    for i, (c, days, hhmmss, tag, dr, label, episode, disease) in enumerate(VISITS):
        num = nums[i]
        q.insert("his_reg", dict(outpatNumP=nums[episode] if episode is not None else num, outpatNum=num,
                                 PrNo=num[:-1], shopId=1, patId=c + 1, drId=dr, regDrId=1, Tag=tag,
                                 clinicTimes=label, wrdate=_day(days) + " " + hhmmss, fee=0.0,
                                 feeState=1 if i in recorded else 0, clinicState=1 if i in recorded else 0,
                                 nurseState=0,
                                 tcmDisease=disease))
    q.comment("Appointments and reminders from the installation day on (telephones enciphered).")
    for c, days, time, kind, (drid, drname), flag in APPOINTMENTS:
        name, gender, age, tel = CUSTOMERS[c][:4]
        q.insert("app", dict(shopId=1, patid=c + 1, name=name, gender=gender, age=str(age), tel=Enc(tel),
                             type=kind, appDate=_day(days, "+") + " 00:00:00", apptime=time, appDrId=drid,
                             appDr=drname, drid=1, flag=flag, wrDate=_day(1) + " 17:00:00"))
    for table, rows in (("return_clinic", RETURN_CLINIC), ("return_visit", RETURN_VISIT)):
        for c, days, flag, result in rows:
            name, gender, age, tel = CUSTOMERS[c][:4]
            row = dict(shopId=1, patid=c + 1, name=name, gender=gender, age=str(age), tel=Enc(tel),
                       appDate=_day(days, "+") + " 00:00:00", appDr="王明中" if flag else "", drid=2,
                       flag=flag, wrDate=_day(7) + " 11:00:00")
            if table == "return_visit":
                row["rvResult"] = result
            q.insert(table, row)
