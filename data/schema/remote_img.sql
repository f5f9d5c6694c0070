-- Remote catalog img: pictures kept for the clinics.
-- Portable SQL (SQLite and PostgreSQL); every statement ends with ";" at the end of a line.

-- Business-licence picture of a clinic.
CREATE TABLE img_bs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  img BLOB
);
CREATE INDEX ix_img_bs_shop ON img_bs (shopid);
