"""A model of the syndrome-matching engine, used only to check the demo rules and cases."""

DEP_MALE = "16,7,10,13,6,5,4,14,15,17,18,12,11,9,2,1,19,21,20,8,33,34,35,36,37,38,39,40,41,42"
DEP_FEMALE = "16,7,10,13,6,5,4,3,14,17,18,12,11,9,2,1,19,21,20,8,33,34,35,36,37,38,39,40,41,42"
MARKERS = ["-%s1" % c for c in "123456789abcdef"]


def age_code(age):
    if age < 6:
        return "01292"
    if age <= 13:
        return "01293"
    if age <= 44:
        return "01084"
    if age <= 59:
        return "00990"
    return "00997"


def chr_to_int(c):
    if "a" <= c <= "f":
        return ord(c) - ord("a") + 10
    if c.isdigit():
        return int(c)
    return None


def chk_must(idx, codes, sym):
    s = "-" + sym
    m = s.find(MARKERS[idx - 1])
    if m < 0:
        return 0
    start = m + 1
    end = len(s)
    if idx < 15:
        n = s.find(MARKERS[idx], start)
        if n >= 0:
            end = n
    block = s[start:end]
    d = block[2]
    if not d.isdigit() or int(d) == 0:
        return 0
    n = int(d)
    entries = [e for e in block.split("-") if e]
    if n == 9:
        return 0 if all(e[5:10] in codes for e in entries) else -1
    found = sum(1 for e in entries if e[2] == d and e[5:10] in codes)
    return 0 if found >= n else -1


def rate(d, codes, chief):
    orv, w, sym = d["ORValue"], d["Weight"], d["SymIdStr"]
    R = [0] * 16
    W = [0] * 16
    for g in range(1, min(len(orv), 15) + 1):
        R[g] = int(orv[g - 1])
        W[g] = int(w[2 * g - 2:2 * g])
    M = [0] * 16
    adds = 0
    for c in codes:
        p = sym.find(c)
        if p < 0:
            continue
        sc = sym[p - 2] if p >= 2 else ""
        adds += int(sc) if sc.isdigit() else 0
        if p < 5:
            continue
        g = chr_to_int(sym[p - 5])
        if g is None:
            continue
        M[g] += 1
        if M[g] >= 0 and chk_must(g, codes, sym) == -1:
            M[g] = -15
        if c in chief and R[g] > 0 and W[g] // R[g] >= 8:
            adds += int((W[g] // R[g]) / 5 + 0.5)
    score = 0
    count = c1 = c2 = 0
    for g in range(1, 16):
        if R[g] > 0 and M[g] > -1:
            c1 += 1
            count += M[g]
            if M[g] >= R[g]:
                score += W[g]
                c2 += 1
            else:
                score += (W[g] // R[g]) * M[g]
    score += adds
    if c1 > 4 and c1 == c2:
        score += 50
    return score, count


def rule_score(rule, codes):
    joined = "\n".join(codes)
    total = 0
    for grp in rule.split("-")[:10]:
        if not grp:
            continue
        r, s = int(grp[0]), int(grp[1:3])
        cs = [grp[i:i + 5] for i in range(3, len(grp), 5)]
        found = sum(1 for c in cs if c in joined)
        if r > 0:
            if found < r:
                return 0
            total += s
        elif found >= 1:
            total += s
    return total


def rules_sum(text, codes):
    total = 0
    for rule in text.split("&") if text else []:
        if not rule:
            break
        total += rule_score(rule, codes)
    return total


def rules_best(text, codes):
    best, k = 0, 0
    for i, rule in enumerate(text.split("&") if text else []):
        if not rule:
            break
        s = rule_score(rule, codes)
        if s > best:
            best, k = s, i + 1
    return best, k


def cardinal(text, codes):
    penalty, fail = 0, False
    for grp in text.split("-")[:5]:
        r, s = int(grp[0]), int(grp[1:3])
        cs = [grp[i:i + 5] for i in range(3, len(grp), 5)]
        penalty += s
        if r > 0 and sum(1 for c in cs if c in codes) < r:
            fail = True
    return penalty if fail else 0


def primary_ok(text, chief):
    parts = chief.split(",")
    for grp in text.split("-")[:5]:
        r = int(grp[0])
        cs = [grp[i:i + 5] for i in range(3, len(grp), 5)]
        if r > 0 and any(c in parts for c in cs):
            return True
    return False


def get_ill(store, codes, limit, low, depstr, chief):
    deps = depstr.split(",")
    out = []
    for d in store:
        if d["Id"] == 0 or len(d["SymIdStr"]) < 10:
            continue
        if d["Dep1"] not in deps and not any(p in deps for p in d["Dep2"].split(",") if p):
            continue
        if chief and not (d["CardinalSymptom"] and primary_ok(d["CardinalSymptom"], chief)):
            continue
        dec = rules_sum(d["DecWeightSymIdStr"], codes)
        dd, _ = rules_best(d["DifferentialDiagnosis"], codes)
        mod, k = rules_best(d["SymModIdStr"], codes)
        score, count = rate(d, codes, chief)
        score = score + mod - dd - dec
        if score < low:
            continue
        if d["CardinalSymptom"]:
            pen = cardinal(d["CardinalSymptom"], codes)
            if pen:
                score -= pen
                if score < low:
                    continue
        if score <= 0:
            continue
        flag = -1
        if k > 0 and d["MatchModFlagStr"] and k <= 15:
            flag = int(d["MatchModFlagStr"][k - 1])
        if flag == 1:
            score = 150
        pos = sum(1 for o in out if o["SymWeight"] > score or (o["SymWeight"] == score and o["SymCount"] > count))
        mod_pre = "0"
        if k > 0:
            ids = d["ModPreIdStr"].split("&")
            if k <= len(ids) and ids[k - 1]:
                mod_pre = ids[k - 1]
        out.insert(pos, dict(Id=d["Id"], Name=d["Name"], SymWeight=score, SymCount=count,
                             ModPreId=mod_pre))
    return out[:limit]
