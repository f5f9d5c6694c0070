-- Clinic database (数据/tcm.mdb): records of the clinic. Never replaced by the updater.
-- SQLite. Dates are stored as ISO text yyyy-MM-dd HH:mm:ss. One statement ends at each line ending in a semicolon.

-- Dictionary entries added by the clinic (same layout as the names of the knowledge base).
CREATE TABLE aliases (
  id INTEGER NOT NULL,
  type INTEGER NOT NULL DEFAULT 0,
  ids TEXT DEFAULT '',
  name2 TEXT NOT NULL,
  pinyin TEXT DEFAULT '',
  classid TEXT DEFAULT '0',
  mutex TEXT DEFAULT '',
  gender TEXT DEFAULT '',
  childTag TEXT DEFAULT '0',
  PrimaryTag TEXT DEFAULT '0',
  stdTag TEXT DEFAULT '',
  exTag TEXT DEFAULT '',
  mdTag INTEGER DEFAULT 0,
  dosage TEXT DEFAULT '',
  strLen INTEGER DEFAULT 0,
  useTag TEXT DEFAULT '',
  depid INTEGER DEFAULT 0,
  depId1 INTEGER DEFAULT 0
);
CREATE INDEX ix_aliases_type_id ON aliases (type, id);
CREATE INDEX ix_aliases_order ON aliases (strLen, pinyin);

-- Customers of the clinic, tel and address enciphered, tel1 the last four digits.
CREATE TABLE pat (
  patId INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  name TEXT NOT NULL,
  gender TEXT DEFAULT '',
  age INTEGER DEFAULT 0,
  tel TEXT DEFAULT '',
  tel1 INTEGER DEFAULT 0,
  address TEXT DEFAULT '',
  clinicTimes INTEGER DEFAULT 0,
  wrDate DATETIME,
  pay REAL NOT NULL DEFAULT 0,
  payAdd REAL NOT NULL DEFAULT 0,
  packageTag INTEGER NOT NULL DEFAULT 0,
  title TEXT DEFAULT '',
  bodyType TEXT DEFAULT '',
  disease TEXT DEFAULT '',
  dm TEXT DEFAULT ''
);
CREATE INDEX ix_pat_shop_tel1 ON pat (shopId, tel1);
CREATE INDEX ix_pat_shop_name ON pat (shopId, name);
CREATE INDEX ix_pat_shop_wrdate ON pat (shopId, wrDate);

-- Visit register: one row per registered visit, outpatNumP names the episode.
CREATE TABLE his_reg (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  outpatNumP TEXT,
  outpatNum TEXT NOT NULL,
  PrNo TEXT DEFAULT '',
  shopId INTEGER NOT NULL,
  patId INTEGER NOT NULL,
  drId INTEGER NOT NULL DEFAULT 0,
  regDrId INTEGER NOT NULL DEFAULT 0,
  Tag INTEGER NOT NULL DEFAULT 1,
  clinicTimes TEXT DEFAULT '',
  wrdate DATETIME,
  fee REAL NOT NULL DEFAULT 0,
  feeState INTEGER NOT NULL DEFAULT 0,
  clinicState INTEGER NOT NULL DEFAULT 0,
  nurseState INTEGER NOT NULL DEFAULT 0,
  tcmDisease TEXT DEFAULT '',
  redate DATETIME,
  rtndate DATETIME
);
CREATE UNIQUE INDEX ux_his_reg_outpatnum ON his_reg (outpatNum);
CREATE INDEX ix_his_reg_outpatnump ON his_reg (outpatNumP);
CREATE INDEX ix_his_reg_pat_wrdate ON his_reg (patId, wrdate);
CREATE INDEX ix_his_reg_shop_wrdate ON his_reg (shopId, wrdate);
CREATE INDEX ix_his_reg_prno ON his_reg (PrNo);

-- Medical record of a visit: record texts, chips and layout at the save.
CREATE TABLE pat_med (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  outpatNum TEXT NOT NULL,
  patId INTEGER NOT NULL,
  height TEXT DEFAULT '',
  weight TEXT DEFAULT '',
  tre TEXT DEFAULT '',
  prename1 TEXT DEFAULT '',
  prename2 TEXT DEFAULT '',
  syn TEXT DEFAULT '',
  synBj TEXT DEFAULT '',
  medRecord TEXT DEFAULT '',
  prContent TEXT DEFAULT '',
  symIds TEXT DEFAULT '',
  pnlZhusuHeight INTEGER DEFAULT 0,
  pnlSymHeight INTEGER DEFAULT 0,
  prTag INTEGER DEFAULT 0,
  prType INTEGER DEFAULT 0,
  preGrpId INTEGER DEFAULT 0,
  prGrpNo INTEGER DEFAULT 0,
  wrDate DATETIME,
  tcmDisease TEXT DEFAULT '',
  disease TEXT DEFAULT '',
  returnPhone TEXT DEFAULT ''
);
CREATE INDEX ix_pat_med_outpatnum ON pat_med (outpatNum);
CREATE INDEX ix_pat_med_pat_wrdate ON pat_med (patId, wrDate);

-- Prescription headers: one row per prescription of a visit.
CREATE TABLE his_item_lst (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  outpatNum TEXT NOT NULL,
  prNo TEXT NOT NULL,
  patid INTEGER NOT NULL,
  feeState INTEGER NOT NULL DEFAULT 0,
  helpTisane TEXT DEFAULT '',
  drId INTEGER NOT NULL DEFAULT 0,
  prType INTEGER NOT NULL DEFAULT 1,
  outState INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME
);
CREATE INDEX ix_his_item_lst_outpatnum ON his_item_lst (outpatNum);
CREATE INDEX ix_his_item_lst_prno ON his_item_lst (prNo);
CREATE INDEX ix_his_item_lst_pat ON his_item_lst (patid);
CREATE INDEX ix_his_item_lst_shop_wrdate ON his_item_lst (shopid, prType, outState, wrDate);

-- Prescription items, fee lines of top-ups and package purchases.
CREATE TABLE his_item (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  outpatNum TEXT NOT NULL,
  prNo TEXT NOT NULL,
  grpName TEXT DEFAULT '',
  itemId INTEGER NOT NULL DEFAULT 0,
  itemName TEXT DEFAULT '',
  itemDosage TEXT DEFAULT '',
  itemUnit TEXT DEFAULT '',
  itemBigUnit TEXT DEFAULT '',
  days INTEGER NOT NULL DEFAULT 0,
  itemNum REAL NOT NULL DEFAULT 0,
  itemPrice REAL NOT NULL DEFAULT 0,
  itemDisPrice REAL NOT NULL DEFAULT 0,
  itemRecPrice REAL NOT NULL DEFAULT 0,
  itemSum REAL NOT NULL DEFAULT 0,
  useway TEXT DEFAULT '',
  fq TEXT DEFAULT '',
  remark TEXT DEFAULT '',
  itemRemark TEXT DEFAULT '',
  prType INTEGER NOT NULL DEFAULT 1,
  grpNo INTEGER NOT NULL DEFAULT 0,
  grpNo1 INTEGER NOT NULL DEFAULT 0,
  planName TEXT DEFAULT '',
  feeState INTEGER NOT NULL DEFAULT 0,
  drId INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME,
  packageId INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_his_item_outpatnum ON his_item (outpatNum, drId);
CREATE INDEX ix_his_item_prno ON his_item (prNo);
CREATE INDEX ix_his_item_shop_wrdate ON his_item (shopid, wrDate);
-- What a package's sessions took: its worth left is read by the package row's id.
CREATE INDEX ix_his_item_package ON his_item (packageId, feeState);
-- The money reports read only this index: paid or refunded items of a clinic in a period by kind and staff.
CREATE INDEX ix_his_item_report ON his_item (shopid, feeState, wrDate, grpName, drId, itemSum);
-- The yearly report by staff member reads only this one: a range per member and group, no sorting.
CREATE INDEX ix_his_item_staff ON his_item (shopid, feeState, drId, grpName, wrDate, itemSum, itemNum);

-- Decoction requests of herbal prescriptions.
CREATE TABLE his_decoction_room (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  prNo TEXT NOT NULL,
  patid INTEGER NOT NULL,
  patName TEXT DEFAULT '',
  gender TEXT DEFAULT '',
  tel TEXT DEFAULT '',
  state INTEGER NOT NULL DEFAULT 0,
  type TEXT DEFAULT '',
  wrDate DATETIME
);
CREATE INDEX ix_his_decoction_room_prno ON his_decoction_room (prNo);
CREATE INDEX ix_his_decoction_room_shop_wrdate ON his_decoction_room (shopid, wrDate);

-- Executions of a therapy course.
CREATE TABLE ope_rcd (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  OutpatNum TEXT NOT NULL,
  exdate DATETIME,
  exname TEXT DEFAULT '',
  drid INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME
);
CREATE INDEX ix_ope_rcd_outpatnum ON ope_rcd (OutpatNum);

-- Service packages the clinic sells: one therapy item, a number of uses, a fee (one package per fee).
CREATE TABLE ope_package (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  itemid INTEGER NOT NULL DEFAULT 0,
  itemname TEXT NOT NULL,
  price REAL NOT NULL DEFAULT 0,
  times INTEGER NOT NULL DEFAULT 0,
  employee TEXT DEFAULT '',
  wrdate DATETIME
);
CREATE INDEX ix_ope_package_shop_item ON ope_package (shopid, itemid);

-- Service packages bought by patients, with the uses left.
CREATE TABLE ope_package_pat (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  packageid INTEGER NOT NULL DEFAULT 0,
  patid INTEGER NOT NULL,
  itemid INTEGER NOT NULL DEFAULT 0,
  itemname TEXT DEFAULT '',
  price REAL NOT NULL DEFAULT 0,
  perPrice REAL NOT NULL DEFAULT 0,
  times INTEGER NOT NULL DEFAULT 0,
  distimes INTEGER NOT NULL DEFAULT 0,
  feeState INTEGER NOT NULL DEFAULT 0,
  prNo TEXT DEFAULT '',
  wrdate DATETIME
);
CREATE INDEX ix_ope_package_pat_pat ON ope_package_pat (patid, itemid);
CREATE INDEX ix_ope_package_pat_prno ON ope_package_pat (prNo);

-- The goods of the clinic: herbs, patent medicines, consumables. id is the item id by which prescriptions,
-- plans, stock-in and wastage name an item: unique per clinic and never given twice, since rows are not
-- deleted (flag < 0 withdraws one). stock moves only by relative updates inside the documents' transactions.
CREATE TABLE herb (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  id INTEGER NOT NULL,
  shopId INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  pinyin TEXT DEFAULT '',
  price REAL NOT NULL DEFAULT 0,
  taboo TEXT DEFAULT '',
  sbf TEXT DEFAULT '',
  dosage TEXT DEFAULT '',
  bigUnit TEXT DEFAULT '',
  unit TEXT DEFAULT '',
  classId INTEGER NOT NULL DEFAULT 1,
  spec TEXT DEFAULT '',
  useway TEXT DEFAULT '',
  strlen INTEGER DEFAULT 0,
  flag INTEGER NOT NULL DEFAULT 0,
  stock REAL NOT NULL DEFAULT 0,
  supplier TEXT DEFAULT '',
  remark TEXT DEFAULT '',
  content1 TEXT DEFAULT ''
);
CREATE UNIQUE INDEX ux_herb_shop_id ON herb (shopId, id);
CREATE INDEX ix_herb_strlen ON herb (strlen);
CREATE INDEX ix_herb_name ON herb (name);
CREATE INDEX ix_herb_shop_class ON herb (shopId, classId, flag, stock);

-- Therapy items and acupuncture plans, name2 and ids enciphered; shopid the clinic whose price list holds them.
CREATE TABLE ope (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL DEFAULT 0,
  opeId INTEGER NOT NULL DEFAULT 0,
  name2 TEXT NOT NULL,
  pinyin TEXT DEFAULT '',
  price REAL NOT NULL DEFAULT 0,
  disPrice REAL NOT NULL DEFAULT 0,
  disDt1 DATETIME,
  disDt2 DATETIME,
  class TEXT DEFAULT '',
  ids TEXT DEFAULT '',
  items INTEGER NOT NULL DEFAULT 0,
  strlen INTEGER DEFAULT 0,
  useway TEXT DEFAULT '',
  times INTEGER NOT NULL DEFAULT 0,
  stock REAL NOT NULL DEFAULT 0,
  content1 TEXT DEFAULT '',
  adjust TEXT DEFAULT ''
);
CREATE INDEX ix_ope_opeid ON ope (opeId);
CREATE INDEX ix_ope_name2 ON ope (name2, class);
CREATE INDEX ix_ope_strlen ON ope (strlen);
CREATE INDEX ix_ope_shop_class ON ope (shopid, class);

-- Acupoints of the clinic: aid is also the dictionary id (type 4) and the opeId of its "针灸" item;
-- texts enciphered, imgUrl the picture's file name in 舌脉图片/acu/.
CREATE TABLE acu (
  aid INTEGER PRIMARY KEY,
  name2 TEXT NOT NULL,
  content1 TEXT DEFAULT '',
  pos1 TEXT DEFAULT '',
  operator1 TEXT DEFAULT '',
  imgUrl TEXT DEFAULT ''
);
CREATE UNIQUE INDEX ix_acu_name2 ON acu (name2);

-- Links of acupuncture plans to symptom codes.
CREATE TABLE ope_acu (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  name2 TEXT DEFAULT '',
  symid INTEGER NOT NULL DEFAULT 0,
  synid INTEGER NOT NULL DEFAULT 0,
  Opeid INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_ope_acu_symid ON ope_acu (symid, synid);

-- Experience and personal formulas of the clinic, by main symptom.
CREATE TABLE pre_herb_grp (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  symId INTEGER NOT NULL DEFAULT 0,
  symLen INTEGER DEFAULT 0,
  type INTEGER DEFAULT 0,
  ids TEXT DEFAULT '',
  idsNum TEXT DEFAULT '',
  taboo TEXT DEFAULT '',
  herIds TEXT DEFAULT '',
  herIdsSub TEXT DEFAULT '',
  pre TEXT DEFAULT '',
  preSub TEXT DEFAULT '',
  syn TEXT DEFAULT '',
  tre TEXT DEFAULT '',
  author TEXT DEFAULT '',
  acuIds TEXT DEFAULT '',
  acuUseway TEXT DEFAULT '',
  Useway TEXT DEFAULT '',
  PreGrpNum INTEGER DEFAULT 0,
  content TEXT DEFAULT '',
  name TEXT DEFAULT '',
  remark TEXT DEFAULT '',
  usewaysub TEXT DEFAULT ''
);
CREATE INDEX ix_pre_herb_grp_symid ON pre_herb_grp (symId, symLen);

-- Formula adjustments of the clinic by symptom condition.
CREATE TABLE pre_adjust (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  synId INTEGER NOT NULL DEFAULT 0,
  Type INTEGER NOT NULL DEFAULT 0,
  symName TEXT DEFAULT '',
  symid TEXT DEFAULT '',
  herIds TEXT DEFAULT '',
  preName TEXT DEFAULT '',
  preId INTEGER NOT NULL DEFAULT 0,
  delHerb TEXT DEFAULT '',
  idsNum TEXT DEFAULT ''
);
CREATE INDEX ix_pre_adjust_synid ON pre_adjust (synId, Type);

-- Relations finding -> syndrome -> master formula, id points to its explanation text.
CREATE TABLE sym_pre (
  id INTEGER NOT NULL,
  symid INTEGER NOT NULL,
  syn TEXT DEFAULT '',
  pre TEXT DEFAULT '',
  sym TEXT DEFAULT '',
  tag INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_sym_pre_symid ON sym_pre (symid, tag);

-- Explanation texts of the master formulas (content1 enciphered).
CREATE TABLE syn_master_medical_1 (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  content1 TEXT DEFAULT ''
);

-- The formula tree: master formulas with their titles, disease, famous-doctor class and main
-- symptom; their compositions (herbids enciphered); diseases by department and the entries of the
-- main-symptom and famous-doctor classes, as the tree reads their children.
CREATE TABLE syn_master_medical (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  syn TEXT DEFAULT '',
  name TEXT DEFAULT '',
  class TEXT DEFAULT '',
  sym TEXT DEFAULT ''
);
CREATE INDEX ix_syn_master_medical_name ON syn_master_medical (name);
CREATE INDEX ix_syn_master_medical_sym ON syn_master_medical (class, sym);

CREATE TABLE syn_master_her (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  synid INTEGER NOT NULL,
  herbids TEXT DEFAULT ''
);
CREATE INDEX ix_syn_master_her_synid ON syn_master_her (synid);

CREATE TABLE disease (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  dep TEXT DEFAULT '',
  tag INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_disease_dep ON disease (dep, tag);

CREATE TABLE sym_dir (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  class TEXT DEFAULT '',
  c INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_sym_dir_class ON sym_dir (class);

-- Stored trees of the knowledge editors, one row per tree.
CREATE TABLE tbltree (
  tblname TEXT NOT NULL PRIMARY KEY,
  tree BLOB
);
INSERT INTO tbltree (tblname, tree) VALUES ('acu', X'');
INSERT INTO tbltree (tblname, tree) VALUES ('her', X'');
INSERT INTO tbltree (tblname, tree) VALUES ('ope', X'');

-- Child growth reference: weight and height thresholds by age in months and sex.
CREATE TABLE wh (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  age INTEGER NOT NULL,
  gender TEXT NOT NULL,
  WL3 REAL DEFAULT 0,
  WL2 REAL DEFAULT 0,
  WL1 REAL DEFAULT 0,
  WN REAL DEFAULT 0,
  WH1 REAL DEFAULT 0,
  WH2 REAL DEFAULT 0,
  WH3 REAL DEFAULT 0,
  HL3 REAL DEFAULT 0,
  HL2 REAL DEFAULT 0,
  HL1 REAL DEFAULT 0,
  HN REAL DEFAULT 0,
  HH1 REAL DEFAULT 0,
  HH2 REAL DEFAULT 0,
  HH3 REAL DEFAULT 0
);
CREATE INDEX ix_wh_gender ON wh (gender, id);

-- Appointments booked for customers.
CREATE TABLE app (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  patid INTEGER NOT NULL,
  name TEXT DEFAULT '',
  gender TEXT DEFAULT '',
  age TEXT DEFAULT '',
  tel TEXT DEFAULT '',
  type TEXT DEFAULT '',
  appDate DATETIME,
  apptime TEXT DEFAULT '',
  appDrId INTEGER NOT NULL DEFAULT 0,
  appDr TEXT DEFAULT '',
  drid INTEGER NOT NULL DEFAULT 0,
  flag INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME
);
CREATE INDEX ix_app_shop_date ON app (shopId, appDate);
CREATE INDEX ix_app_pat ON app (patid);

-- Return-visit reminders.
CREATE TABLE return_clinic (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  patid INTEGER NOT NULL,
  name TEXT DEFAULT '',
  gender TEXT DEFAULT '',
  age TEXT DEFAULT '',
  tel TEXT DEFAULT '',
  appDate DATETIME,
  appDr TEXT DEFAULT '',
  drid INTEGER NOT NULL DEFAULT 0,
  flag INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME
);
CREATE INDEX ix_return_clinic_shop_date ON return_clinic (shopId, appDate);
CREATE INDEX ix_return_clinic_pat ON return_clinic (patid, wrDate);

-- Follow-up call reminders with the result of the call.
CREATE TABLE return_visit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  patid INTEGER NOT NULL,
  name TEXT DEFAULT '',
  gender TEXT DEFAULT '',
  age TEXT DEFAULT '',
  tel TEXT DEFAULT '',
  appDate DATETIME,
  appDr TEXT DEFAULT '',
  drid INTEGER NOT NULL DEFAULT 0,
  flag INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME,
  rvResult TEXT DEFAULT ''
);
CREATE INDEX ix_return_visit_shop_date ON return_visit (shopId, appDate);
CREATE INDEX ix_return_visit_pat ON return_visit (patid, wrDate);

-- Suppliers of the clinic.
CREATE TABLE shop_cp (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  cpname TEXT NOT NULL DEFAULT '',
  tel TEXT DEFAULT '',
  addr TEXT DEFAULT '',
  contact TEXT DEFAULT ''
);
CREATE INDEX ix_shop_cp_shop ON shop_cp (shopId, cpname);

-- Purchase plans: state 0 open, 1 booked in (every planned item received).
CREATE TABLE herb_purchase_lst (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  purchaseNo TEXT NOT NULL,
  purchaseEmployee TEXT DEFAULT '',
  Employee TEXT DEFAULT '',
  state INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME
);
CREATE UNIQUE INDEX ux_herb_purchase_lst_no ON herb_purchase_lst (purchaseNo);
CREATE INDEX ix_herb_purchase_lst_shop_date ON herb_purchase_lst (shopId, wrDate);

-- Planned items of a plan; state 1 once stock-in booked the plan in (older files may hold a column inNum,
-- no longer read or written).
CREATE TABLE herb_purchase (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  purchaseNo TEXT NOT NULL,
  id INTEGER NOT NULL,
  name TEXT DEFAULT '',
  purchaseNum REAL NOT NULL DEFAULT 0,
  spec TEXT DEFAULT '',
  unit TEXT DEFAULT '',
  supplier TEXT DEFAULT '',
  classId INTEGER NOT NULL DEFAULT 1,
  wrDate DATETIME,
  state INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_herb_purchase_no ON herb_purchase (purchaseNo, state);

-- Stock-in documents; purchaseNo names the plan whose items the document received (empty without one).
CREATE TABLE herb_stockIn_lst (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  stockinNo TEXT NOT NULL,
  purchaseNo TEXT DEFAULT '',
  stockInEmployee TEXT DEFAULT '',
  employee TEXT DEFAULT '',
  wrDate DATETIME
);
CREATE UNIQUE INDEX ux_herb_stockin_lst_no ON herb_stockIn_lst (stockinNo);
CREATE INDEX ix_herb_stockin_lst_shop_date ON herb_stockIn_lst (shopId, wrDate);

-- Lines of the stock-in documents, one per booked item.
CREATE TABLE herb_stockIn (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  stockinNo TEXT NOT NULL,
  purchaseNo TEXT DEFAULT '',
  id INTEGER NOT NULL,
  name TEXT DEFAULT '',
  innum INTEGER NOT NULL DEFAULT 0,
  unit TEXT DEFAULT '',
  area TEXT DEFAULT '',
  spec TEXT DEFAULT '',
  price REAL NOT NULL DEFAULT 0,
  batchNumber TEXT DEFAULT '',
  producedDate TEXT DEFAULT '',
  supplier TEXT DEFAULT '',
  classid INTEGER NOT NULL DEFAULT 1,
  wrDate DATETIME
);
CREATE INDEX ix_herb_stockin_no ON herb_stockIn (stockinNo);
CREATE INDEX ix_herb_stockin_shop_date ON herb_stockIn (shopId, wrDate);
CREATE INDEX ix_herb_stockin_item ON herb_stockIn (shopId, id);

-- Written-off goods (spoiled, broken, expired), one row per line.
CREATE TABLE herb_wastage (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  stockinNo TEXT DEFAULT '',
  id INTEGER NOT NULL,
  name TEXT DEFAULT '',
  innum INTEGER NOT NULL DEFAULT 0,
  unit TEXT DEFAULT '',
  area TEXT DEFAULT '',
  spec TEXT DEFAULT '',
  price REAL NOT NULL DEFAULT 0,
  batchNumber TEXT DEFAULT '',
  producedDate TEXT DEFAULT '',
  supplier TEXT DEFAULT '',
  wastageEmployee TEXT DEFAULT '',
  Employee TEXT DEFAULT '',
  wrDate DATETIME
);
CREATE INDEX ix_herb_wastage_shop_date ON herb_wastage (shopId, wrDate);
CREATE INDEX ix_herb_wastage_item ON herb_wastage (shopId, id);
CREATE INDEX ix_his_decoction_room_open ON his_decoction_room (shopid, state);

-- Payments: one row per settlement or top-up, only ever inserted; state -1 once its visit was refunded.
CREATE TABLE his_fee (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL DEFAULT 0,
  outpatNum TEXT DEFAULT '',
  prNo TEXT NOT NULL,
  patid INTEGER NOT NULL,
  sumfee REAL NOT NULL DEFAULT 0,
  disfee REAL NOT NULL DEFAULT 0,
  recfee REAL NOT NULL DEFAULT 0,
  vip REAL NOT NULL DEFAULT 0,
  zfb REAL NOT NULL DEFAULT 0,
  wx REAL NOT NULL DEFAULT 0,
  yhk REAL NOT NULL DEFAULT 0,
  xj REAL NOT NULL DEFAULT 0,
  drid INTEGER NOT NULL DEFAULT 0,
  drfeeid INTEGER NOT NULL DEFAULT 0,
  state INTEGER NOT NULL DEFAULT 1,
  wrDate DATETIME
);
CREATE INDEX ix_his_fee_prno ON his_fee (prNo, state);
CREATE INDEX ix_his_fee_pat ON his_fee (patid);

-- The member-card share of a settlement: what was taken from the principal and from the gift balance.
CREATE TABLE his_fee_vip (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  outpatNum TEXT NOT NULL,
  patid INTEGER NOT NULL DEFAULT 0,
  pay REAL NOT NULL DEFAULT 0,
  payAdd REAL NOT NULL DEFAULT 0,
  feeState INTEGER NOT NULL DEFAULT 1,
  wrDate DATETIME
);
CREATE INDEX ix_his_fee_vip_outpatnum ON his_fee_vip (outpatNum, feeState);

-- Top-ups of member balances, only ever inserted.
CREATE TABLE pay_lst (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL DEFAULT 0,
  patId INTEGER NOT NULL,
  pay REAL NOT NULL DEFAULT 0,
  payAdd REAL NOT NULL DEFAULT 0,
  employeeId INTEGER NOT NULL DEFAULT 0,
  prNo TEXT DEFAULT '',
  wrDate DATETIME
);
CREATE INDEX ix_pay_lst_pat ON pay_lst (patId);

-- Every change of a member balance, written in the transaction that makes it: pay and payAdd are the
-- changes of pat.pay and pat.payAdd, so a balance is the sum of its rows. kind: 1 top-up, 2 card
-- payment, 3 card payment given back, 4 balance refund, 5 top-up taken back.
CREATE TABLE pat_balance_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL DEFAULT 0,
  patid INTEGER NOT NULL,
  pay REAL NOT NULL DEFAULT 0,
  payAdd REAL NOT NULL DEFAULT 0,
  kind INTEGER NOT NULL DEFAULT 0,
  ref TEXT DEFAULT '',
  employeeId INTEGER NOT NULL DEFAULT 0,
  wrDate DATETIME
);
CREATE INDEX ix_pat_balance_log_pat ON pat_balance_log (patid);

-- Backups of this file: one row per copy made, for the whole file (no clinic column).
CREATE TABLE bk_db (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  bkdate DATETIME,
  userName TEXT DEFAULT '',
  path TEXT DEFAULT '',
  fname TEXT DEFAULT ''
);

-- Classical formula library ("专科验方"): directories (parentid 0 at the top), formulas with their
-- function and indication texts, and each formula's herbs.
CREATE TABLE DirChsFormulae (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  parentid INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_dirchsformulae_parent ON DirChsFormulae (parentid, id);
CREATE TABLE ChsFormulae (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  ParentID INTEGER NOT NULL DEFAULT 0,
  Function TEXT DEFAULT '',
  MainFunction TEXT DEFAULT ''
);
CREATE INDEX ix_chsformulae_parent ON ChsFormulae (ParentID, id);
-- id: the herb's id in the price list, which "生成处方" hands on.
CREATE TABLE ChsFormulaeDetail (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  id INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  count TEXT DEFAULT '',
  unit TEXT DEFAULT '',
  FormulaeID INTEGER NOT NULL
);
CREATE INDEX ix_chsformulaedetail_formula ON ChsFormulaeDetail (FormulaeID, aid);
