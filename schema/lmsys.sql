-- The account directory LmSys.mdb: one row per account set.
--
-- Storage conventions: see lmdata_system.sql.

-- One row per account set; AccountNo is also the name of its folder under data.
-- No unique index: existing directories may hold duplicates, so the client checks new codes.
CREATE TABLE Act_LMSys (
    CompanyCode VARCHAR(50) COLLATE NOCASE CHECK (length(CompanyCode) <= 50),
    AccountNo   VARCHAR(50) COLLATE NOCASE CHECK (length(AccountNo) <= 50),
    AccountName VARCHAR(50) COLLATE NOCASE CHECK (length(AccountName) <= 50),
    CompanyName VARCHAR(50) COLLATE NOCASE CHECK (length(CompanyName) <= 50)
);
