-- Remote catalog ai_tcm: syndrome rules and formula knowledge shared by all clinics.
-- Portable SQL (SQLite and PostgreSQL), one statement ends at each line ending in a semicolon.

-- Syndrome rules of the matching engine, only rows with IsOpen 1 are loaded.
CREATE TABLE syn (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT NOT NULL,
  "OR" TEXT DEFAULT '',
  Weight TEXT DEFAULT '',
  SymIdStr TEXT DEFAULT '',
  DifferentialDiagnosisIdStr TEXT DEFAULT '',
  CardinalSymptomIdStr TEXT DEFAULT '',
  SymModIdStr TEXT DEFAULT '',
  Dep1 TEXT DEFAULT '',
  Dep2 TEXT DEFAULT '',
  HintContent TEXT DEFAULT '',
  NegativeSymIdStr TEXT DEFAULT '',
  DecWeightSymIdStr TEXT DEFAULT '',
  MatchModFlag TEXT DEFAULT '',
  ModPreIdStr TEXT DEFAULT '',
  Tre TEXT DEFAULT '',
  Pre TEXT DEFAULT '',
  AcuId TEXT DEFAULT '',
  reference TEXT DEFAULT '',
  IsOpen INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_syn_isopen ON syn (IsOpen, ID);

-- Shared recommended formulas by main symptom (types 8, 9, 10 are proposed).
CREATE TABLE pre_herb_grp (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  symId INTEGER NOT NULL DEFAULT 0,
  symLen INTEGER NOT NULL DEFAULT 0,
  type INTEGER NOT NULL DEFAULT 0,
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
  PreGrpNum INTEGER NOT NULL DEFAULT 0,
  content TEXT DEFAULT ''
);
CREATE INDEX ix_pre_herb_grp_symid ON pre_herb_grp (symId, type, symLen);

-- Formula adjustments by syndrome and symptom condition.
CREATE TABLE pre_adjust (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  synId INTEGER NOT NULL DEFAULT 0,
  Type INTEGER NOT NULL DEFAULT 0,
  symName TEXT DEFAULT '',
  symid TEXT DEFAULT '',
  herIds TEXT DEFAULT '',
  preName TEXT DEFAULT '',
  preId INTEGER NOT NULL DEFAULT 0,
  delHerb TEXT DEFAULT ''
);
CREATE INDEX ix_pre_adjust_synid ON pre_adjust (synId, Type);

-- Formulas of a syndrome.
CREATE TABLE syn_pre (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  synid INTEGER NOT NULL,
  preid INTEGER NOT NULL
);
CREATE INDEX ix_syn_pre_synid ON syn_pre (synid);

-- Shared formulas with their herb lists and usage.
CREATE TABLE pre (
  preid INTEGER PRIMARY KEY AUTOINCREMENT,
  prename TEXT NOT NULL,
  herbIds TEXT DEFAULT '',
  useway TEXT DEFAULT ''
);
