"""Child growth table wh (0 to 18 years, both sexes).

Medians: approximate values after the China 2005 growth reference of children (WHO growth
standards for the first months); the bands below and above the median are approximated from
typical standard deviations (weight skewed upwards). Demo data, not a clinical reference.
"""

# age in months -> (weight median kg, height median cm)
BOYS = {0: (3.3, 50.4), 1: (4.5, 54.8), 2: (5.7, 58.7), 3: (6.7, 62.0), 4: (7.4, 64.6),
        5: (8.0, 66.7), 6: (8.4, 68.4), 8: (9.0, 71.3), 10: (9.5, 73.8), 12: (10.0, 76.5),
        15: (10.7, 79.8), 18: (11.3, 82.7), 21: (11.9, 85.6), 24: (12.5, 88.5), 30: (13.6, 93.3),
        36: (14.7, 97.5), 42: (15.6, 101.0), 48: (16.6, 104.1), 54: (17.7, 107.7),
        60: (19.0, 111.3), 66: (20.1, 114.7), 72: (21.3, 117.7), 84: (24.1, 124.0),
        96: (27.1, 130.0), 108: (30.5, 135.4), 120: (34.3, 140.2), 132: (38.6, 145.3),
        144: (43.6, 151.9), 156: (49.0, 159.5), 168: (53.4, 165.9), 180: (56.9, 169.8),
        192: (59.4, 171.6), 204: (61.2, 172.3), 216: (63.0, 172.7)}
GIRLS = {0: (3.2, 49.7), 1: (4.2, 53.7), 2: (5.2, 57.4), 3: (6.1, 60.6), 4: (6.8, 63.1),
         5: (7.3, 65.2), 6: (7.8, 66.8), 8: (8.4, 69.7), 10: (8.9, 72.3), 12: (9.4, 75.0),
         15: (10.1, 78.5), 18: (10.7, 81.5), 21: (11.3, 84.4), 24: (11.9, 87.2), 30: (13.1, 92.1),
         36: (14.1, 96.3), 42: (15.1, 99.9), 48: (16.2, 103.1), 54: (17.2, 106.7),
         60: (18.3, 110.2), 66: (19.3, 113.5), 72: (20.4, 116.6), 84: (22.6, 122.5),
         96: (25.3, 128.5), 108: (28.2, 134.1), 120: (31.8, 140.1), 132: (36.1, 146.6),
         144: (40.8, 152.4), 156: (44.8, 156.3), 168: (47.8, 158.6), 180: (49.8, 159.8),
         192: (50.8, 160.1), 204: (51.2, 160.3), 216: (51.4, 160.6)}


def _bands(months, w, h):
    # relative SD of weight (below / above the median) and SD of height in cm
    if months <= 36:
        wl, wh, hs = 0.10, 0.12, 0.036 * h
    elif months <= 120:
        wl, wh, hs = 0.11, 0.16, 0.042 * h
    else:
        wl, wh, hs = 0.12, 0.18, 0.038 * h
    ws = [round(w * (1 - wl * k), 1) for k in (3, 2, 1)] + [w] + [round(w * (1 + wh * k), 1) for k in (1, 2, 3)]
    hs_ = [round(h - hs * k, 1) for k in (3, 2, 1)] + [h] + [round(h + hs * k, 1) for k in (1, 2, 3)]
    return ws, hs_


def rows():
    out = []
    for gender, table in (("男", BOYS), ("女", GIRLS)):
        for months in sorted(table):
            w, h = table[months]
            ws, hs = _bands(months, w, h)
            out.append((months, gender, ws, hs))
    return out


def write(q):
    q.comment("Child growth table - approximate medians after the China 2005 growth reference of\n"
              "children aged 0 to 18 (WHO growth standards for the first months), bands of about\n"
              "one, two and three standard deviations around the median. Demo values, one row per age\n"
              "step in months, boys then girls, ascending age within each sex.")
    for months, gender, ws, hs in rows():
        row = dict(age=months, gender=gender)
        for k, v in zip(("WL3", "WL2", "WL1", "WN", "WH1", "WH2", "WH3"), ws):
            row[k] = float(v)
        for k, v in zip(("HL3", "HL2", "HL1", "HN", "HH1", "HH2", "HH3"), hs):
            row[k] = float(v)
        q.insert("wh", row)
