-- Remote catalog img: pictures kept for the clinics.
-- Portable SQL (SQLite and PostgreSQL), one statement ends at each line ending in a semicolon.

-- Business-licence picture of a clinic.
CREATE TABLE img_bs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shopid INTEGER NOT NULL,
  img BLOB
);
CREATE INDEX ix_img_bs_shop ON img_bs (shopid);
