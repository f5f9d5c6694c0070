#!/usr/bin/env python3
"""Writes the demo installation data data/demo/*.sql from the tables of this folder.

Run from anywhere: python3 data/demo/gen/gen_demo.py
Enciphered values are written enc('...'); dates of the day of installation as {{TODAY}}.
The script also checks the rule strings and runs the matching rules on the demo cases
(a model of the engine), so that a typical presentation ranks its syndrome first.
"""
import re
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
OUT = os.path.dirname(HERE)

from pinyin import initials  # noqa: E402
import knowledge as K  # noqa: E402
import clinic as C  # noqa: E402
from formulas import (FORMULAS, SOURCES, CHILD_SUFFIX, NOT_FOR_CHILDREN, is_child, child_caution_of,  # noqa: E402
                      child_divisor, child_dose, child_band)
import growth  # noqa: E402
import sales  # noqa: E402
import engine_model  # noqa: E402
from cases import CASES  # noqa: E402
import visit_aids as VA  # noqa: E402
import classics  # noqa: E402


class Enc(str):
    pass


class Raw(str):
    pass


def lit(v):
    if v is None:
        return "NULL"
    if isinstance(v, Raw):
        return str(v)
    if isinstance(v, Enc):
        assert "'" not in v and "\n" not in v
        return "enc('%s')" % v
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        s = ("%.4f" % v).rstrip("0").rstrip(".")
        return s if s else "0"
    s = str(v)
    assert "\n" not in s and "\r" not in s, s
    return "'" + s.replace("'", "''") + "'"


class Sql:
    def __init__(self, header):
        self.lines = [header.rstrip("\n"), ""]

    def comment(self, text):
        for line in text.strip("\n").split("\n"):
            assert "'" not in line and ";" not in line and '"' not in line, line
            self.lines.append("-- " + line if line else "--")

    def blank(self):
        self.lines.append("")

    def insert(self, table, row):
        cols = ", ".join(row.keys())
        vals = ", ".join(lit(v) for v in row.values())
        self.lines.append("INSERT INTO %s (%s) VALUES (%s);" % (table, cols, vals))

    def write(self, name):
        with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(self.lines) + "\n")


def fmt(i):
    return str(i).rjust(5, "0")


# ---------------------------------------------------------------- ids
def finding_ids():
    """Dictionary ids of findings: four digits, no 0 after the first, from 1311 on.

    Their codes read 01xyz with x, y, z non-zero, so no code can be found at a wrong place inside
    a rule entry (the entry head is group, ordinal, must, score and a reserved 0), and none equals
    a pseudo-code of sex, age or course."""
    n = 1311
    while True:
        s = str(n)
        if "0" not in s[1:]:
            yield n
        n += 1


class Dictionary:
    def __init__(self):
        self.ids = {}      # name -> id of type-1 findings
        self.rows = []     # dicts for aliases of type 1
        gen = finding_ids()
        self.gen = gen
        self.childtag = set()

    def add(self, name, classid, gender, primary="0", depid=0, std="1", ids="", ex="0"):
        assert name not in self.ids, name
        i = next(self.gen)
        self.ids[name] = i
        self.rows.append(dict(id=i, name=name, classid=classid, gender=gender, primary=primary,
                              depid=depid, std=std, ids=ids, ex=ex))
        return i

    def code(self, name):
        if len(name) == 5 and name.isdigit():
            assert name in K.PSEUDO_CODES, name
            return name
        return fmt(self.ids[name])


D = Dictionary()
for name, gender, dep in K.CHIEF:
    D.add(name, "8", gender, primary="1", depid=int(dep), ex="1")
for name in K.SYMPTOMS:
    D.add(name, "0", "3")
for name in K.SYMPTOMS_MALE:
    D.add(name, "0", "1")
for name in K.SYMPTOMS_FEMALE:
    D.add(name, "0", "2", depid=3)
for name in K.TONGUE:
    D.add(name, "5", "3")
for name in K.PULSE:
    D.add(name, "6", "3")
for name, gender in K.DISEASES:
    D.add(name, "7", gender, ex="1")

# Lab tests: group, item, unit, male range, female range, finding stem
LAB = [
    ("血脂", "总胆固醇", "mmol/L", (2.8, 5.2), (2.8, 5.2), "总胆固醇"),
    ("血脂", "甘油三酯", "mmol/L", (0.56, 1.7), (0.56, 1.7), "甘油三酯"),
    ("血脂", "高密度脂蛋白胆固醇", "mmol/L", (1.16, 1.42), (1.29, 1.55), "高密度脂蛋白"),
    ("血脂", "低密度脂蛋白胆固醇", "mmol/L", (0, 3.37), (0, 3.37), "低密度脂蛋白"),
    ("肾功能", "尿素氮", "mmol/L", (3.1, 8.0), (2.6, 7.5), "尿素氮"),
    ("肾功能", "肌酐", "μmol/L", (57, 111), (41, 81), "肌酐"),
    ("肾功能", "尿酸", "μmol/L", (208, 428), (155, 357), "尿酸"),
    ("肝功能", "谷丙转氨酶", "U/L", (9, 50), (7, 40), "谷丙转氨酶"),
    ("肝功能", "谷草转氨酶", "U/L", (15, 40), (13, 35), "谷草转氨酶"),
    ("肝功能", "总胆红素", "μmol/L", (3.4, 20.5), (3.4, 20.5), "总胆红素"),
    ("肝功能", "白蛋白", "g/L", (40, 55), (40, 55), "白蛋白"),
    ("肝功能", "谷氨酰转肽酶", "U/L", (10, 60), (7, 45), "谷氨酰转肽酶"),
    ("血常规", "白细胞计数", "×10^9/L", (3.5, 9.5), (3.5, 9.5), "白细胞"),
    ("血常规", "红细胞计数", "×10^12/L", (4.3, 5.8), (3.8, 5.1), "红细胞"),
    ("血常规", "血红蛋白", "g/L", (130, 175), (115, 150), "血红蛋白"),
    ("血常规", "血小板计数", "×10^9/L", (125, 350), (125, 350), "血小板"),
    ("血常规", "中性粒细胞百分比", "%", (40, 75), (40, 75), "中性粒细胞"),
    ("血糖", "空腹血糖", "mmol/L", (3.9, 6.1), (3.9, 6.1), "空腹血糖"),
    ("血糖", "餐后2小时血糖", "mmol/L", (3.9, 7.8), (3.9, 7.8), "餐后血糖"),
    ("血糖", "糖化血红蛋白", "%", (4.0, 6.0), (4.0, 6.0), "糖化血红蛋白"),
    ("血压", "收缩压", "mmHg", (90, 139), (90, 139), "收缩压"),
    ("血压", "舒张压", "mmHg", (60, 89), (60, 89), "舒张压"),
]
LAB_NORMAL = "检验结果正常"
D.add(LAB_NORMAL, "0", "3")
for _g, _item, _u, _m, _f, stem in LAB:
    D.add(stem + "偏低", "0", "3")
    D.add(stem + "偏高", "0", "3")
for alias, std in K.ALIASES:
    D.add(alias, D_cls := next(r["classid"] for r in D.rows if r["name"] == std), "3",
          std="0", ids=str(D.ids[std]))
for name, classid, gender in K.LATER_FINDINGS:
    D.add(name, classid, gender)

PREGNANCY = "妊娠"
assert PREGNANCY in D.ids
for _w in K.PREGNANCY_WORDS:
    D.add(_w, "0", "2", std="0", ids=str(D.ids[PREGNANCY]))
# A child's age codes are no findings of their own: a non-standard name stands for them.
D.add(K.CHILD_NAME, "0", "3", std="0", ids=",".join(str(int(c)) for c in K.CHILD_AGES))
SYN_ID0, PRE_ID0, TERM_ID0 = 2001, 3001, 4001
SYN_IDS = {s["name"]: SYN_ID0 + i for i, s in enumerate(K.SYNDROMES)}
PRE_IDS = {f[0]: PRE_ID0 + i for i, f in enumerate(FORMULAS)}
FORMULA = {f[0]: f for f in FORMULAS}

# Clinic item ids
HERB_IDS = {}
for i, h in enumerate(C.HERBS):
    HERB_IDS[h[0]] = 5001 + i
for i, h in enumerate(C.NOT_STOCKED):
    HERB_IDS[h[0]] = 5251 + i
PATENT_IDS = {p[0]: 5301 + i for i, p in enumerate(C.PATENT)}
CONS_IDS = {c[0]: 5401 + i for i, c in enumerate(C.CONSUMABLES)}
DECOCT_IDS = {d[0]: 5501 + i for i, d in enumerate(C.DECOCTION)}
ACU_IDS = {a: 6001 + i for i, a in enumerate(C.ACUPOINTS)}
THERAPY_IDS = {t[0]: 7001 + i for i, t in enumerate(C.THERAPY)}
assert len(set(C.ACUPOINTS)) == len(C.ACUPOINTS)


def herb_list(items):
    out = []
    for name, dose in items:
        assert name in HERB_IDS and name not in [n for n, _ in C.NOT_STOCKED], name
        d = ("%g" % dose)
        out.append("%d,%s,%s,g" % (HERB_IDS[name], name, d))
    return "|".join(out)


# ---------------------------------------------------------------- rule strings
GROUP_CH = "123456789abcdef"


def build_rule(s):
    groups = []
    main = [m.rstrip("*") for m in s["main"]]
    keys = [m.rstrip("*") for m in s["main"] if m.endswith("*")]
    main = keys + [m for m in main if m not in keys]
    groups.append(("main", main, 2 if len(main) >= 3 else 1, 40, set(keys)))
    groups.append(("acc", s["acc"], 1, 15, set()))
    groups.append(("tongue", s["tongue"], 1, 15, set()))
    groups.append(("pulse", s["pulse"], 1, 15, set()))
    groups.append(("cc", s["cc"], 1, 15, set()))
    if s["demo"]:
        groups.append(("demo", [c for c, _ in s["demo"]], 0, 0, set()))
    demo_score = dict(s["demo"])
    entries, orv, wt = [], "", ""
    seen = set()
    for gi, (kind, names, r, w, must) in enumerate(groups):
        assert len(names) <= 9, (s["name"], kind)
        for oi, n in enumerate(names):
            code = D.code(n)
            assert code not in seen, (s["name"], n)
            seen.add(code)
            if kind == "main":
                score = 5 if n in must else 3
            elif kind == "cc":
                score = 3
            elif kind == "demo":
                score = demo_score[n]
            else:
                score = 2
            mustd = "1" if n in must else "0"
            entries.append(GROUP_CH[gi] + str(oi + 1) + mustd + str(score) + "0" + code)
        orv += str(r)
        wt += "%02d" % w
    sym = "-".join(entries)

    def rules(lst):
        return "&".join("%d%02d%s" % (r, sc, "".join(D.code(n) for n in names))
                        for r, sc, names in lst)

    card = "120" + "".join(D.code(n) for n in s["cc"])
    if s["need"]:
        card += "-150" + "".join(D.code(n) for n in s["need"])
    mod = "&".join("%d%02d%s" % (r, sc, "".join(D.code(n) for n in names))
                   for r, sc, names, _f, _p in s["mod"])
    flags = "".join(str(f) for _r, _s, _n, f, _p in s["mod"])
    modpre = "&".join(str(PRE_IDS[p]) if p else "0" for _r, _s, _n, _f, p in s["mod"])
    return dict(OR=orv, Weight=wt, SymIdStr=sym, Card=card, DD=rules(s["dd"]), Mod=mod,
                Flags=flags, ModPre=modpre, Dec=rules(s["dec"]))


def pre_list(s):
    recs = []
    for p in s["pres"]:
        f = FORMULA[p]
        taboo = f[3].replace("\n", "|")
        for v in (p, f[1], taboo):
            assert "," not in v and "}" not in v and " " not in v and '"' not in v, v
        recs.append('{"id":"%d","name":"%s","remark":"%s","herCount":"%d","taboo":"%s"}'
                    % (PRE_IDS[p], p, f[1], len(f[4]), taboo))
    assert 1 <= len(recs) <= 3
    return "[" + ",".join(recs) + "]"


RULES = {s["name"]: build_rule(s) for s in K.SYNDROMES}


# ---------------------------------------------------------------- engine check
def proposal_rows(primary):
    """The proposal rows of a primary complaint as the consultation reads them: the clinic's own first,
    then the shared ones, each ordered by condition size (longest first) and id. A row: formula,
    syndrome, type (own rows 0), condition groups of finding ids, required counts, taboo ids."""
    def ids(n):
        return D.ids[n] if not (len(n) == 5 and n.isdigit()) else int(n)
    own, shared = [], []
    for i, (cc, pre, synname, _tre, herbs, cond, nums, _content) in enumerate(OWN_GROUPS):
        if cc == primary:
            _i, _n, _r, size = own_rule(cond, nums)
            taboo = [int(t) for t in proposal_taboo(OWN_TABOO.get(pre, []), pre, herbs, D.code).split(",")]
            own.append((-size, i, (pre, synname, 0, [[ids(n) for n in row] for row in cond], nums, taboo)))
    for i, (cc, typ, pre, synname, _tre, cond, nums, names) in enumerate(SHARED_GROUPS):
        if cc == primary:
            alt = ALTERNATIVE.get(pre) if typ != 10 else None
            herbs = FORMULA[pre][4] + (FORMULA[alt][4] if alt else [])
            taboo = [int(t) for t in proposal_taboo(names, pre, herbs).split(",")]
            groups = [[ids(n) for n in (g if isinstance(g, tuple) else (g,))] for g in cond]
            shared.append((-len(cond), i, (pre, synname, typ, groups, nums, taboo)))
    return [r for _s, _i, r in sorted(own)] + [r for _s, _i, r in sorted(shared)]


def proposals(primary, codes):
    """The formulas the consultation proposes for a primary complaint and the visit's codes (names or
    pseudo-codes), in the order shown: a row is taken when no taboo id is among the codes and every
    condition group holds its count (at most one first choice, three alternatives, two further)."""
    have = {D.ids[c] if c in D.ids else int(c) for c in codes}
    room = {0: 99, 8: 1, 9: 3, 10: 2}
    out = []
    for pre, synname, typ, groups, nums, taboo in proposal_rows(primary):
        if room[typ] <= 0 or any(t in have for t in taboo):
            continue
        if any(sum(1 for i in g if i in have) < n for g, n in zip(groups, nums)):
            continue
        room[typ] -= 1
        if all(p != pre for p, _s in out):
            out.append((pre, synname))
    return out


def run_cases():
    store = []
    for s in K.SYNDROMES:
        r = RULES[s["name"]]
        store.append(dict(Id=SYN_IDS[s["name"]], Name=s["name"], ORValue=r["OR"], Weight=r["Weight"],
                          SymIdStr=r["SymIdStr"], DifferentialDiagnosis=r["DD"],
                          CardinalSymptom=r["Card"], SymModIdStr=r["Mod"], Dep1=s["dep1"],
                          Dep2=s["dep2"], DecWeightSymIdStr=r["Dec"], MatchModFlagStr=r["Flags"],
                          ModPreIdStr=r["ModPre"]))
    bad = 0
    report = []
    name_of = {fmt(i): n for n, i in D.ids.items()}

    def first_proposal_follows(label, primary_name, codes, top):
        """The first formula proposed for the primary complaint belongs to the top card's syndrome, and
        a syndrome with a proposal of its own under the complaint (for the patient's age) gets one."""
        if not primary_name:
            return True
        offered = proposals(primary_name, [name_of.get(c, c) for c in codes])
        age = int(codes[-1])
        owed = any(r[1] == top and age not in r[5] for r in proposal_rows(primary_name))
        if (offered and offered[0][1] != top) or (owed and not offered):
            report.append((False, label + " (first proposal)", [("%s[%s]" % o, 0) for o in offered]))
            return False
        return True

    for case in CASES:
        codes = [D.code(n) for n in case["findings"]]
        sex = K.SEX_MALE if case["sex"] == "男" else K.SEX_FEMALE
        codes.append(sex)
        codes.append(engine_model.age_code(case["age"]))
        dep = engine_model.DEP_MALE if case["sex"] == "男" else engine_model.DEP_FEMALE
        primary = fmt(D.ids[case["primary"]]) if case.get("primary") else ""
        res = engine_model.get_ill(store, codes, 4, 20, dep, primary)
        if not res and primary:
            res = engine_model.get_ill(store, codes, 4, 20, dep, "")
        names = [(r["Name"], r["SymWeight"]) for r in res]
        ok = bool(res) and res[0]["Name"] == case["expect"]
        if ok and case.get("mod"):
            ok = res[0]["ModPreId"] == str(PRE_IDS[case["mod"]])
        again = engine_model.get_ill(store, codes, 4, 20, dep, "")
        ok = ok and bool(again) and again[0]["Name"] == case["expect"]
        report.append((ok, case["expect"], names))
        if not ok:
            bad += 1
        elif not first_proposal_follows(case["expect"], case.get("primary"), codes, res[0]["Name"]):
            bad += 1
    # Every syndrome has a typical case.
    for s in K.SYNDROMES:
        if not any(c["expect"] == s["name"] for c in CASES):
            bad += 1
            report.append((False, s["name"] + " (no typical case)", []))
    # Every syndrome's own presentation (as the ranking test builds it): all main findings, the
    # first accompanying finding, tongue, pulse and chief complaint.
    gender = {D.code(r["name"]): r["gender"] for r in D.rows}
    for d, s in zip(store, K.SYNDROMES):
        codes, chief, female = [], "", s["dep1"] == "3"
        for e in d["SymIdStr"].split("-"):
            g, code = e[0], e[5:10]
            if g > "5" or (g != "1" and e[1] != "1"):
                continue
            codes.append(code)
            if g == "5":
                chief = code
            female = female or gender.get(code) == "2"
        age = 50 if "00990" in d["SymIdStr"] else 5 if s["dep1"] == "5" else 40
        codes += [K.SEX_FEMALE if female else K.SEX_MALE, engine_model.age_code(age)]
        dep = engine_model.DEP_FEMALE if female else engine_model.DEP_MALE
        for primary in (chief, ""):
            res = engine_model.get_ill(store, codes, 4, 20, dep, primary)
            ok = bool(res) and res[0]["Name"] == s["name"]
            if not ok:
                bad += 1
                report.append((ok, s["name"] + " (own presentation)",
                               [(r["Name"], r["SymWeight"]) for r in res]))
            elif primary and not first_proposal_follows(s["name"] + " (own presentation)", name_of[chief],
                                                        codes, res[0]["Name"]):
                bad += 1
    for ok, exp, names in report:
        print(("ok  " if ok else "BAD ") + exp + " <- " + ", ".join("%s %d" % n for n in names))
    return bad


# ---------------------------------------------------------------- files
def aliases_row(id_, type_, name, ids="", classid="0", mutex="", gender="3", child="0",
                primary="0", std="1", ex="0", dosage="", depid=0, clinic=False):
    row = dict(id=id_, type=type_, ids=ids, name2=Enc(name), pinyin=initials(name),
               classid=classid, mutex=mutex, gender=gender, childTag=child, PrimaryTag=primary,
               stdTag=std, exTag=ex, mdTag=0, dosage=dosage, strLen=len(name))
    if clinic:
        row["useTag"] = "1"
    row["depid"] = depid
    row["depId1"] = 0
    return row


def mutex_of(name):
    out = []
    for group in K.MUTEX_SETS:
        if name in group:
            out += [str(D.ids[n]) for n in group if n != name]
    return ",".join(out)


def write_loc(opt):
    q = Sql("-- Demo knowledge base (数据/loc.mdb): dictionary, formulas, inquiry options, lab tests,\n"
            "-- pathogenesis texts. Generated by data/demo/gen/gen_demo.py, edit the tables there.\n"
            "-- enc(...) values are enciphered by the setup tool with the installation key.")
    q.comment("Findings (type 1). Ids are four digits without a 0 after the first, from 1311 on, so\n"
              "their five-character codes never collide with a rule entry head or with the\n"
              "pseudo-codes of sex (01294 01295), age (01292 01293 01084 00990 00997) and course (01011).\n"
              "classid 8 chief complaint, 0 symptom, 5 tongue, 6 pulse, 7 disease.")
    for r in D.rows:
        q.insert("aliases", aliases_row(r["id"], 1, r["name"], ids=r["ids"], classid=r["classid"],
                                         mutex=mutex_of(r["name"]), gender=r["gender"],
                                         child="1" if r["id"] in opt.childtag else "0",
                                         primary=r["primary"], std=r["std"], ex=r["ex"],
                                         depid=r["depid"]))
    q.blank()
    q.comment("Syndromes (type 2), ids equal the rule ids of ai_tcm.syn.")
    for s in K.SYNDROMES:
        q.insert("aliases", aliases_row(SYN_IDS[s["name"]], 2, s["name"], ex="1",
                                         depid=int(s["dep1"])))
    q.blank()
    q.comment("Formulas (type 6), ids equal pre.preid, ids holds the composition.")
    for f in FORMULAS:
        q.insert("aliases", aliases_row(PRE_IDS[f[0]], 6, f[0], ids=herb_list(f[4]), ex="1"))
    q.blank()
    q.comment("TCM disease terms (type 8), ids is the id of the chief complaint that names them.")
    for i, (term, cc) in enumerate(K.TCM_TERMS):
        q.insert("aliases", aliases_row(TERM_ID0 + i, 8, term, ids=str(D.ids[cc])))
    q.blank()
    q.comment("Formulas with their compositions (herb ids of the clinic price list, dose in g).")
    for f in FORMULAS:
        q.insert("pre", dict(preid=PRE_IDS[f[0]], name=f[0], herbIds=Enc(herb_list(f[4])),
                             useway=f[2], taboo=f[3].replace("\n", "；"), childBand=child_band(f[0])))
    q.blank()
    q.comment("The top level of the formula tree: diseases by department, main symptoms and famous-doctor classes.")
    write_tree_dirs(q)
    q.blank()
    q.comment("Incompatible herb pairs after the classical verses of the eighteen antagonisms\n"
              "(十八反 歌诀) and the nineteen mutual restraints (十九畏 歌诀), for every form of each herb\n"
              "the clinic has as an item (processed pieces, parts, kinds - see FAMILIES in gen/clinic.py).\n"
              "水牛角 stands for 犀角, which is no item. Ids are clinic item ids (items not dispensed\n"
              "carry flag -1 in herb).")
    for a, b in C.HERB_HINT:
        q.insert("herb_hint", dict(herbid1=HERB_IDS[a], herbname1=a, herbid2=HERB_IDS[b], herbname2=b))
    q.blank()
    opt.write(q)
    q.blank()
    q.comment("Lab tests of the six groups. Reference ranges of adults after the usual Chinese\n"
              "laboratory references (WS/T 404, WS/T 405 and the 2018 hypertension guideline).")
    for grp, item, unit, m, f, stem in LAB:
        res = "%d,下降|%d,正常|%d,升高" % (D.ids[stem + "偏低"], D.ids[LAB_NORMAL], D.ids[stem + "偏高"])
        q.insert("test", dict(testname=grp, testItem=item, testUnit=unit, male_rf1=float(m[0]),
                              male_rf2=float(m[1]), female_rf1=float(f[0]), female_rf2=float(f[1]),
                              testResult=res))
    q.blank()
    q.comment("Pathogenesis texts by syndrome, for syndrome picks (fromType 1) and loaded visits (0).")
    for s in K.SYNDROMES:
        for ft in (1, 0):
            q.insert("syn_bj", dict(synid=SYN_IDS[s["name"]], fromType=ft, content1=Enc(s["bj"])))
    q.write("loc.sql")


def write_ai_tcm():
    q = Sql("-- Demo remote catalog ai_tcm: syndrome rules, shared formula proposals, adjustments.\n"
            "-- Generated by data/demo/gen/gen_demo.py, edit the tables there.")
    q.comment("Syndrome rules. Groups of SymIdStr - 1 main findings (2 required, weight 40, key\n"
              "findings form the must rule), 2 accompanying, 3 tongue, 4 pulse, 5 chief complaints\n"
              "(1 required, weight 15 each), 6 optional sex and age codes with score digits only.\n"
              "The cardinal group names the chief complaints that lead to the syndrome (penalty 20).\n"
              "Departments - 1 internal medicine, 3 gynaecology, 5 paediatrics.")
    for s in K.SYNDROMES:
        r = RULES[s["name"]]
        q.insert("syn", {"ID": SYN_IDS[s["name"]], "Name": s["name"], '"OR"': r["OR"],
                         "Weight": r["Weight"], "SymIdStr": r["SymIdStr"],
                         "DifferentialDiagnosisIdStr": r["DD"], "CardinalSymptomIdStr": r["Card"],
                         "SymModIdStr": r["Mod"], "Dep1": s["dep1"], "Dep2": s["dep2"],
                         "HintContent": s["hint"] or s["tre"], "NegativeSymIdStr": "",
                         "DecWeightSymIdStr": r["Dec"], "MatchModFlag": r["Flags"],
                         "ModPreIdStr": r["ModPre"], "Tre": s["tre"], "Pre": pre_list(s),
                         "AcuId": str(ACU_PLAN_OF_SYN.get(s["name"], 0)), "reference": s["ref"],
                         "IsOpen": 1})
    q.blank()
    q.comment("Formulas of the knowledge base (compositions enciphered) and the formulas of each syndrome.")
    for f in FORMULAS:
        q.insert("pre", dict(preid=PRE_IDS[f[0]], prename=f[0], herbIds=Enc(herb_list(f[4])),
                             useway=f[2]))
    for s in K.SYNDROMES:
        for p in s["pres"]:
            q.insert("syn_pre", dict(synid=SYN_IDS[s["name"]], preid=PRE_IDS[p]))
    q.blank()
    q.comment("Shared formula proposals by primary symptom - type 8 first choice, 9 alternatives,\n"
              "10 further formulas. ids and idsNum hold the symptom condition.")
    for i, (cc, typ, pre, synname, tre, cond, nums, taboo) in enumerate(SHARED_GROUPS):
        author = SOURCES[FORMULA[pre][1]]
        ids = ",".join("(" + "-".join(str(D.ids[n]) for n in g) + ")" if isinstance(g, tuple)
                       else str(D.ids[g]) for g in cond)
        alt = ALTERNATIVE.get(pre, "") if typ != 10 else ""
        row = dict(id=i + 1, symId=D.ids[cc], symLen=len(cond), type=typ, ids=ids,
                   idsNum=",".join(str(n) for n in nums),
                   taboo=proposal_taboo(taboo, pre, FORMULA[pre][4] + (FORMULA[alt][4] if alt else [])),
                   herIds=herb_list(FORMULA[pre][4]),
                   herIdsSub=herb_list(FORMULA[alt][4]) if alt and typ != 10 else "",
                   pre=pre, preSub=alt if typ != 10 else "", syn=synname, tre=tre, author=author,
                   acuIds="", acuUseway="", Useway=FORMULA[pre][2], PreGrpNum=0,
                   content=FORMULA[pre][1] + " " + tre)
        q.insert("pre_herb_grp", row)
    q.blank()
    q.comment("Knowledge adjustments shown with a syndrome reference list (Type 1, no condition).")
    for synname, label, herbs in K.ADJUSTMENTS:
        q.insert("pre_adjust", dict(synId=SYN_IDS[synname], Type=1, symName=label, symid="",
                                    herIds=herb_list(herbs), preName="", preId=0, delHerb=""))
    q.write("remote_ai_tcm.sql")


def pregnancy_taboo(herbs):
    """A proposal whose herbs pregnancy forbids or cautions against is left out for a pregnant patient."""
    return [PREGNANCY] if any(h in C.PREGNANCY_CAUTION for h, _d in herbs) else []


def age_taboo(pre):
    """An adult formula is left out for a child (the age codes of the AI run), a children's version for
    an adult."""
    return K.ADULT_AGES if is_child(pre) else K.CHILD_AGES


def proposal_taboo(names, pre, herbs, code=lambda n: str(D.ids[n])):
    """The taboo of a proposal: its own findings, pregnancy when its herbs (the alternative's included)
    call for care, and the ages it does not serve."""
    return ",".join([code(n) for n in names + pregnancy_taboo(herbs)] + age_taboo(pre))


SHARED_GROUPS = K.SHARED_GROUPS + VA.SHARED_GROUPS + K.CHILD_SHARED_GROUPS + K.LATER_SHARED_GROUPS


ALTERNATIVE = {"天麻钩藤饮": "镇肝熄风汤", "半夏白术天麻汤": "二陈汤", "八珍汤": "十全大补汤",
               "桑菊饮": "银翘散", "止嗽散": "三拗汤", "化肝煎": "左金丸", "黄芪建中汤": "理中丸",
               "保和丸": "枳实导滞丸", "归脾汤": "八珍汤", "膈下逐瘀汤": "血府逐瘀汤",
               "少腹逐瘀汤": "温经汤", "参苓白术散": "四君子汤",
               "保和丸（小儿）": "枳实导滞丸（小儿）", "异功散（小儿）": "四君子汤（小儿）"}

ACU_PLAN_OF_SYN = {}

# The findings each item of the price list warns of (herbs and patent medicines): the items the
# pharmacopoeia forbids in pregnancy or gives to be used with care in it name the pregnancy finding.
HERB_TABOO = {"麻黄": ["自汗", "盗汗"], "制附子": ["舌红少苔", "五心烦热"], "大黄": ["便溏"],
              "肉桂": ["舌红少苔"], "桃仁": ["便溏"], "红花": ["月经量多"], "人参": ["苔黄腻"]}
for _n in C.PREGNANCY_BANNED + sorted(C.PREGNANCY_CAUTION) + C.PREGNANCY_PATENT_CAUTION:
    if PREGNANCY not in HERB_TABOO.setdefault(_n, []):
        HERB_TABOO[_n].append(PREGNANCY)
# The items whose texts say a child should not take them name the children's age codes, which the
# caution service takes as the patient's age group.
for _n in C.CHILD_CAUTION:
    HERB_TABOO.setdefault(_n, []).extend(K.CHILD_AGES)


# ---------------------------------------------------------------- inquiry options
OPTION_PAGES = {
    "主诉": [("常见主诉", [n for n, _g, _d in K.CHIEF])],
    "望诊": [("面色", ["面红目赤", "面色萎黄", "面色苍白", "面色少华", "颧红", "面赤唇红"]),
             ("形体唇甲", ["形体消瘦", "形体尚可", "浮肿腰以下为甚", "唇甲色淡", "唇甲青紫"]),
             ("神", ["精神正常", "神疲"])],
    "闻诊": [("声音", ["咳声低弱", "哭声响亮", "气短", "懒言"]), ("气味", ["口臭", "大便酸臭", "嗳腐吞酸"])],
    "问诊": [("寒热", ["恶寒重发热轻", "发热重恶寒轻", "潮热", "畏寒肢冷", "五心烦热", "手足不温",
                      "恶寒喜暖"]),
             ("汗", ["自汗", "盗汗", "无汗"]),
             ("饮食口味", ["口苦", "口渴", "口淡不渴", "纳差", "饥不欲食", "食后腹胀", "食而乏味", "嘈杂"]),
             ("二便", ["便溏", "大便干结", "小便黄赤", "小便清长", "夜尿多", "大便黏滞不爽",
                      "小便灼热刺痛"]),
             ("睡眠情志", ["失眠", "多梦", "多寐", "健忘", "急躁易怒", "情志抑郁", "善太息"])],
    "舌象": [("舌质", ["舌红", "舌淡", "舌淡胖", "舌暗紫", "舌尖红", "舌淡红", "舌红少苔", "舌边齿痕"]),
             ("舌苔", ["苔薄白", "苔薄黄", "苔黄", "苔黄腻", "苔白腻", "苔白滑", "苔黄燥", "苔厚腻", "苔白"])],
    "脉象": [("脉象", list(K.PULSE) + [n for n, c, _g in K.LATER_FINDINGS if c == "6"])],
    "妇科": [("月经", ["月经先期", "经色鲜红", "经色淡质稀", "经色紫暗有块", "妊娠"]),
             ("痛经带下", ["小腹冷痛", "小腹胀痛拒按", "带下黄臭", "带下色白清稀", "阴痒", "乳房胀痛"])],
    "检验影像": [("检验", ["收缩压偏高", "舒张压偏高", "空腹血糖偏高", "总胆固醇偏高", "甘油三酯偏高",
                          "血红蛋白偏低", "白细胞偏高", "尿酸偏高"]),
                 ("诊断", ["高血压病", "2型糖尿病", "冠心病", "慢性胃炎", "缺铁性贫血"])],
}
MINOR_EXAM = [("一般情况", ["形体消瘦", "形体尚可", "精神正常", "面色少华", "面赤唇红"]),
              ("睡眠饮食", ["夜卧不安", "烦躁不安", "哭声响亮", "食而乏味", "大便酸臭"]),
              ("二便", ["睡中遗尿", "小便短赤", "便溏"])]
SUB_OPTIONS = {
    "头晕": [("伴随", ["头胀痛", "头重如裹", "耳鸣", "面红目赤", "面色苍白", "急躁易怒", "腰膝酸软"])],
    "咳嗽": [("痰", ["咳痰黄稠", "咳痰清稀", "痰多色白"]), ("表证", ["恶寒重发热轻", "发热重恶寒轻", "咽喉肿痛", "鼻流清涕", "鼻流浊涕"])],
    "胃痛": [("性质", ["胃脘冷痛", "胃脘灼痛", "胃脘胀痛"]), ("伴随", ["嗳气", "反酸", "嘈杂", "嗳腐吞酸", "泛吐清水", "喜温喜按", "恶寒喜暖"])],
    "失眠": [("伴随", ["多梦", "健忘", "心烦", "急躁易怒", "口苦", "五心烦热"])],
    "腹泻": [("大便", ["泻下急迫", "大便黏滞不爽", "肛门灼热", "腹痛即泻", "泻后痛减", "便溏"])],
    "痛经": [("疼痛", ["小腹胀痛拒按", "小腹冷痛", "得温痛减"]), ("经血", ["经色紫暗有块", "经色淡质稀"])],
    "高血压病": [("症状", ["头胀痛", "面红目赤", "急躁易怒", "耳鸣"])],
    # The findings that tell the headaches apart, and pregnancy beside vomiting.
    "头痛": [("性质", ["头痛连及项背", "头胀如裂", "头胀痛", "头痛昏蒙", "头痛隐隐"]),
             ("伴随", ["恶风", "发热重恶寒轻", "面红目赤", "急躁易怒", "胸脘痞闷", "恶心", "遇劳加重", "面色少华"])],
    "呕吐": [("伴随", ["恶心", "纳差", "妊娠", "嗳腐吞酸", "脘腹胀满", "胸脘痞闷", "口苦"])],
}
DEP_OPTIONS = {
    1: [("寒热汗", ["恶寒重发热轻", "发热重恶寒轻", "畏寒肢冷", "五心烦热", "自汗", "盗汗"]),
        ("二便", ["便溏", "大便干结", "小便黄赤", "小便清长"])],
    3: [("月经带下", ["月经先期", "经色鲜红", "经色淡质稀", "经色紫暗有块", "带下黄臭", "带下色白清稀", "妊娠"])],
    5: [("小儿", ["夜卧不安", "烦躁不安", "食而乏味", "形体消瘦", "形体尚可", "精神正常", "大便酸臭"])],
}
COMMON_OPTIONS = [("全身", ["乏力", "神疲", "纳差", "失眠", "便溏", "大便干结"])]
TP_OPTIONS = [("舌脉", ["舌红", "舌淡", "苔薄白", "苔黄腻", "苔白腻", "脉弦", "脉细弱", "脉滑", "脉数"])]


def classid_of(name):
    return next(r["classid"] for r in D.rows if r["name"] == name)


def gender_of(name):
    return next(r["gender"] for r in D.rows if r["name"] == name)


class Options:
    def __init__(self):
        self.childtag = {D.ids[n] for n in SUB_OPTIONS}

    def rows(self, sections, extra, gender_override=None):
        out = []
        for title, names in sections:
            out.append(dict(extra, title=title, symId=0, name2="", gender=gender_override or "3",
                            mutex="", childTag="0", tongTag="0", classId="0"))
            for n in names:
                cls = classid_of(n)
                out.append(dict(extra, title="", symId=D.ids[n], name2=Enc(n),
                                gender=gender_override or gender_of(n), mutex=mutex_of(n),
                                childTag="1" if D.ids[n] in self.childtag else "0",
                                tongTag="1" if n in VA.TONGUE_NAMES and cls == "5" else "0",
                                classId=cls))
        return out

    def write(self, q):
        q.comment("Inquiry option pages by class, title rows carry symId 0. tongTag 1 marks the tongue\n"
                  "findings whose reference picture vorn-setup draws (tongue_pictures.txt).")
        for cls, sections in OPTION_PAGES.items():
            for row in self.rows(sections, {"class": cls}):
                q.insert("symptom_option", row)
        q.comment("Examination of minors, once per sex (1 male, 2 female).")
        for g in (1, 2):
            for row in self.rows(MINOR_EXAM, {"fname": "未成年查体"}):
                row["gender"] = g
                q.insert("symptom_y", row)
        q.comment("Follow-up options of single findings (fid = the finding id).")
        for name, sections in SUB_OPTIONS.items():
            for row in self.rows(sections, {"fid": D.ids[name]}):
                q.insert("symptom_option_sub", row)
        q.comment("Follow-up options of departments - 1 internal medicine, 3 gynaecology, 5 paediatrics.")
        for dep, sections in DEP_OPTIONS.items():
            for row in self.rows(sections, {"fid": dep}):
                q.insert("symptom_option_dep", row)
        q.comment("Common follow-up options of diseases and the tongue and pulse options of every hint window.")
        for row in self.rows(COMMON_OPTIONS, {"fid": 99999}):
            q.insert("symptom_option_com", row)
        for row in self.rows(TP_OPTIONS, {}):
            q.insert("symptom_option_tp", row)


# ---------------------------------------------------------------- clinic file
# Disease acupuncture plans: name, groups (title, points, operation), linked complaints, syndrome.
ACU_PLANS = [
    ("眩晕针灸方案", [("主穴", ["百会", "风池", "太冲", "太溪"], "毫针泻太冲平补平泻余穴留针30分钟"),
                      ("配穴", ["行间", "肝俞", "肾俞"], "毫针平补平泻")], ["头晕"], "肝阳上亢证"),
    ("感冒针灸方案", [("主穴", ["列缺", "合谷", "风池", "大椎", "太阳"], "毫针泻法风寒者大椎加灸")],
     ["恶寒", "发热", "鼻塞流涕"], "风寒束表证"),
    ("失眠针灸方案", [("主穴", ["百会", "安眠", "神门", "三阴交", "照海"], "毫针平补平泻留针30分钟"),
                      ("配穴", ["心俞", "脾俞", "内关"], "毫针补法")], ["失眠"], "心脾两虚证"),
    ("胃痛针灸方案", [("主穴", ["中脘", "足三里", "内关", "公孙"], "毫针平补平泻虚寒者加灸")],
     ["胃痛"], "脾胃虚寒证"),
    ("痛经针灸方案", [("主穴", ["关元", "三阴交", "地机", "次髎"], "经前3至5天开始针刺寒凝者加灸")],
     ["痛经"], "气滞血瘀证"),
    ("腰痛针灸方案", [("主穴", ["肾俞", "大肠俞", "委中", "腰阳关"], "毫针平补平泻寒湿者加灸或拔罐")],
     ["腰痛"], "寒湿腰痛证"),
]
ACU_PLANS += VA.ACU_PLANS
# A second plan for each common complaint (new ids after the others).
ACU_PLANS += [
    ("眩晕耳穴方案", [("主穴", ["耳穴肝", "耳穴肾", "耳神门", "耳背沟"], "王不留行籽贴压每日按压3至5次两耳交替"),
                      ("配穴", ["耳尖", "皮质下"], "耳尖点刺放血3至5滴皮质下贴压")], ["头晕"], "肝阳上亢证"),
    ("感冒拔罐方案", [("主穴", ["大椎", "风门", "肺俞"], "闪罐后留罐10分钟"),
                      ("配穴", ["合谷", "外关"], "毫针泻法")], ["恶寒", "发热"], "风寒束表证"),
    ("失眠调神方案", [("主穴", ["四神聪", "神门", "内关", "三阴交"], "毫针补法留针30分钟")],
     ["失眠"], "心脾两虚证"),
    ("胃痛温灸方案", [("主穴", ["中脘", "足三里", "胃俞", "脾俞"], "温和灸每穴10分钟")],
     ["胃痛"], "脾胃虚寒证"),
    ("痛经温经方案", [("主穴", ["关元", "气海", "三阴交"], "艾条温和灸15分钟"),
                      ("配穴", ["血海", "地机"], "毫针平补平泻")], ["痛经"], "寒凝血瘀证"),
    ("腰痛温通方案", [("主穴", ["肾俞", "命门", "腰阳关", "委中"], "温针灸留针30分钟")],
     ["腰痛"], "寒湿腰痛证"),
    # Added later: the moxibustion plan above serves 寒凝血瘀证; 气滞血瘀证 gets a plan that moves qi.
    ("痛经理气方案", [("主穴", ["中极", "三阴交", "次髎", "地机"], "毫针泻法经前3至5天开始留针30分钟"),
                      ("配穴", ["太冲", "血海", "期门"], "毫针泻法")], ["痛经"], "气滞血瘀证"),
    # Added later: the headaches by their cause (the local and distal points of the textbook, with the
    # points of each cause) and heat bi.
    ("风寒头痛针灸方案", [("主穴", ["百会", "太阳", "风池", "列缺"], "毫针泻法留针30分钟"),
                          ("配穴", ["风门", "外关"], "毫针泻法风门可加灸或拔罐")], ["头痛"], "风寒头痛证"),
    ("风热头痛针灸方案", [("主穴", ["百会", "太阳", "风池", "曲池"], "毫针泻法留针20分钟"),
                          ("配穴", ["大椎", "外关"], "大椎点刺出血外关毫针泻法")], ["头痛"], "风热头痛证"),
    ("痰浊头痛针灸方案", [("主穴", ["百会", "印堂", "太阳", "风池"], "毫针平补平泻留针30分钟"),
                          ("配穴", ["中脘", "丰隆", "阴陵泉"], "毫针泻法")], ["头痛"], "痰浊头痛证"),
    ("血虚头痛针灸方案", [("主穴", ["百会", "风池", "足三里", "三阴交"], "毫针补法可灸留针30分钟"),
                          ("配穴", ["脾俞", "膈俞", "心俞"], "毫针补法")], ["头痛"], "血虚头痛证"),
    ("热痹针灸方案", [("主穴", ["大椎", "曲池", "阳陵泉", "阴陵泉"], "毫针泻法大椎可刺络拔罐"),
                      ("配穴", ["外关", "血海", "委中"], "毫针泻法委中可点刺出血")], ["关节疼痛"], "风湿热痹证"),
    # Added later: cold bi beside heat bi (针灸学 痹证: local points and 阿是穴, warmed; 行痹 膈俞 血海, 痛痹
    # 肾俞 关元, 着痹 阴陵泉 足三里), a group for each kind so that the doctor ticks the one that fits.
    ("风寒湿痹针灸方案", [("主穴", ["阳陵泉", "外关", "委中", "腰阳关"],
                           "毫针平补平泻加局部阿是穴寒湿者温针灸或艾条灸留针30分钟"),
                          ("行痹配穴", ["膈俞", "血海"], "毫针平补平泻"),
                          ("痛痹配穴", ["肾俞", "关元"], "艾条温和灸每穴10至15分钟或温针灸"),
                          ("着痹配穴", ["阴陵泉", "足三里"], "毫针平补平泻可加灸")], ["关节疼痛"], "风寒湿痹证"),
]
PLAN_IDS = {p[0]: 7101 + i for i, p in enumerate(ACU_PLANS)}
for _p in ACU_PLANS:
    ACU_PLAN_OF_SYN.setdefault(_p[3], PLAN_IDS[_p[0]])

# Acupoint adjustments of some plans (AdjustLines: symptom|acupoints|effect, one a line).
PLAN_ADJUST = {
    "眩晕针灸方案": ["头胀痛|太阳，印堂|清利头目", "失眠|神门、安眠|宁心安神"],
    "胃痛针灸方案": ["腹胀|天枢，气海|理气消胀", "呕吐|内关|和胃止呕"],
    "失眠调神方案": ["心悸|内关，心俞|宁心定悸", "健忘|百会|益智"],
    "腰痛针灸方案": ["腿麻|阳陵泉，委中|舒筋通络"],
}


def adjust_points(name):
    return [p for line in PLAN_ADJUST.get(name, []) for p in re.split("[，、,]", line.split("|")[1])]


def adjust_text(name):
    lines = PLAN_ADJUST.get(name)
    if not lines:
        return ""
    for line in lines:
        assert "'" not in line
        for p in re.split("[，、,]", line.split("|")[1]):
            assert p in ACU_IDS, p
    return Raw(" || char(10) || ".join("'%s'" % line for line in lines))


def tree_blob(lines):
    """A stored tree (TreeOutline): tabs for the depth, CR LF, GBK bytes."""
    text = "".join("\t" * depth + caption + "\r\n" for depth, caption in lines)
    return Raw("X'%s'" % text.encode("gbk").hex().upper())


# The acupuncture textbook (针灸学, 针刺注意事项): 合谷 and 三阴交 are not needled in pregnancy (禁针); the
# lower abdomen and the lumbosacral region are neither needled nor warmed with moxa (不宜针刺, 不宜施灸); the
# upper abdomen calls for care; the ear points are forbidden after habitual miscarriage. A point's class
# is the wording of its own text; a plan's group holding such points says so in its method text, the
# plan's description too, each class in its own clause ("孕妇禁针三阴交；孕妇不宜针灸关元、次髎").
PREGNANCY_CLASSES = [
    ("孕妇禁针", lambda oper: "孕妇禁针" in oper),
    ("孕妇不宜针灸", lambda oper: "孕妇不宜针刺" in oper),
    ("有习惯性流产史的孕妇禁用", lambda oper: "习惯性流产" in oper),
    ("孕妇慎用", lambda oper: "孕妇" in oper),
]


def acu_operation(point):
    return C.ACU_INFO[point][2] if point in C.ACU_INFO else C.ACU_TEXTS[point][2]


def pregnancy_class(point):
    """The wording of the point's class in a plan's note, None when pregnancy does not concern it."""
    return next((w for w, has in PREGNANCY_CLASSES if has(acu_operation(point))), None)


def pregnancy_note(points):
    notes = []
    for wording, _has in PREGNANCY_CLASSES:
        named = [p for p in points if pregnancy_class(p) == wording]
        if named:
            notes.append(wording + "、".join(named))
    return "；".join(notes)


def acu_plan(groups):
    out = []
    for title, points, op in groups:
        note = pregnancy_note(points)
        if note:
            op += "；" + note
        items = ["-1," + title] + ["%d,%s" % (ACU_IDS[p], p) for p in points] + ["-2," + op]
        for it in items:
            assert " " not in it and "&" not in it and "|" not in it
        out.append("|".join(items))
    return "&".join(out)


OWN_GROUPS = [
    # primary complaint, formula (own variation), syndrome, treatment, herbs, condition rows, counts,
    # content. The rows are stored as the experience formula editor writes them (padded ids, remark,
    # symLen), so that the editor shows them and the consultation proposes them.
    ("头晕", "自拟平肝定眩汤", "肝阳上亢证", "平肝潜阳，清利头目",
     [("天麻", 10), ("钩藤", 12), ("石决明", 20), ("夏枯草", 15), ("菊花", 10), ("牛膝", 12),
      ("杜仲", 10), ("白芍", 15), ("甘草", 6)],
     [("头胀痛", "急躁易怒"), K.LIVER_YANG], [1, 1], "本诊所经验方，用于高血压头晕头胀属肝阳上亢者。"),
    ("胃痛", "自拟温中止痛汤", "脾胃虚寒证", "温中散寒，和胃止痛",
     [("黄芪", 15), ("桂枝", 10), ("白芍", 15), ("干姜", 6), ("高良姜", 6), ("香附", 10),
      ("炙甘草", 6), ("大枣", 10)],
     [("喜温喜按",), ("泛吐清水", "手足不温", "神疲", "便溏", "舌淡", "脉细弱", "脉沉迟")], [1, 1],
     "本诊所经验方，用于胃脘隐痛喜温喜按者。"),
    ("失眠", "自拟养心安神汤", "心脾两虚证", "健脾养心，安神定志",
     [("酸枣仁", 15), ("首乌藤", 15), ("合欢皮", 12), ("茯神", 15), ("远志", 6), ("当归", 10),
      ("黄芪", 15), ("炙甘草", 6)],
     [("多梦", "健忘", "心悸"), ("舌淡",)], [2, 1], "本诊所经验方，用于心脾两虚之失眠多梦。"),
]
OWN_GROUPS += VA.OWN_GROUPS
# The findings that leave an own formula out, as a shared proposal's taboo does (the findings of the
# syndromes it must not be given to); pregnancy and the ages are added as for the shared ones.
OWN_TABOO = {
    "自拟平肝定眩汤": K.NOT_LIVER_YANG, "自拟平肝止痛汤": K.NOT_LIVER_YANG,
    "自拟温中止痛汤": ["舌红少苔", "舌红", "苔黄", "苔黄腻", "胃脘灼痛", "遇寒加重"],
    "自拟养心安神汤": K.NOT_WARM_TONIC, "自拟宣肺止咳汤": K.NOT_WIND_COLD_COUGH,
}

# The clinic's adjustments of its own formulas (pre_adjust, Type 0): formula, label, condition rows
# (each row one of its symptoms), herbs to add, herbs to take out.
OWN_ADJUSTMENTS = [
    ("自拟平肝定眩汤", "肝火偏旺", [("口苦",), ("舌红",)], [("栀子", 10), ("黄芩", 10)], []),
    ("自拟平肝定眩汤", "失眠多梦", [("失眠", "多梦")], [("酸枣仁", 15)], []),
    ("自拟温中止痛汤", "便溏", [("便溏",)], [("白术", 12), ("茯苓", 15)], []),
    ("自拟养心安神汤", "纳差便溏", [("纳差", "便溏")], [("砂仁", 6), ("鸡内金", 10)], ["当归"]),
    ("自拟平肝止痛汤", "肝火偏旺", [("口苦",), ("舌红", "苔黄")], [("栀子", 10), ("黄芩", 10)], []),
    ("自拟平肝止痛汤", "失眠多梦", [("失眠", "多梦")], [("酸枣仁", 15), ("首乌藤", 15)], []),
]


def own_rule(cond, nums):
    """ids, idsNum, remark and symLen of a rule as the experience formula editor builds them."""
    groups = []
    remark = ""
    for row in cond:
        if remark:
            remark += "/"
        for n in row:
            remark += ("，" if remark else "") + n
        ids = [D.code(n) for n in row]
        groups.append("(" + "-".join(ids) + ")" if len(ids) > 1 else ids[0])
    size = sum(n if n >= 2 else 1 for n in nums)
    return ",".join(groups), ",".join(str(n) for n in nums), remark, size


# The formula tree (TDiseaseTreeFrm): every syndrome's formulas as master formulas under the TCM
# disease named by the syndrome's first chief complaint and under that complaint as main symptom, in
# the department of the syndrome; a famous-doctor class with its own entries. Diseases that no
# syndrome names stay without formulas.
DEPARTMENTS = {"1": "内科", "3": "妇科", "5": "儿科"}
TERM_OF_CC = {cc: term for term, cc in K.TCM_TERMS}
FAMOUS_CLASS = "名家经验"
FAMOUS = [("头痛", "天麻钩藤饮", "肝阳上亢证"), ("失眠", "酸枣仁汤", "肝血不足证")]


def tree_diseases():
    deps = {}
    for s in K.SYNDROMES:
        term = TERM_OF_CC.get(s["cc"][0])
        # A syndrome of pregnancy alone (妊娠恶阻证 under 呕吐) does not move its complaint's disease.
        if term and term not in deps and not s["need"]:
            deps[term] = DEPARTMENTS[s["dep1"]]
    return [(term, deps.get(term, "内科")) for term, _cc in K.TCM_TERMS]


def tree_main_symptoms():
    out = []
    for s in K.SYNDROMES:
        if s["cc"][0] not in out:
            out.append(s["cc"][0])
    return out


def write_tree_dirs(q):
    for i, (term, dep) in enumerate(tree_diseases()):
        q.insert("disease", dict(id=i + 1, name=term, dep=dep, tag=2))
    i = 0
    for cc in tree_main_symptoms():
        i += 1
        q.insert("sym_dir", dict(id=i, name=cc, **{"class": "主症"}, c=i))
    for cc in dict.fromkeys(f[0] for f in FAMOUS):
        i += 1
        q.insert("sym_dir", dict(id=i, name=cc, **{"class": FAMOUS_CLASS}, c=i))


def formula_text(name, f):
    """The related-formulas window's text of a formula: source, composition, usage and its cautions."""
    text = "%s %s 组成 %s 用法 %s" % (name, f[1], "、".join("%s%gg" % (h, d) for h, d in f[4]), f[2])
    return text + (" 注意 " + f[3].replace("\n", "；") if f[3] else "")


def plan_description(name, synname, groups):
    points = [p for _t, pts, _o in groups for p in pts]
    note = pregnancy_note(points + [p for p in adjust_points(name) if p not in points])
    return synname + "针灸治疗方案" + ("；" + note if note else "")


def write_tcm():
    q = Sql("-- Demo clinic file (数据/tcm.mdb): price list, herb and acupoint names, therapy items and\n"
            "-- plans, own formulas, growth table, customers, registrations, appointments and reminders.\n"
            "-- Generated by data/demo/gen/gen_demo.py, edit the tables there.\n"
            "-- The setup tool replaces {{TODAY}} by the installation day (yyyy-MM-dd).")
    q.comment("Herbs, class 1, price in RMB per gram (plausible retail prices of decoction pieces,\n"
              "demo values). The decoction services are class 1 items priced per dose.")
    taboo = HERB_TABOO
    for name, price, dose, useway in C.HERBS:
        t = ",".join(D.code(n) for n in taboo.get(name, []))
        q.insert("herb", dict(shopId=1, id=HERB_IDS[name], name=name, pinyin=initials(name), price=price,
                              taboo=t, sbf="", dosage=dose, bigUnit="g", unit="g", classId=1,
                              spec="饮片", useway=useway, strlen=len(name), flag=1, stock=2000.0))
    for name, dose in C.NOT_STOCKED:
        q.insert("herb", dict(shopId=1, id=HERB_IDS[name], name=name, pinyin=initials(name), price=0.0,
                              taboo="", sbf="", dosage=dose, bigUnit="g", unit="g", classId=1,
                              spec="不经营", useway="", strlen=len(name), flag=-1, stock=0.0))
    for name, price in C.DECOCTION:
        q.insert("herb", dict(shopId=1, id=DECOCT_IDS[name], name=name, pinyin=initials(name), price=price,
                              taboo="", sbf="", dosage="", bigUnit="剂", unit="剂", classId=1,
                              spec="每剂", useway="", strlen=len(name), flag=1, stock=0.0))
    q.comment("Patent medicines, class 2, price per pack.")
    for name, price, unit, big, spec, useway in C.PATENT:
        # The prescription grid takes the amount per intake and the way of use from the label text.
        dose = re.search(r"一次(\d+(?:\.\d+)?)", useway)
        q.insert("herb", dict(shopId=1, id=PATENT_IDS[name], name=name, pinyin=initials(name), price=price,
                              taboo=",".join(D.code(n) for n in taboo.get(name, [])), sbf="", dosage=dose.group(1) if dose else "", bigUnit=big,
                              unit=unit, classId=2, spec=spec, useway=useway.split("，")[0],
                              strlen=len(name.split("(")[0]), flag=1, stock=30.0))
    for name, text in C.PATENT_TEXTS.items():
        q.lines.append("UPDATE herb SET content1 = enc('%s') WHERE id = %d;" % (text, PATENT_IDS[name]))
    q.comment("Consumables, class 3, plain names.")
    for name, price, unit, big, spec in C.CONSUMABLES:
        q.insert("herb", dict(shopId=1, id=CONS_IDS[name], name=name, pinyin=initials(name), price=price,
                              taboo="", sbf="", dosage="", bigUnit=big, unit=unit, classId=3,
                              spec=spec, useway="", strlen=len(name), flag=1, stock=100.0))
    q.blank()
    q.comment("Herb names (type 5, ids equal the herb ids) and acupoints (type 4).")
    for name, _p, dose, _u in C.HERBS:
        q.insert("aliases", aliases_row(HERB_IDS[name], 5, name, dosage=dose, clinic=True))
    for name in C.ACUPOINTS:
        q.insert("aliases", aliases_row(ACU_IDS[name], 4, name, clinic=True))
    q.blank()
    q.comment("The clinic acupoints (texts enciphered) with pictures of the described ones, drawn by the setup\n"
              "tool from acu_pictures.tsv into the folder of acupoint pictures.")
    pictures = []
    for name in C.ACUPOINTS:
        info = C.ACU_INFO.get(name)
        img = "acu_%d.png" % ACU_IDS[name] if info else ""
        content, pos, oper = info[:3] if info else C.ACU_TEXTS[name]
        q.insert("acu", dict(aid=ACU_IDS[name], name2=Enc(name), content1=Enc(content), pos1=Enc(pos) if pos else "",
                             operator1=Enc(oper) if oper else "", imgUrl=img))
        if info:
            pictures.append("%s\t%s\t%.2f\t%.2f" % (img, info[3], info[4], info[5]))
    with open(os.path.join(OUT, "acu_pictures.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# picture\tview\tx\ty (parts of the figure; drawn by vorn-setup for a demo installation)\n")
        f.write("\n".join(pictures) + "\n")
    q.blank()
    q.comment("Therapy items with prices (RMB per session), acupoint items priced per point, the eight\n"
              "navel-needle directions, and the disease acupuncture plans.")
    sp_name, sp_price, sp_from, sp_to = C.SPECIAL_PRICE
    for name, cls, price, minutes in C.THERAPY:
        assert cls in C.THERAPY_CLASSES, "%s: a class the price list and the reports do not know" % name
        special = name == sp_name
        q.insert("ope", dict(shopid=1, opeId=THERAPY_IDS[name], name2=Enc(name), pinyin=initials(name),
                             price=price, disPrice=sp_price if special else 0.0,
                             disDt1=C._day(sp_from) + " 00:00:00" if special else None,
                             disDt2=C._day(sp_to, "+") + " 00:00:00" if special else None, **{"class": cls},
                             ids="", items=0, strlen=len(name), useway="", times=minutes))
    for name in C.ACUPOINTS:
        q.insert("ope", dict(shopid=1, opeId=ACU_IDS[name], name2=Enc(name), pinyin=initials(name), price=C.acu_price(name),
                             disPrice=0.0, disDt1=None, disDt2=None, **{"class": "针灸"}, ids="",
                             items=0, strlen=len(name), useway="", times=0))
    for oid, name in C.NAVEL:
        q.insert("ope", dict(shopid=1, opeId=oid, name2=Enc(name), pinyin=initials(name), price=10.0,
                             disPrice=0.0, disDt1=None, disDt2=None, **{"class": "针灸"}, ids="",
                             items=0, strlen=len(name), useway="", times=0))
    for i, (name, groups, ccs, synname) in enumerate(ACU_PLANS):
        q.insert("ope", dict(shopid=1, opeId=PLAN_IDS[name], name2=Enc(name),
                             pinyin=initials(name), price=0.0, disPrice=0.0, disDt1=None,
                             disDt2=None, **{"class": "疾病针灸"}, ids=Enc(acu_plan(groups)),
                             items=len(groups), strlen=len(name), useway="", times=0,
                             content1=Enc(plan_description(name, synname, groups)), adjust=adjust_text(name)))
    q.comment("Links of the plans to chief complaints (symid) and syndromes (synid).")
    for i, (name, groups, ccs, synname) in enumerate(ACU_PLANS):
        for cc in ccs:
            q.insert("ope_acu", dict(name2=Enc(name), symid=D.ids[cc], synid=SYN_IDS[synname],
                                     Opeid=PLAN_IDS[name]))
    q.blank()
    q.comment("The clinic own experience formulas.")
    for i, (cc, pre, synname, tre, herbs, cond, nums, content) in enumerate(OWN_GROUPS):
        ids, ids_num, remark, size = own_rule(cond, nums)
        q.insert("pre_herb_grp", dict(id=i + 1, symId=D.ids[cc], symLen=size, type=9, ids=ids,
                                      idsNum=ids_num, taboo=proposal_taboo(OWN_TABOO.get(pre, []), pre, herbs, D.code),
                                      herIds=herb_list(herbs), herIdsSub="", pre=pre, preSub="",
                                      syn=synname, tre=tre, author="本院", acuIds="",
                                      acuUseway="", Useway="", PreGrpNum=0, content=content,
                                      name=cc, remark=remark, usewaysub=""))
    q.comment("Their adjustments by symptom condition: symid holds one group of alternatives per row.")
    own_ids = {g[1]: i + 1 for i, g in enumerate(OWN_GROUPS)}
    for pre, label, cond, add, take in OWN_ADJUSTMENTS:
        q.insert("pre_adjust", dict(synId=own_ids[pre], Type=0, symName=label,
                                    symid=",".join("|".join(str(D.ids[n]) for n in row) for row in cond),
                                    herIds=herb_list(add), preName="", preId=0,
                                    delHerb="|".join("%d,%s" % (HERB_IDS[n], n) for n in take),
                                    idsNum=",".join("1" for _ in cond)))
    q.blank()
    q.comment("Finding to syndrome to formula relations, with the formula texts (enciphered).")
    aid = 0
    for s in K.SYNDROMES:
        for p in s["pres"]:
            aid += 1
            f = FORMULA[p]
            text = formula_text(p, f)
            q.insert("syn_master_medical_1", dict(aid=aid, content1=Enc(text)))
            for cc in s["cc"]:
                q.insert("sym_pre", dict(id=aid, symid=D.ids[cc], syn=s["name"], pre=p, sym=cc, tag=1))
    q.blank()
    q.comment("The formula tree - master formulas (ids equal the explanation texts above) with their\n"
              "compositions (enciphered), the famous-doctor entries after them, and the directories of the tree.")
    aid = 0
    for s in K.SYNDROMES:
        for p in s["pres"]:
            aid += 1
            q.insert("syn_master_medical", dict(Id=aid, syn=p, name=TERM_OF_CC.get(s["cc"][0], ""),
                                                **{"class": "主症"}, sym=s["cc"][0]))
            q.insert("syn_master_her", dict(synid=aid, herbids=Enc(herb_list(FORMULA[p][4]))))
    for cc, p, synname in FAMOUS:
        aid += 1
        f = FORMULA[p]
        text = formula_text(p, f)
        q.insert("syn_master_medical_1", dict(aid=aid, content1=Enc(text)))
        q.insert("syn_master_medical", dict(Id=aid, syn=p, name=TERM_OF_CC.get(cc, ""),
                                            **{"class": FAMOUS_CLASS}, sym=cc))
        q.insert("syn_master_her", dict(synid=aid, herbids=Enc(herb_list(f[4]))))
    write_tree_dirs(q)
    q.blank()
    growth.write(q)
    q.blank()
    C.write_customers(q, Enc)
    course_paid = C.write_course(q, Enc, THERAPY_IDS)
    q.blank()
    q.comment("The editors trees: acupoints by region, plans by complaint with the classes of therapy items.")
    acu_tree, ope_tree = acu_tree_lines(), ope_tree_lines()
    q.lines.append("UPDATE tbltree SET tree = %s WHERE tblname = 'acu';" % tree_blob(acu_tree))
    q.lines.append("UPDATE tbltree SET tree = %s WHERE tblname = 'ope';" % tree_blob(ope_tree))
    write_records(q, course_paid)
    q.blank()
    write_suppliers(q)
    q.blank()
    classics.write(q, Enc, Raw, HERB_IDS)
    sales.write(q, THERAPY_IDS, HERB_IDS, PATENT_IDS)
    q.write("tcm.sql")


# The acupoint tree (穴位维护, the therapy page's lookups) by region: every acupoint stands in one branch.
ACU_REGIONS = [
    ("头面颈项", ["百会", "四神聪", "风池", "太阳", "印堂", "安眠", "攒竹"]),
    ("上肢", ["合谷", "曲池", "外关", "列缺", "内关", "神门", "尺泽", "鱼际", "支沟", "四缝"]),
    ("胸腹", ["中脘", "天枢", "关元", "气海", "膻中", "中极", "期门"]),
    ("腰背", ["大椎", "风门", "肺俞", "心俞", "膈俞", "肝俞", "脾俞", "胃俞", "肾俞", "大肠俞", "命门", "腰阳关",
              "次髎"]),
    ("下肢", ["足三里", "上巨虚", "丰隆", "三阴交", "地机", "阴陵泉", "血海", "太冲", "行间", "公孙", "太溪", "照海",
              "委中", "阳陵泉", "涌泉"]),
    ("耳穴", C.ACU_EAR),
]
# The plan tree (方案参考, 针灸方案维护): the plans under the complaint they treat; 感冒 gathers the plans of
# its complaints 恶寒 and 发热.
PLAN_BRANCH = {"恶寒": "感冒", "发热": "感冒"}


def acu_tree_lines():
    lines = []
    for region, points in ACU_REGIONS:
        lines += [(0, region)] + [(1, p) for p in points]
    placed = [n for d, n in lines if d == 1]
    assert sorted(placed) == sorted(C.ACUPOINTS), ("acupoints outside the tree or twice in it",
                                                   set(C.ACUPOINTS) ^ set(placed))
    return lines


def ope_tree_lines():
    branches = {}
    for p in ACU_PLANS:
        branches.setdefault(PLAN_BRANCH.get(p[2][0], p[2][0]), []).append(p[0])
    lines = [(0, "常见病针灸方案")]
    for branch, plans in branches.items():
        lines += [(1, branch)] + [(2, p) for p in plans]
    placed = [n for d, n in lines if d == 2]
    assert sorted(placed) == sorted(p[0] for p in ACU_PLANS), "plans outside the tree or twice in it"
    # The therapy items by class: the needles here, the care and moxibustion under the program's own 自定义.
    return lines + [(0, "理疗项目"), (1, "针灸")]


def write_records(q, course_paid):
    """Saved records of earlier visits with their prescriptions (headers and items) and payments, as the
    consultation's save and the fee page write them; the herbal ones paid and dispensed, the therapy
    course open (its prescription is written with the course, course_paid is what its visit was paid)."""
    q.comment("Saved records of earlier visits: chips, record texts, prescriptions and payments, and the open\n"
              "therapy course of 陈静.")
    nums = C.visit_numbers()
    labels = {"8": "【病史】", "5": "【检查】", "6": "【检查】"}
    course = C.course_visit()
    for v, chips, tre, prename, herbs, therapy in C.RECORDS:
        c, days, hhmmss, tag, dr, label, episode, disease = C.VISITS[v]
        num = nums[v]
        when = "%s %s" % (C._day(days), hhmmss[:-2] + "40")
        entries = []
        for k, (cls, name) in enumerate(chips):
            sid = D.ids.get(name, 0) if cls in ("8", "0", "5", "6") else \
                (SYN_IDS.get(name, 0) if cls == "10" else 0)
            primary = "1" if cls == "8" and k == 0 else "0"
            entries.append("%s,%s,%s,3,%s" % (cls, sid, name, primary))
        names = lambda *cls: "，".join(n for k, n in chips if k in cls)
        tcm, syn = names("9"), names("10")
        syn_text = "%s(%s)" % (tcm, syn) if tcm and syn else (tcm or syn)
        med = ("【病史】:%s；%s\r\n【检查】:%s；%s\r\n【西医诊断】:\r\n【中医诊断】:%s\r\n【辩证】:%s；\r\n\r\n"
               "【治法】:%s\r\n") % (names("8"), names("0"), names("5"), names("6"), tcm, syn, tre)
        if herbs:
            content = prename + "。" + "，".join("%s %dg" % (h, d) for h, d in herbs)
        else:
            content = "【处置】\r\n" + "，".join("%s %d次" % (t, n) for t, n in therapy)
        # Line breaks as the record keeps them (CR LF), written as char(13, 10) joins.
        lines = lambda text: Raw(" || char(13, 10) || ".join(lit(part) for part in text.split("\r\n")))
        q.insert("pat_med", dict(shopId=1, outpatNum=num, patId=c + 1, height="", weight="", tre=tre,
                                 prename1=prename, prename2="", syn=syn_text, synBj="", medRecord=lines(med),
                                 prContent=lines(content), symIds="|".join(entries), pnlZhusuHeight=40,
                                 pnlSymHeight=40, prTag=1, prType=1, preGrpId=0, prGrpNo=0, wrDate=when,
                                 returnPhone=""))
        prno = num[:-1]
        paid = 0.0
        if herbs:
            q.insert("his_item_lst", dict(shopid=1, outpatNum=num, prNo=prno + "1", patid=c + 1, feeState=1,
                                          helpTisane="", drId=dr, prType=1, outState=1, wrDate=when))
            for h, d in herbs:
                price = next(p for n, p, _d, _u in C.HERBS if n == h)
                qty = d * C.RECORD_DOSES
                amount = round(price * qty, 2)
                paid += amount
                q.insert("his_item", dict(shopid=1, outpatNum=num, prNo=prno + "1", grpName="中药",
                                          itemId=HERB_IDS[h], itemName=h, itemDosage=str(d), itemUnit="g",
                                          itemBigUnit="g", days=C.RECORD_DOSES, itemNum=float(qty),
                                          itemPrice=price, itemDisPrice=0.0, itemRecPrice=price,
                                          itemSum=amount, useway="口服", fq="", remark="",
                                          itemRemark="", prType=1, grpNo=1, grpNo1=0, planName="",
                                          feeState=1, drId=dr, wrDate=when, packageId=0))
        if therapy and v == course:
            paid += course_paid
        elif therapy:
            q.insert("his_item_lst", dict(shopid=1, outpatNum=num, prNo=prno + "4", patid=c + 1, feeState=1,
                                          helpTisane="", drId=dr, prType=2, outState=1, wrDate=when))
            for t, n in therapy:
                cls, price = next((k, p) for name, k, p, _m in C.THERAPY if name == t)
                paid += price * n
                q.insert("his_item", dict(shopid=1, outpatNum=num, prNo=prno + "4", grpName=cls,
                                          itemId=THERAPY_IDS[t], itemName=t, itemDosage="1", itemUnit="次",
                                          itemBigUnit="次", days=1, itemNum=float(n), itemPrice=price,
                                          itemDisPrice=0.0, itemRecPrice=price, itemSum=price * n,
                                          useway="", fq="", remark="", itemRemark=cls, prType=2, grpNo=4,
                                          grpNo1=1, planName="", feeState=1, drId=dr, wrDate=when,
                                          packageId=0))
        paid = round(paid, 2)
        q.insert("his_fee", dict(shopid=1, outpatNum=num, prNo=prno, patid=c + 1, sumfee=paid, disfee=0.0,
                                 recfee=paid, vip=0.0, zfb=0.0, wx=paid, yhk=0.0, xj=0.0, drid=dr, drfeeid=1,
                                 state=1, wrDate=when))


SUPPLIERS = [
    # name, contact, telephone, address
    ("北京同仁堂饮片有限责任公司", "刘海涛", "010-67012345", "北京市东城区崇文门外大街42号"),
    ("安国市康源中药材有限公司", "马春生", "0312-3521888", "河北省安国市药市街18号"),
    ("亳州华康中药饮片有限公司", "高文静", "0558-5126677", "安徽省亳州市谯城区药都大道66号"),
]


def write_suppliers(q):
    q.comment("Suppliers of the demo clinic.")
    for name, contact, tel, addr in SUPPLIERS:
        q.insert("shop_cp", dict(shopId=1, cpname=name, tel=tel, addr=addr, contact=contact))


# ---------------------------------------------------------------- remote tcm
RIGHTS = ["诊疗/理疗", "药房管理", "收费", "价格维护", "日报表", "员工管理", "年报表"]


def power(*allowed):
    assert all(r in RIGHTS for r in allowed), allowed
    return ",".join("%s:%d" % (r, r in allowed) for r in RIGHTS)


# The rights of each role: the front desk takes fees, doctors and therapists treat, the pharmacy keeps
# the pharmacy and the prices; only the manager manages the staff.
ROLE_RIGHTS = {
    "前台": ("收费", "日报表"),
    "中医师": ("诊疗/理疗", "日报表"),
    "理疗师": ("诊疗/理疗", "日报表"),
    "药房": ("药房管理", "价格维护"),
    "管理": tuple(RIGHTS),
}
ACCOUNTS = [
    # id, login, password, name, gender, role, power, note
    (1, "13800000001", "qt123456", "周晓梅", "女", "前台", power(*ROLE_RIGHTS["前台"]), "前台，收费、日报表"),
    (2, "13800000002", "ys123456", "王明中", "男", "中医师", power(*ROLE_RIGHTS["中医师"]),
     "中医师，诊疗/理疗、日报表（今日就诊登记的医生）"),
    (3, "13800000003", "ll123456", "赵立伟", "男", "理疗师", power(*ROLE_RIGHTS["理疗师"]),
     "理疗师，诊疗/理疗、日报表（今日理疗登记的理疗师）"),
    (4, "13800000004", "yf123456", "孙佳", "女", "药房", power(*ROLE_RIGHTS["药房"]), "药房，药房管理、价格维护"),
    (5, "13800000005", "gl123456", "陈建国", "男", "管理", power(*ROLE_RIGHTS["管理"]), "管理，全部权限"),
    (6, "13800000006", "ys654321", "刘思远", "男", "中医师", power("诊疗/理疗"), "中医师，仅诊疗/理疗权限"),
    (7, "13800000007", "yf654321", "吴静", "女", "药房", power("收费", "日报表"), "药房，无药房管理权限"),
]
SHOP = (1, "维恩示范中医诊所", "010-65551234", "陈建国", "北京市朝阳区示范路1号")


def write_remote_tcm():
    lines = ["-- Demo remote catalog tcm: version, clinic, accounts, shared formula names.",
             "-- Generated by data/demo/gen/gen_demo.py, edit the tables there.",
             "--",
             "-- DEMO ACCOUNTS (demo installation only, change or delete them in a real clinic)",
             "--   login         password   name    role"]
    for a in ACCOUNTS:
        lines.append("--   %s   %s   %s   %s" % (a[1], a[2], a[3], a[7].replace("；", " ")))
    q = Sql("\n".join(lines))
    for line in q.lines:
        assert "'" not in line and ";" not in line.rstrip()[-1:], line
    q.insert("version", dict(version="1.0.0", flag=1))
    q.insert("shop", dict(id=SHOP[0], name=SHOP[1], tel=SHOP[2], contactName=SHOP[3], address=SHOP[4]))
    for a in ACCOUNTS:
        q.insert('"user"', dict(id=a[0], shopId=1, shopName=SHOP[1], userid=a[1], pwd=Enc(a[2]),
                                name=a[3], gender=a[4], fee=0.0, power=a[6], address="", per="",
                                role=a[5]))
    q.blank()
    q.comment("Therapy items the demo clinic sells (aid is the item row of the clinic file).")
    for i, (name, cls, price, minutes) in enumerate(C.THERAPY):
        q.insert("ope_shop", dict(shopid=1, **{"class": cls}, aid=i + 1, opeId=THERAPY_IDS[name],
                                  name=name, price=price, DisPrice=0.0, disdt1=None, disdt2=None,
                                  times=minutes))
    q.blank()
    q.comment("Shared formula names and compositions for the own-formula dialog.")
    for f in FORMULAS:
        q.insert("pre", dict(preid=PRE_IDS[f[0]], name=f[0]))
    for f in FORMULAS:
        for h, d in f[4]:
            q.insert("pre_herb", dict(preid=PRE_IDS[f[0]], herbid=HERB_IDS[h], herbname=h,
                                      dosage="%g" % d, unit="g"))
    q.blank()
    q.comment("Follow-up symptoms of chief complaints for the lookup popup.")
    for name, sections in SUB_OPTIONS.items():
        for _t, names in sections:
            for n in names:
                q.insert("symptom_child", dict(pId=D.ids[name], cid=D.ids[n], cname=n))
    q.write("remote_tcm.sql")

    md = ["# Demo accounts", "",
          "For the demo installation only (`vorn-setup` with the demo data). Every account belongs to",
          "the clinic \"%s\" (shop id 1). Passwords are delivered as cipher text in `user.pwd` (as older "
          "installations hold them) and are rewritten as salted hashes at each account's first sign-in." % SHOP[1], "",
          "| login (mobile) | password | name | role | rights |", "|---|---|---|---|---|"]
    for a in ACCOUNTS:
        md.append("| %s | %s | %s | %s | %s |" % (a[1], a[2], a[3], a[5], a[7]))
    md += ["", "Today's registrations (created for the day of installation): four consultations for",
           "王明中 (13800000002) and two therapy visits for 赵立伟 (13800000003)."]
    with open(os.path.join(OUT, "ACCOUNTS.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(md) + "\n")


def write_img():
    q = Sql("-- Demo remote catalog img: the demo clinic has no business-licence picture yet.\n"
            "-- Generated by data/demo/gen/gen_demo.py.")
    q.write("remote_img.sql")


def check_formulas():
    hint = {(a, b) for a, b in C.HERB_HINT} | {(b, a) for a, b in C.HERB_HINT}
    for f in FORMULAS:
        names = [h for h, _ in f[4]]
        assert len(names) == len(set(names)), f[0]
        for a in names:
            for b in names:
                assert (a, b) not in hint, (f[0], a, b)


PILL = re.compile(r"每服([0-9.]+)克，一日([0-9]+)次")


def in_range(name, dose, upper_only=False):
    r = C.DOSE_RANGES.get(name)
    return r is None or (upper_only or dose >= r[0]) and dose <= r[1]


CLINICAL_DOSE = "临床用量以《中国药典》为准"


def check_doses():
    """Pharmacopoeia ranges: defaults, own formulas and adjustments within every range; the formulas
    and the children's versions never above the range of any herb (toxic items within it); the
    classical library keeps a classical dose above the range only where its text says the clinical
    dose is the pharmacopoeia's; a pill's day amount adds up to its doses."""
    for name, _p, dose, _u in C.HERBS:
        assert in_range(name, float(dose)), ("default dose", name, dose)
    for g in OWN_GROUPS:
        for name, dose in g[4]:
            assert in_range(name, dose), (g[1], name, dose)
    for _s, label, herbs in K.ADJUSTMENTS:
        for name, dose in herbs:
            assert in_range(name, dose), (label, name, dose)
    for pre, label, _c, add, take in OWN_ADJUSTMENTS:
        herbs = dict(next(g[4] for g in OWN_GROUPS if g[1] == pre))
        for name, dose in add:
            assert in_range(name, dose) and name not in herbs, (label, name, dose)
        for name in take:
            assert name in herbs, (label, name)
    for f in FORMULAS:
        pill = PILL.search(f[2])
        if pill:
            total = sum(d for _h, d in f[4])
            assert abs(float(pill.group(1)) * int(pill.group(2)) - total) < 1e-9, (f[0], total)
        else:
            assert "每服" not in f[2], f[0]
        for name, dose in f[4]:
            full = name in C.TOXIC and not pill and not is_child(f[0])
            assert in_range(name, dose, upper_only=not full), (f[0], name, dose)
    for _d, fname, fn, main, herbs in classics.FORMULAS:
        for name, count, unit in herbs:
            assert name in HERB_IDS, (fname, name)
            if unit != "克":
                continue
            if name in C.TOXIC:
                assert in_range(name, float(count)), (fname, name, count)
            elif not in_range(name, float(count), upper_only=True):
                assert CLINICAL_DOSE in fn and name in fn, (fname, name, count)
        if any(name in ("制附子", "制川乌", "制草乌") for name, _c, _u in herbs):
            assert "先煎" in fn, fname


def child_excluded(s):
    """A syndrome whose score a child's age lowers (both age codes of children)."""
    return any(set(K.CHILD_AGES) <= set(r[2]) for r in s["dec"])


def child_paths():
    """Every way a child's findings reach a formula: (where, formula, the syndrome's formulas or None).
    Every syndrome gives its formulas (a child's age only lowers the score of those it does not share),
    proposals without both children's age codes in their taboo their formula and its alternative."""
    for s in K.SYNDROMES:
        for p in s["pres"]:
            yield s["name"], p, s["pres"]
    for kind, groups in (("shared", SHARED_GROUPS), ("own", OWN_GROUPS)):
        for g in groups:
            pre = g[2] if kind == "shared" else g[1]
            names = g[7] if kind == "shared" else []
            herbs = FORMULA[pre][4] if kind == "shared" else g[4]
            alt = ALTERNATIVE.get(pre) if kind == "shared" and g[1] != 10 else None
            taboo = proposal_taboo(names, pre, herbs + (FORMULA[alt][4] if alt else [])).split(",")
            if not set(K.CHILD_AGES) <= set(taboo):
                yield kind + " " + pre, pre, None
                if alt:
                    yield kind + " " + pre, alt, None


def check_child_version(p):
    """A children's version: the adult composition at most at its band's fraction (some herbs lower),
    a caution naming the children's dose and the age band it fits."""
    adult = FORMULA[p[:-len(CHILD_SUFFIX)]]
    caution = FORMULA[p][3]
    assert "小儿用量" in caution and "适用于" in caution, p
    frac = re.search(r"约成人量的1/(\d)", caution)
    assert frac, p
    assert [h for h, _d in FORMULA[p][4]] == [h for h, _d in adult[4]], p
    for (h, d), (_h, da) in zip(FORMULA[p][4], adult[4]):
        assert d <= da / int(frac.group(1)) + 1e-9, (p, h, d)


def check_safety():
    """Children: the paediatric syndromes propose children's versions only; every other path a child's
    findings can take reaches a children's version, or an adult formula beside its children's version
    with a caution on children; the adult syndromes children do not share lower a child's score.
    Pregnancy: formulas with herbs pregnancy forbids or cautions against say so, proposals holding one
    (main formula or alternative) leave a pregnant patient out, such items name the pregnancy finding,
    the inquiry page asks for it, plans holding points pregnancy forbids or cautions against say so.
    Every acupoint has its own texts."""
    for s in K.SYNDROMES:
        if s["dep1"] == K.DEP_PAED:
            assert all(is_child(p) for p in s["pres"]), s["name"]
            for p in s["pres"]:
                assert not ALTERNATIVE.get(p) or is_child(ALTERNATIVE[p]), p
        elif s["dep2"] == K.DEP_PAED:
            assert not child_excluded(s) and any(is_child(p) for p in s["pres"]), s["name"]
        else:
            assert child_excluded(s) and not any(is_child(p) for p in s["pres"]), s["name"]
    for f in FORMULAS:
        if is_child(f[0]):
            check_child_version(f[0])
    for where, p, beside in child_paths():
        if is_child(p):
            continue
        assert beside is not None, ("a child's proposal of an adult dose", where, p)
        assert child_caution_of(FORMULA[p][3]), ("adult formula a child reaches without a caution", where, p)
    for f in FORMULAS:
        if not is_child(f[0]):
            assert child_caution_of(f[3]), ("no children's dosing caution", f[0])
    for name, line in NOT_FOR_CHILDREN.items():
        assert line in FORMULA[name][3] and "不宜" in line, name
    # The formula window adds a syndrome's adjustments to its children's version at the version's band
    # (the stored dose divided, down to a tenth of a gram): an adjustment never lowers a herb the
    # version already holds.
    for synname, label, herbs in K.ADJUSTMENTS:
        syn = next(s for s in K.SYNDROMES if s["name"] == synname)
        for p in filter(is_child, syn["pres"]):
            version = dict(FORMULA[p][4])
            for h, d in herbs:
                assert h not in version or child_dose(d, child_divisor(FORMULA[p][3])) >= version[h], (p, label, h)
    for g in SHARED_GROUPS:
        alt = ALTERNATIVE.get(g[2])
        assert not alt or is_child(alt) == is_child(g[2]), g[2]
        if is_child(g[2]):
            taboo = proposal_taboo(g[7], g[2], FORMULA[g[2]][4]).split(",")
            assert set(K.ADULT_AGES) <= set(taboo), g[2]
    def strictest(held):
        return max((C.pregnancy_rank(C.pregnancy_word(h)) for h in held), default=0)

    for f in FORMULAS:
        held = [h for h, _d in f[4] if h in C.PREGNANCY_CAUTION]
        if held:
            # One line names every such item of the composition, in a word no milder than the strictest
            # item's.
            assert any(any(l.startswith(w) for w in C.PREGNANCY_WORDS) and all(h in l for h in held)
                       for l in f[3].split("\n")), ("pregnancy caution", f[0], held)
            assert C.text_pregnancy_rank(f[3].replace("\n", "；")) >= strictest(held), ("pregnancy word", f[0])
    for _d, fname, fn, _main, herbs in classics.FORMULAS:
        held = [h for h, _c, _u in herbs if h in C.PREGNANCY_CAUTION]
        assert not held or ("孕妇" in fn and all(h in fn for h in held)), ("pregnancy caution", fname, held)
        assert C.text_pregnancy_rank(fn) >= strictest(held), ("pregnancy word", fname)
    # The herb editor's texts: the items pregnancy forbids or calls for care with say so in the word of
    # their class (one class everywhere), the strongly toxic and drastic ones (and 雄黄's patent medicine)
    # say what a child may take.
    for name, text in list(classics.HERB_TEXTS.items()) + list(C.PATENT_TEXTS.items()):
        assert name not in C.PREGNANCY_CAUTION or "孕妇" in text, ("herb text without pregnancy", name)
        assert C.text_pregnancy_rank(text) == C.pregnancy_rank(C.pregnancy_word(name)), ("pregnancy class", name)
    for name in ["川芎", "五灵脂", "滑石", "赤石脂", "藜芦"] + C.CHILD_CAUTION:
        text = classics.HERB_TEXTS.get(name) or C.PATENT_TEXTS.get(name, "")
        assert "孕妇" in text, ("no pregnancy line", name)
        assert name not in C.CHILD_CAUTION or "小儿" in text, ("no children's line", name)
    assert "热痹" in FORMULA["乌头汤"][3] and "忌用" in FORMULA["乌头汤"][3]
    # A proposal meant for pregnancy holds nothing pregnancy forbids or calls for care with (it would
    # leave itself out).
    for g in SHARED_GROUPS:
        if any(PREGNANCY in (c if isinstance(c, tuple) else (c,)) for c in g[5]):
            alt = ALTERNATIVE.get(g[2]) if g[1] != 10 else None
            herbs = FORMULA[g[2]][4] + (FORMULA[alt][4] if alt else [])
            assert not pregnancy_taboo(herbs), ("pregnancy proposal holds a pregnancy herb", g[2])
    for g in SHARED_GROUPS:
        alt = ALTERNATIVE.get(g[2]) if g[1] != 10 else None
        herbs = FORMULA[g[2]][4] + (FORMULA[alt][4] if alt else [])
        if any(h in C.PREGNANCY_CAUTION for h, _d in herbs) and not is_child(g[2]):
            assert str(D.ids[PREGNANCY]) in proposal_taboo(g[7], g[2], herbs).split(","), g[2]
    for g in OWN_GROUPS:
        if any(h in C.PREGNANCY_CAUTION for h, _d in g[4]):
            assert D.code(PREGNANCY) in proposal_taboo([], g[1], g[4], D.code).split(","), g[1]
    for name in C.PREGNANCY_BANNED + sorted(C.PREGNANCY_CAUTION) + C.PREGNANCY_PATENT_CAUTION:
        assert name in HERB_IDS or name in PATENT_IDS, name
        assert PREGNANCY in HERB_TABOO.get(name, []), name
    for name in C.PREGNANCY_PATENT_CAUTION + ["牛黄解毒片", "益母草颗粒"]:
        assert "孕妇" in C.PATENT_TEXTS.get(name, ""), name
    assert any(PREGNANCY in names and "月经先期" in names for _t, names in OPTION_PAGES["妇科"])
    for name, groups, _cc, synname in ACU_PLANS:
        # The description names every point pregnancy forbids or calls for care with, the points its
        # adjustments add included.
        note = plan_description(name, synname, groups)
        for p in [p for _t, pts, _o in groups for p in pts] + adjust_points(name):
            if "孕妇" in acu_operation(p):
                assert "孕妇" in note and p in note, (name, p)
        for _t, pts, op in groups:
            clauses = acu_plan([(_t, pts, op)]).split("-2,")[1].split("；")
            for p in pts:
                if pregnancy_class(p):
                    w = pregnancy_class(p)
                    assert any(c.startswith(w) and p in c[len(w):].split("、") for c in clauses), (name, _t, p)
    for name in C.ACUPOINTS:
        texts = C.ACU_INFO[name][:3] if name in C.ACU_INFO else C.ACU_TEXTS[name]
        assert all(texts) and "本诊所常用腧穴" not in texts[0], name
        for t in texts:
            t.encode("gbk")
    assert "孕妇禁针" in C.ACU_INFO["合谷"][2] and "孕妇禁针" in C.ACU_INFO["三阴交"][2]
    for name in ("关元", "气海", "中极", "肾俞", "命门", "腰阳关", "大肠俞", "次髎"):
        assert pregnancy_class(name) == "孕妇不宜针灸", name
    assert "小儿囟门未闭禁针" in C.ACU_INFO["百会"][2] and "延髓" in C.ACU_INFO["风池"][2]


def check_links():
    """Every syndrome a proposal, an own formula, an adjustment or a plan names exists, and a
    proposal's formula is one of its syndrome's formulas."""
    syns = {s["name"]: s for s in K.SYNDROMES}
    for g in SHARED_GROUPS:
        assert g[3] in syns and g[2] in syns[g[3]]["pres"], (g[2], g[3])
    for g in OWN_GROUPS:
        assert g[2] in syns, g[2]
    for a in K.ADJUSTMENTS:
        assert a[0] in syns, a[0]
    for p in ACU_PLANS:
        assert p[3] in syns, p[3]
    for s in K.SYNDROMES:
        for m in s["mod"]:
            assert not m[4] or m[4] in FORMULA, (s["name"], m[4])


def main():
    check_formulas()
    check_doses()
    check_links()
    check_safety()
    bad = run_cases()
    opt = Options()
    write_loc(opt)
    write_ai_tcm()
    write_tcm()
    write_remote_tcm()
    write_img()
    VA.write_tongue_table(OUT)
    if bad:
        print("%d case(s) do not rank their syndrome first" % bad)
        sys.exit(1)


if __name__ == "__main__":
    main()
