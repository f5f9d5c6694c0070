-- Knowledge base (数据/loc.mdb), delivered with each version and replaced by the updater.
-- SQLite. One statement ends at each line ending in a semicolon.

-- Names dictionary: symptoms, syndromes, formulas, TCM terms, one row per name of an entry.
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
  depid INTEGER DEFAULT 0,
  depId1 INTEGER DEFAULT 0
);
CREATE INDEX ix_aliases_type_id ON aliases (type, id);
CREATE INDEX ix_aliases_order ON aliases (strLen, pinyin);

-- Pairs of herbs that may not be prescribed together.
CREATE TABLE herb_hint (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  herbid1 INTEGER NOT NULL,
  herbname1 TEXT NOT NULL,
  herbid2 INTEGER NOT NULL,
  herbname2 TEXT NOT NULL
);

-- Formulas of the knowledge base with their enciphered herb lists.
CREATE TABLE pre (
  preid INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT DEFAULT '',
  herbIds TEXT DEFAULT '',
  useway TEXT DEFAULT '',
  taboo TEXT DEFAULT '',
  -- A children's version's share of the adult dose ("1/2"), by which its adjustments are scaled; empty
  -- for an adult formula.
  childBand TEXT DEFAULT ''
);

-- The formula tree's top level: diseases by department (tag 2 listed), and the main-symptom and
-- famous-doctor classes.
CREATE TABLE disease (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  dep TEXT DEFAULT '',
  tag INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE sym_dir (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  class TEXT DEFAULT '',
  c INTEGER NOT NULL DEFAULT 0
);

-- Experience formulas delivered with the knowledge base, by main symptom.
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
  content TEXT DEFAULT ''
);
CREATE INDEX ix_pre_herb_grp_symid ON pre_herb_grp (symId);

-- Inquiry options of the option pages, by inquiry class.
CREATE TABLE symptom_option (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  class TEXT NOT NULL,
  title TEXT DEFAULT '',
  symId INTEGER NOT NULL DEFAULT 0,
  name2 TEXT DEFAULT '',
  gender TEXT DEFAULT '3',
  mutex TEXT DEFAULT '',
  childTag TEXT DEFAULT '0',
  tongTag TEXT DEFAULT '0',
  classId TEXT DEFAULT '0'
);
CREATE INDEX ix_symptom_option_class ON symptom_option (class, aid);

-- Examination options for minors, by sex.
CREATE TABLE symptom_y (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  fname TEXT NOT NULL,
  title TEXT DEFAULT '',
  symId INTEGER NOT NULL DEFAULT 0,
  name2 TEXT DEFAULT '',
  gender INTEGER NOT NULL DEFAULT 3,
  mutex TEXT DEFAULT '',
  childTag TEXT DEFAULT '0',
  tongTag TEXT DEFAULT '0',
  classId TEXT DEFAULT '0'
);
CREATE INDEX ix_symptom_y_fname ON symptom_y (fname, gender, aid);

-- Follow-up options of one finding (fid = dictionary id of the finding).
CREATE TABLE symptom_option_sub (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  fid INTEGER NOT NULL,
  title TEXT DEFAULT '',
  symId INTEGER NOT NULL DEFAULT 0,
  name2 TEXT DEFAULT '',
  gender TEXT DEFAULT '3',
  mutex TEXT DEFAULT '',
  childTag TEXT DEFAULT '0',
  tongTag TEXT DEFAULT '0',
  classId TEXT DEFAULT '0'
);
CREATE INDEX ix_symptom_option_sub_fid ON symptom_option_sub (fid, aid);

-- Follow-up options of a department (fid = the department id).
CREATE TABLE symptom_option_dep (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  fid INTEGER NOT NULL,
  title TEXT DEFAULT '',
  symId INTEGER NOT NULL DEFAULT 0,
  name2 TEXT DEFAULT '',
  gender TEXT DEFAULT '3',
  mutex TEXT DEFAULT '',
  childTag TEXT DEFAULT '0',
  tongTag TEXT DEFAULT '0',
  classId TEXT DEFAULT '0'
);
CREATE INDEX ix_symptom_option_dep_fid ON symptom_option_dep (fid, aid);

-- Common follow-up options of diseases (fid 99999).
CREATE TABLE symptom_option_com (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  fid INTEGER NOT NULL,
  title TEXT DEFAULT '',
  symId INTEGER NOT NULL DEFAULT 0,
  name2 TEXT DEFAULT '',
  gender TEXT DEFAULT '3',
  mutex TEXT DEFAULT '',
  childTag TEXT DEFAULT '0',
  tongTag TEXT DEFAULT '0',
  classId TEXT DEFAULT '0'
);
CREATE INDEX ix_symptom_option_com_fid ON symptom_option_com (fid, aid);

-- Tongue and pulse options shown in every hint window.
CREATE TABLE symptom_option_tp (
  aid INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT DEFAULT '',
  symId INTEGER NOT NULL DEFAULT 0,
  name2 TEXT DEFAULT '',
  gender TEXT DEFAULT '3',
  mutex TEXT DEFAULT '',
  childTag TEXT DEFAULT '0',
  tongTag TEXT DEFAULT '0',
  classId TEXT DEFAULT '0'
);

-- Lab tests with reference ranges and the findings they can give.
CREATE TABLE test (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  testname TEXT NOT NULL,
  testItem TEXT NOT NULL,
  testUnit TEXT DEFAULT '',
  male_rf1 REAL DEFAULT 0,
  male_rf2 REAL DEFAULT 0,
  female_rf1 REAL DEFAULT 0,
  female_rf2 REAL DEFAULT 0,
  testResult TEXT DEFAULT ''
);
CREATE INDEX ix_test_name ON test (testname, id);

-- Pathogenesis texts of syndromes by source type (content enciphered).
CREATE TABLE syn_bj (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  synid INTEGER NOT NULL,
  fromType INTEGER NOT NULL DEFAULT 0,
  content1 TEXT DEFAULT ''
);
CREATE INDEX ix_syn_bj_synid ON syn_bj (synid, fromType);
