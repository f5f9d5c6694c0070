"""The demo clinic's money: the service packages it sells and has sold, the top-ups behind some member
balances, and three months of paid visits over the demo staff up to the day before the installation
(today's registrations stay those of the customer list), so that the fee page's reports and chart show
figures on the first start. Everything is dated relative to the installation day."""
import random

import clinic as C

# Packages of the settings (ope_package): therapy item, fee, uses; two of nursing, two of moxibustion.
PACKAGES = [("中药熏蒸", 700.0, 10), ("中药熏蒸", 1300.0, 20), ("艾条灸", 260.0, 10), ("隔姜灸", 360.0, 10)]
# Packages sold and paid, to the customers marked as holding one: customer, package, days before.
SOLD = [(0, 2, 12), (4, 0, 9), (12, 3, 18), (24, 1, 60)]
# Top-ups that make up member balances: customer, days before, amount (None: the customer's balance).
# The one of this morning gives the month of the installation day a figure even on its 1st.
TOPUPS = [(0, 13, None), (6, 38, None), (14, 30, None), (24, 75, None), (4, 0, None), (8, 3, None),
          (11, 12, None), (18, 100, 200.0)]
DAYS = 90
FRONT_DESK = 1
THERAPIST = 3
# Visits paid from the member card, which leave the balance the customer holds (a top-up is above 100,
# so a balance below it is what a payment left): customer, days before, therapy items.
CARD_VISITS = [(18, 95, ["推拿", "走罐", "艾条灸"])]
# Massage, cupping and scraping are given in courses (the records, the card visit), not drawn by the
# day's visits here.
COURSE_CARE = ("拔罐", "走罐", "刺络拔罐", "推拿", "小儿推拿", "颈肩部推拿", "刮痧")
DOCTORS = [2, 2, 6]
REG_FEE = 20.0
DIAGNOSES = ["感冒(风寒束表证)", "咳嗽(风热犯肺证)", "胃脘痛(脾胃虚寒证)", "不寐(心脾两虚证)", "眩晕(肝阳上亢证)",
             "月经不调(气血两虚证)", "腰痛(肾阳虚证)", "头痛(肝阳上亢证)", "便秘"]


def _day(days):
    return "{{TODAY}}" if days == 0 else "{{TODAY-%d}}" % days


class _Numbers:
    """Visit numbers of the fixed date 000101 (never a number the clock makes), seconds 45 and 15 so
    that they never meet the registrations of the customer list (seconds 00 and 30)."""

    def __init__(self):
        self.n = 0

    def next(self, seconds):
        j = self.n
        self.n += 1
        return "000101_00001%02d%02d%02d" % (j // 60, j % 60, seconds)


def write(q, therapy_ids, herb_ids, patent_ids):
    rng = random.Random(20240315)
    nums = _Numbers()
    q.comment("Service packages the clinic sells (two of nursing, two of moxibustion).")
    for i, (item, fee, times) in enumerate(PACKAGES):
        q.insert("ope_package", dict(id=i + 1, shopid=1, itemid=therapy_ids[item], itemname=item, price=fee,
                                     times=times, employee="陈建国", wrdate=_day(120) + " 17:00:00"))
    q.comment("Paid visits of the last three months (and two of this morning) with their items, prescription\n"
              "headers and payments, packages sold in therapy visits, and the top-ups behind member balances.")
    herbs = [h for h in C.HERBS if h[1] > 0 and h[2].isdigit()]
    therapy = [t for t in C.THERAPY if t[0] not in COURSE_CARE]
    sold = {days: (c, p) for c, p, days in SOLD}
    for days in range(DAYS, 0, -1):
        count = rng.choice([1, 2, 2, 3])
        able = [i for i, c in enumerate(C.CUSTOMERS) if c[6] >= days and i not in (s[0] for s in SOLD if s[2] == days)]
        plan = [(c, 1, rng.choice(DOCTORS)) if rng.random() < 0.6 else (c, 2, THERAPIST)
                for c in rng.sample(able, min(count, len(able)))]
        times = sorted("%02d:%02d:00" % (rng.randint(9, 16), rng.choice((0, 10, 20, 30, 40, 50))) for _ in plan)
        if days in sold:
            plan.append((sold[days][0], 2, THERAPIST))
            times.append("15:10:00")
        for (c, tag, staff), hms in zip(plan, times):
            num = nums.next(45)
            pr = num[:-1]
            at = _day(days) + " " + hms
            items = []  # (prNo suffix, row)
            if tag == 1:
                items.append(("", dict(grpName="挂号费", itemName="挂号费", itemNum=1, itemPrice=REG_FEE,
                                       itemDosage="", itemUnit="次", itemBigUnit="次", prType=1, grpNo=0)))
                for name, price, dose, _u in rng.sample(herbs, 4):
                    amount = float(dose) * 7
                    items.append(("1", dict(grpName="中药", itemName=name, itemNum=amount, itemPrice=price,
                                            itemDosage=dose, itemUnit="g", itemBigUnit="g", days=7, prType=1,
                                            grpNo=1)))
                if rng.random() < 0.4:
                    name, price, unit, big = rng.choice(C.PATENT)[:4]
                    items.append(("3", dict(grpName="成药", itemName=name, itemNum=rng.choice((1, 2)),
                                            itemPrice=price, itemDosage="", itemUnit=unit, itemBigUnit=big,
                                            prType=1, grpNo=3)))
            else:
                for name, cls, price, _m in rng.sample(therapy, rng.choice((1, 2))):
                    items.append(("4", dict(grpName=cls, itemName=name, itemNum=1, itemPrice=price, itemDosage="",
                                            itemUnit="次", itemBigUnit="次", days=1, prType=2, grpNo=4, grpNo1=1,
                                            planName="理疗")))
            package = None
            if days in sold and c == sold[days][0] and tag == 2:
                package = PACKAGES[sold[days][1]]
                items.append(("3", dict(grpName="套餐", itemName=package[0], itemNum=1, itemPrice=package[1],
                                        itemDosage="1", itemUnit="", itemBigUnit="", prType=1, grpNo=6,
                                        itemRemark="购买服务套餐", drId=FRONT_DESK, packageId=SOLD.index(
                                            next(s for s in SOLD if s[2] == days)) + 1)))
            q.insert("his_reg", dict(outpatNumP=num, outpatNum=num, PrNo=pr, shopId=1, patId=c + 1, drId=staff,
                                     regDrId=FRONT_DESK, Tag=tag, clinicTimes="初诊" if tag == 1 else "", wrdate=at,
                                     fee=0.0, feeState=1, clinicState=1, nurseState=0,
                                     tcmDisease=rng.choice(DIAGNOSES) if tag == 1 else ""))
            total = 0.0
            for suffix, row in items:
                price = row.pop("itemPrice")
                amount = round(row["itemNum"] * price, 2)
                total += amount
                full = dict(shopid=1, outpatNum=num, prNo=pr + suffix, itemId=0, itemPrice=price, itemDisPrice=0.0,
                            itemRecPrice=price, itemSum=amount, feeState=1, drId=staff, wrDate=at)
                full.update(row)
                if full["grpName"] in ("中药",):
                    full["itemId"] = herb_ids[full["itemName"]]
                elif full["grpName"] == "成药":
                    full["itemId"] = patent_ids[full["itemName"]]
                elif full["grpNo"] == 4:
                    full["itemId"] = therapy_ids[full["itemName"]]
                q.insert("his_item", full)
            for suffix, ptype in sorted({(s, r["prType"]) for s, r in items if s in ("1", "3", "4") and r["grpNo"] != 6}):
                q.insert("his_item_lst", dict(shopid=1, outpatNum=num, prNo=pr + suffix, patid=c + 1, feeState=1,
                                              drId=staff, prType=ptype, outState=1, wrDate=at))
            total = round(total, 2)
            means = rng.choice(("wx", "zfb", "xj"))
            fee = dict(shopid=1, outpatNum=num, prNo=pr, patid=c + 1, sumfee=total, disfee=0.0, recfee=total,
                       vip=0.0, zfb=0.0, wx=0.0, yhk=0.0, xj=0.0, drid=staff, drfeeid=FRONT_DESK, state=1, wrDate=at)
            fee[means] = total
            q.insert("his_fee", fee)
            if package:
                item, price, uses = package
                k = next(i for i, s in enumerate(SOLD) if s[2] == days)
                q.insert("ope_package_pat", dict(id=k + 1, shopid=1, packageid=sold[days][1] + 1, patid=c + 1,
                                                 itemid=therapy_ids[item], itemname=item, price=price,
                                                 perPrice=float(round(price / uses)) if uses else 0.0, times=uses,
                                                 distimes=uses, feeState=1, prNo=pr + "3", wrdate=at))
    for c, days, amount in TOPUPS:
        amount = C.CUSTOMERS[c][7] if amount is None else amount
        num = nums.next(15)
        pr = num[:-1] + "3"
        at = _day(days) + (" 08:05:00" if days == 0 else " 11:15:00")
        q.insert("his_item", dict(shopid=1, outpatNum=num, prNo=pr, grpName="会员充值", itemId=0, itemName="会员充值",
                                  itemDosage="1", itemUnit="", itemBigUnit="", itemNum=1, itemPrice=amount,
                                  itemDisPrice=0.0, itemRecPrice=amount, itemSum=amount, feeState=1, prType=1,
                                  grpNo=5, drId=FRONT_DESK, wrDate=at))
        q.insert("his_fee", dict(shopid=1, outpatNum=num, prNo=pr, patid=c + 1, sumfee=amount, disfee=0.0,
                                 recfee=amount, vip=0.0, zfb=0.0, wx=amount, yhk=0.0, xj=0.0, drid=FRONT_DESK,
                                 drfeeid=FRONT_DESK, state=1, wrDate=at))
        q.insert("pay_lst", dict(shopid=1, patId=c + 1, pay=amount, payAdd=0.0, employeeId=FRONT_DESK, prNo=pr,
                                 wrDate=at))
        q.insert("pat_balance_log", dict(shopid=1, patid=c + 1, pay=amount, payAdd=0.0, kind=1, ref=pr,
                                         employeeId=FRONT_DESK, wrDate=at))
    for c, days, names in CARD_VISITS:
        _card_visit(q, nums.next(45), c, days, names, therapy_ids)
    paid = {}
    for c, _d, amount in TOPUPS:
        paid[c] = paid.get(c, 0.0) + (C.CUSTOMERS[c][7] if amount is None else amount)
    for c, _d, names in CARD_VISITS:
        paid[c] -= sum(next(t[2] for t in C.THERAPY if t[0] == n) for n in names)
    for i, customer in enumerate(C.CUSTOMERS):
        assert paid.get(i, 0.0) == customer[7], "the balance of %s is not its history" % customer[0]


def _card_visit(q, num, c, days, names, therapy_ids):
    """A therapy visit settled from the member card, principal first, as the fee page writes it."""
    pr = num[:-1]
    at = _day(days) + " 14:20:00"
    q.insert("his_reg", dict(outpatNumP=num, outpatNum=num, PrNo=pr, shopId=1, patId=c + 1, drId=THERAPIST,
                             regDrId=FRONT_DESK, Tag=2, clinicTimes="", wrdate=at, fee=0.0, feeState=1,
                             clinicState=1, nurseState=0, tcmDisease=""))
    total = 0.0
    for k, name in enumerate(names):
        _n, cls, price, _m = next(t for t in C.THERAPY if t[0] == name)
        total += price
        q.insert("his_item", dict(shopid=1, outpatNum=num, prNo=pr + "4", itemId=therapy_ids[name], grpName=cls,
                                  itemName=name, itemNum=1, itemPrice=price, itemDisPrice=0.0, itemRecPrice=price,
                                  itemSum=price, itemDosage="", itemUnit="次", itemBigUnit="次", itemRemark=cls,
                                  days=1, prType=2, grpNo=4, grpNo1=1, planName="理疗", feeState=1, drId=THERAPIST,
                                  wrDate=at))
    q.insert("his_item_lst", dict(shopid=1, outpatNum=num, prNo=pr + "4", patid=c + 1, feeState=1, drId=THERAPIST,
                                  prType=2, outState=1, wrDate=at))
    q.insert("his_fee", dict(shopid=1, outpatNum=num, prNo=pr, patid=c + 1, sumfee=total, disfee=0.0, recfee=total,
                             vip=total, zfb=0.0, wx=0.0, yhk=0.0, xj=0.0, drid=THERAPIST, drfeeid=FRONT_DESK, state=1,
                             wrDate=at))
    q.insert("his_fee_vip", dict(outpatNum=num, patid=c + 1, pay=total, payAdd=0.0, feeState=1, wrDate=at))
    q.insert("pat_balance_log", dict(shopid=1, patid=c + 1, pay=-total, payAdd=0.0, kind=2, ref=num,
                                     employeeId=FRONT_DESK, wrDate=at))
