-- Account-set database LmData.mdb: users, rights, menus, log, layouts, numbering, company settings.
--
-- Storage conventions shared by every table (the server's engine reads the declared types and
-- gives each column its field type):
--   String    VARCHAR(n) COLLATE NOCASE with a length check: over-long values are refused, never cut
--   Memo      TEXT COLLATE NOCASE
--   Boolean   BOOLEAN holding 0/1; NULL becomes 0 and a -1 written for true becomes 1
--   Date      DATE holding 'yyyy-mm-dd'; DateTime DATETIME holding 'yyyy-mm-dd hh:mm:ss', or
--             'yyyy-mm-dd' at midnight so that it compares equal to the date
--   Integer   INTEGER, or SMALLINT where values stay small (keys of short lists, order numbers)
--   Float     DOUBLE: amounts, prices and quantities alike
--   Blob      BLOB (pictures)
-- Keys: an ID column is NOT NULL UNIQUE rather than INTEGER PRIMARY KEY, which would invent a
-- value for a row written without one; lines are keyed by (ZBID, HH), headers also by DJBH.
-- Only built-in collations: the standard sqlite3 tool must be able to open every file.

-- Users. uCode "SYS" (any case) is the built-in administrator.
CREATE TABLE AppUser (
    ID        INTEGER NOT NULL UNIQUE,
    uCode     VARCHAR(8) COLLATE NOCASE CHECK (length(uCode) <= 8),
    uName     VARCHAR(20) COLLATE NOCASE CHECK (length(uName) <= 20),
    uPassword VARCHAR(8) COLLATE NOCASE CHECK (length(uPassword) <= 8),
    gName     VARCHAR(20) COLLATE NOCASE CHECK (length(gName) <= 20)
);

-- User groups; rights rows name a group by gName.
CREATE TABLE AppUserGroup (
    gName VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(gName) <= 20),
    gMemo VARCHAR(200) COLLATE NOCASE CHECK (length(gMemo) <= 200),
    bmid  INTEGER,
    F1    INTEGER,
    F2    INTEGER,
    F3    INTEGER,
    S1    VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2    VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    S3    VARCHAR(50) COLLATE NOCASE CHECK (length(S3) <= 50),
    PRIMARY KEY (gName)
);

CREATE TABLE AppGroupDesktopClass (
    gName VARCHAR(20) COLLATE NOCASE CHECK (length(gName) <= 20),
    cName VARCHAR(30) COLLATE NOCASE CHECK (length(cName) <= 30)
);

-- Menu entries, listed by mIndex and indented by mLevel.
CREATE TABLE AppMenu (
    mName     VARCHAR(30) COLLATE NOCASE CHECK (length(mName) <= 30),
    mCaption  VARCHAR(50) COLLATE NOCASE CHECK (length(mCaption) <= 50),
    mLevel    INTEGER,
    mIndex    INTEGER,
    mIsParent BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (mIsParent IN (0, 1, -1))
);
CREATE TRIGGER AppMenu_normalise_insert AFTER INSERT ON AppMenu
WHEN NEW.mIsParent = -1
BEGIN
    UPDATE AppMenu SET mIsParent = abs(mIsParent)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER AppMenu_normalise_update AFTER UPDATE OF mIsParent ON AppMenu
WHEN NEW.mIsParent = -1
BEGIN
    UPDATE AppMenu SET mIsParent = abs(mIsParent)
    WHERE rowid = NEW.rowid;
END;

-- The next three tables are only read by the group-assignment rule.
CREATE TABLE AppGroupMenu (
    gName VARCHAR(20) COLLATE NOCASE CHECK (length(gName) <= 20),
    mName VARCHAR(30) COLLATE NOCASE CHECK (length(mName) <= 30)
);

CREATE TABLE AppAction (
    mName VARCHAR(30) COLLATE NOCASE CHECK (length(mName) <= 30),
    aName VARCHAR(30) COLLATE NOCASE CHECK (length(aName) <= 30)
);

CREATE TABLE AppGroupAction (
    gName VARCHAR(20) COLLATE NOCASE CHECK (length(gName) <= 20),
    mName VARCHAR(30) COLLATE NOCASE CHECK (length(mName) <= 30),
    aName VARCHAR(30) COLLATE NOCASE CHECK (length(aName) <= 30)
);

-- Function trees for rights assignment; the tree order is the text order of FuncNodeNo.
-- This client reads Sys_FuncTree_erp; the others belong to other modules.
CREATE TABLE Sys_FuncTree (
    FuncNodeNo   VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(FuncNodeNo) <= 20),
    FuncNodeName VARCHAR(50) COLLATE NOCASE CHECK (length(FuncNodeName) <= 50),
    PrevNodeNo   VARCHAR(20) COLLATE NOCASE CHECK (length(PrevNodeNo) <= 20),
    ObjectType   VARCHAR(20) COLLATE NOCASE CHECK (length(ObjectType) <= 20),
    ObjectName   VARCHAR(50) COLLATE NOCASE CHECK (length(ObjectName) <= 50),
    PRIMARY KEY (FuncNodeNo)
);

CREATE TABLE Sys_FuncTree_zc (
    FuncNodeNo   VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(FuncNodeNo) <= 20),
    FuncNodeName VARCHAR(50) COLLATE NOCASE CHECK (length(FuncNodeName) <= 50),
    PrevNodeNo   VARCHAR(20) COLLATE NOCASE CHECK (length(PrevNodeNo) <= 20),
    ObjectType   VARCHAR(20) COLLATE NOCASE CHECK (length(ObjectType) <= 20),
    ObjectName   VARCHAR(50) COLLATE NOCASE CHECK (length(ObjectName) <= 50),
    PRIMARY KEY (FuncNodeNo)
);

CREATE TABLE Sys_FuncTree_hr (
    FuncNodeNo   VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(FuncNodeNo) <= 20),
    FuncNodeName VARCHAR(50) COLLATE NOCASE CHECK (length(FuncNodeName) <= 50),
    PrevNodeNo   VARCHAR(20) COLLATE NOCASE CHECK (length(PrevNodeNo) <= 20),
    ObjectType   VARCHAR(20) COLLATE NOCASE CHECK (length(ObjectType) <= 20),
    ObjectName   VARCHAR(50) COLLATE NOCASE CHECK (length(ObjectName) <= 50),
    PRIMARY KEY (FuncNodeNo)
);

CREATE TABLE Sys_FuncTree_pos (
    FuncNodeNo   VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(FuncNodeNo) <= 20),
    FuncNodeName VARCHAR(50) COLLATE NOCASE CHECK (length(FuncNodeName) <= 50),
    PrevNodeNo   VARCHAR(20) COLLATE NOCASE CHECK (length(PrevNodeNo) <= 20),
    ObjectType   VARCHAR(20) COLLATE NOCASE CHECK (length(ObjectType) <= 20),
    ObjectName   VARCHAR(50) COLLATE NOCASE CHECK (length(ObjectName) <= 50),
    PRIMARY KEY (FuncNodeNo)
);

CREATE TABLE Sys_FuncTree_erp (
    FuncNodeNo   VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(FuncNodeNo) <= 20),
    FuncNodeName VARCHAR(50) COLLATE NOCASE CHECK (length(FuncNodeName) <= 50),
    PrevNodeNo   VARCHAR(20) COLLATE NOCASE CHECK (length(PrevNodeNo) <= 20),
    ObjectType   VARCHAR(20) COLLATE NOCASE CHECK (length(ObjectType) <= 20),
    ObjectName   VARCHAR(50) COLLATE NOCASE CHECK (length(ObjectName) <= 50),
    PRIMARY KEY (FuncNodeNo)
);

-- Item rights per object type, read in row order. The system settings rewrite the
-- "Bill" rows whose IndexNo begins "04" (the higher audit levels), so no other row may use that prefix.
CREATE TABLE Sys_FuncItem (
    ObjectType   VARCHAR(20) COLLATE NOCASE CHECK (length(ObjectType) <= 20),
    IndexNo      VARCHAR(10) COLLATE NOCASE CHECK (length(IndexNo) <= 10),
    FuncItemNo   VARCHAR(20) COLLATE NOCASE CHECK (length(FuncItemNo) <= 20),
    FuncItemName VARCHAR(50) COLLATE NOCASE CHECK (length(FuncItemName) <= 50),
    PrevItemNo   VARCHAR(20) COLLATE NOCASE CHECK (length(PrevItemNo) <= 20),
    FuncItemDesc VARCHAR(100) COLLATE NOCASE CHECK (length(FuncItemDesc) <= 100)
);

-- Grants, inserted by position: keep the column order.
CREATE TABLE Sys_GroupFuncRight (
    CompanyCode VARCHAR(10) COLLATE NOCASE CHECK (length(CompanyCode) <= 10),
    UserGroupNo VARCHAR(20) COLLATE NOCASE CHECK (length(UserGroupNo) <= 20),
    FuncNodeNo  VARCHAR(20) COLLATE NOCASE CHECK (length(FuncNodeNo) <= 20),
    ObjectName  VARCHAR(50) COLLATE NOCASE CHECK (length(ObjectName) <= 50),
    FuncItems   VARCHAR(255) COLLATE NOCASE CHECK (length(FuncItems) <= 255),
    GrantDate   VARCHAR(10) COLLATE NOCASE CHECK (length(GrantDate) <= 10)
);

-- Per-user exceptions, inserted by position; this client never writes them.
CREATE TABLE Sys_UserUnFuncRight (
    CompanyCode VARCHAR(10) COLLATE NOCASE CHECK (length(CompanyCode) <= 10),
    UserNo      VARCHAR(20) COLLATE NOCASE CHECK (length(UserNo) <= 20),
    FuncNodeNo  VARCHAR(20) COLLATE NOCASE CHECK (length(FuncNodeNo) <= 20),
    ObjectName  VARCHAR(50) COLLATE NOCASE CHECK (length(ObjectName) <= 50),
    FuncItems   VARCHAR(255) COLLATE NOCASE CHECK (length(FuncItems) <= 255),
    UnRightFlag INTEGER,
    GrantDate   VARCHAR(10) COLLATE NOCASE CHECK (length(GrantDate) <= 10)
);

CREATE TABLE AppSelect (
    DATASET    VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(DATASET) <= 20),
    FIELDNAME  VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(FIELDNAME) <= 20),
    AUTOUPDATE BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (AUTOUPDATE IN (0, 1, -1)),
    DATASELECT TEXT COLLATE NOCASE,
    DefaultRow INTEGER,
    PRIMARY KEY (DATASET, FIELDNAME)
);
CREATE TRIGGER AppSelect_normalise_insert AFTER INSERT ON AppSelect
WHEN NEW.AUTOUPDATE = -1
BEGIN
    UPDATE AppSelect SET AUTOUPDATE = abs(AUTOUPDATE)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER AppSelect_normalise_update AFTER UPDATE OF AUTOUPDATE ON AppSelect
WHEN NEW.AUTOUPDATE = -1
BEGIN
    UPDATE AppSelect SET AUTOUPDATE = abs(AUTOUPDATE)
    WHERE rowid = NEW.rowid;
END;

-- Operation log; rows are only inserted and deleted by date range, so it has no key.
CREATE TABLE AppLog (
    uName VARCHAR(20) COLLATE NOCASE CHECK (length(uName) <= 20),
    cName VARCHAR(20) COLLATE NOCASE CHECK (length(cName) <= 20),
    CZ    VARCHAR(30) COLLATE NOCASE CHECK (length(CZ) <= 30),
    RQ    DATE CHECK (date(RQ, '+0 days') IS RQ),
    SJ    VARCHAR(5) COLLATE NOCASE CHECK (length(SJ) <= 5)
);

CREATE TABLE AppSort (
    uID         INTEGER,
    FormCaption VARCHAR(255) COLLATE NOCASE CHECK (length(FormCaption) <= 255)
);

-- Grid layouts of the document forms, keyed by the form's rights object name.
CREATE TABLE TableColumns (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    TableName  VARCHAR(255) COLLATE NOCASE CHECK (length(TableName) <= 255),
    ColumnName VARCHAR(255) COLLATE NOCASE CHECK (length(ColumnName) <= 255),
    IsShow     BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (IsShow IN (0, 1, -1)),
    Width      INTEGER,
    S1         VARCHAR(255) COLLATE NOCASE CHECK (length(S1) <= 255),
    S2         VARCHAR(255) COLLATE NOCASE CHECK (length(S2) <= 255),
    F1         DOUBLE,
    F2         DOUBLE,
    Zt1        VARCHAR(255) COLLATE NOCASE CHECK (length(Zt1) <= 255),
    Zt2        VARCHAR(255) COLLATE NOCASE CHECK (length(Zt2) <= 255)
);
CREATE TRIGGER TableColumns_normalise_insert AFTER INSERT ON TableColumns
WHEN NEW.IsShow = -1
BEGIN
    UPDATE TableColumns SET IsShow = abs(IsShow)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER TableColumns_normalise_update AFTER UPDATE OF IsShow ON TableColumns
WHEN NEW.IsShow = -1
BEGIN
    UPDATE TableColumns SET IsShow = abs(IsShow)
    WHERE rowid = NEW.rowid;
END;

-- Last document number per document type and month, e.g. CGSH200808.
CREATE TABLE MaxBillNo (
    TableName VARCHAR(50) COLLATE NOCASE NOT NULL CHECK (length(TableName) <= 50),
    MaxNo     INTEGER,
    PRIMARY KEY (TableName)
);

-- The one row of company and system settings.
CREATE TABLE CompanyInfo (
    fAccountID       INTEGER NOT NULL UNIQUE,
    fBeginDate       DATETIME CHECK (datetime(fBeginDate, '+0 days') IS fBeginDate OR date(fBeginDate, '+0 days') IS fBeginDate),
    fCurrentDate     DATETIME CHECK (datetime(fCurrentDate, '+0 days') IS fCurrentDate OR date(fCurrentDate, '+0 days') IS fCurrentDate),
    fEndDate         DATETIME CHECK (datetime(fEndDate, '+0 days') IS fEndDate OR date(fEndDate, '+0 days') IS fEndDate),
    fNatureMoney     VARCHAR(50) COLLATE NOCASE CHECK (length(fNatureMoney) <= 50),
    fDefaultPrice    INTEGER,
    fIsAutoAlarm     BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (fIsAutoAlarm IN (0, 1, -1)),
    fIsAudit         BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (fIsAudit IN (0, 1, -1)),
    fIsMultiMoney    BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (fIsMultiMoney IN (0, 1, -1)),
    fversion         VARCHAR(50) COLLATE NOCASE CHECK (length(fversion) <= 50),
    fWhich           VARCHAR(50) COLLATE NOCASE CHECK (length(fWhich) <= 50),
    fCompanyName     VARCHAR(50) COLLATE NOCASE CHECK (length(fCompanyName) <= 50),
    fEnglishName     VARCHAR(100) COLLATE NOCASE CHECK (length(fEnglishName) <= 100),
    fCompanyType     VARCHAR(50) COLLATE NOCASE CHECK (length(fCompanyType) <= 50),
    fAddress         VARCHAR(50) COLLATE NOCASE CHECK (length(fAddress) <= 50),
    fTel             VARCHAR(50) COLLATE NOCASE CHECK (length(fTel) <= 50),
    fPostCode        VARCHAR(50) COLLATE NOCASE CHECK (length(fPostCode) <= 50),
    fLawMan          VARCHAR(50) COLLATE NOCASE CHECK (length(fLawMan) <= 50),
    fTaxAccout       VARCHAR(50) COLLATE NOCASE CHECK (length(fTaxAccout) <= 50),
    fBank            VARCHAR(50) COLLATE NOCASE CHECK (length(fBank) <= 50),
    fBankAccount     VARCHAR(50) COLLATE NOCASE CHECK (length(fBankAccount) <= 50),
    fHomePage        VARCHAR(200) COLLATE NOCASE CHECK (length(fHomePage) <= 200),
    fTaxAddRate      DOUBLE,
    fTaxRate         DOUBLE,
    fStatus          INTEGER,
    fAuditNum        INTEGER,
    fExportModalFile VARCHAR(255) COLLATE NOCASE CHECK (length(fExportModalFile) <= 255),
    fExportModalRow  INTEGER,
    fIsOrderKC       BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (fIsOrderKC IN (0, 1, -1)),
    fExcelPageSetup  VARCHAR(255) COLLATE NOCASE CHECK (length(fExcelPageSetup) <= 255)
);
CREATE TRIGGER CompanyInfo_normalise_insert AFTER INSERT ON CompanyInfo
WHEN NEW.fIsAutoAlarm = -1
  OR NEW.fIsAudit = -1
  OR NEW.fIsMultiMoney = -1
  OR NEW.fIsOrderKC = -1
  OR NEW.fBeginDate LIKE '% 00:00:00'
  OR NEW.fCurrentDate LIKE '% 00:00:00'
  OR NEW.fEndDate LIKE '% 00:00:00'
BEGIN
    UPDATE CompanyInfo SET fIsAutoAlarm = abs(fIsAutoAlarm),
        fIsAudit = abs(fIsAudit),
        fIsMultiMoney = abs(fIsMultiMoney),
        fIsOrderKC = abs(fIsOrderKC),
        fBeginDate = CASE WHEN fBeginDate LIKE '% 00:00:00' THEN date(fBeginDate) ELSE fBeginDate END,
        fCurrentDate = CASE WHEN fCurrentDate LIKE '% 00:00:00' THEN date(fCurrentDate) ELSE fCurrentDate END,
        fEndDate = CASE WHEN fEndDate LIKE '% 00:00:00' THEN date(fEndDate) ELSE fEndDate END
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER CompanyInfo_normalise_update AFTER UPDATE OF fIsAutoAlarm, fIsAudit, fIsMultiMoney, fIsOrderKC, fBeginDate, fCurrentDate, fEndDate ON CompanyInfo
WHEN NEW.fIsAutoAlarm = -1
  OR NEW.fIsAudit = -1
  OR NEW.fIsMultiMoney = -1
  OR NEW.fIsOrderKC = -1
  OR NEW.fBeginDate LIKE '% 00:00:00'
  OR NEW.fCurrentDate LIKE '% 00:00:00'
  OR NEW.fEndDate LIKE '% 00:00:00'
BEGIN
    UPDATE CompanyInfo SET fIsAutoAlarm = abs(fIsAutoAlarm),
        fIsAudit = abs(fIsAudit),
        fIsMultiMoney = abs(fIsMultiMoney),
        fIsOrderKC = abs(fIsOrderKC),
        fBeginDate = CASE WHEN fBeginDate LIKE '% 00:00:00' THEN date(fBeginDate) ELSE fBeginDate END,
        fCurrentDate = CASE WHEN fCurrentDate LIKE '% 00:00:00' THEN date(fCurrentDate) ELSE fCurrentDate END,
        fEndDate = CASE WHEN fEndDate LIKE '% 00:00:00' THEN date(fEndDate) ELSE fEndDate END
    WHERE rowid = NEW.rowid;
END;
