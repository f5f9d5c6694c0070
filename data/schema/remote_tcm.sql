-- Remote catalog tcm: accounts, clinics, version and the shared catalogues of all clinics.
-- Portable SQL (SQLite and PostgreSQL), one statement ends at each line ending in a semicolon.

-- Current program version offered to the workstations (the row with flag 1).
CREATE TABLE version (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  version TEXT NOT NULL,
  flag INTEGER NOT NULL DEFAULT 0
);

-- Staff accounts, pwd holds a salted PBKDF2-SHA256 hash ("$pbkdf2-sha256$..."; older rows the
-- field-cipher text, replaced at their next sign-in), power the rights list.
CREATE TABLE "user" (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopId INTEGER NOT NULL,
  shopName TEXT DEFAULT '',
  userid TEXT NOT NULL,
  pwd TEXT NOT NULL,
  name TEXT NOT NULL,
  gender TEXT DEFAULT '',
  fee REAL NOT NULL DEFAULT 0,
  power TEXT DEFAULT '',
  address TEXT DEFAULT '',
  per TEXT DEFAULT '',
  role TEXT DEFAULT ''
);
CREATE UNIQUE INDEX ux_user_userid ON "user" (userid);
CREATE INDEX ix_user_shop ON "user" (shopId);

-- Clinics.
CREATE TABLE shop (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  tel TEXT DEFAULT '',
  contactName TEXT DEFAULT '',
  address TEXT DEFAULT ''
);

-- Therapy items each clinic sells, with special price and window.
CREATE TABLE ope_shop (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  class TEXT DEFAULT '',
  aid INTEGER NOT NULL DEFAULT 0,
  opeId INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  price REAL NOT NULL DEFAULT 0,
  DisPrice REAL NOT NULL DEFAULT 0,
  disdt1 DATETIME,
  disdt2 DATETIME,
  times INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_ope_shop_shop_class ON ope_shop (shopid, class);

-- Follow-up symptoms of a symptom for the lookup popup of the editors.
CREATE TABLE symptom_child (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pId INTEGER NOT NULL,
  cid INTEGER NOT NULL,
  cname TEXT NOT NULL
);
CREATE INDEX ix_symptom_child_pid ON symptom_child (pId);

-- Shared formula names for the own-formula dialog.
CREATE TABLE pre (
  preid INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL
);
CREATE INDEX ix_pre_name ON pre (name);

-- Herbs of the shared formulas.
CREATE TABLE pre_herb (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  preid INTEGER NOT NULL,
  herbid INTEGER NOT NULL,
  herbname TEXT NOT NULL,
  dosage TEXT DEFAULT '',
  unit TEXT DEFAULT ''
);
CREATE INDEX ix_pre_herb_preid ON pre_herb (preid, id);
