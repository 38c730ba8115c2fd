-- Account-set database LmData.mdb: catalogues (base data).
--
-- Storage conventions: see lmdata_system.sql.

-- Regions.
CREATE TABLE DQ (
    ID INTEGER NOT NULL UNIQUE,
    MC VARCHAR(12) COLLATE NOCASE CHECK (length(MC) <= 12)
);

-- Customers. QMJE and YXJE are shown but never written; reports compute balances from documents.
CREATE TABLE KH (
    ID   INTEGER NOT NULL UNIQUE,
    BH   VARCHAR(12) COLLATE NOCASE CHECK (length(BH) <= 12),
    MC   VARCHAR(20) COLLATE NOCASE CHECK (length(MC) <= 20),
    QC   VARCHAR(40) COLLATE NOCASE CHECK (length(QC) <= 40),
    DQID INTEGER,
    LXR  VARCHAR(16) COLLATE NOCASE CHECK (length(LXR) <= 16),
    DH   VARCHAR(20) COLLATE NOCASE CHECK (length(DH) <= 20),
    CZ   VARCHAR(20) COLLATE NOCASE CHECK (length(CZ) <= 20),
    DZ   VARCHAR(40) COLLATE NOCASE CHECK (length(DZ) <= 40),
    YB   VARCHAR(6) COLLATE NOCASE CHECK (length(YB) <= 6),
    WZ   VARCHAR(40) COLLATE NOCASE CHECK (length(WZ) <= 40),
    DY   VARCHAR(40) COLLATE NOCASE CHECK (length(DY) <= 40),
    KHYH VARCHAR(30) COLLATE NOCASE CHECK (length(KHYH) <= 30),
    YHZH VARCHAR(20) COLLATE NOCASE CHECK (length(YHZH) <= 20),
    NSH  VARCHAR(20) COLLATE NOCASE CHECK (length(NSH) <= 20),
    QCJE DOUBLE,
    YXJE DOUBLE,
    QMJE DOUBLE,
    XYED DOUBLE,
    ZT   BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    BZ   VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    ITMP INTEGER,
    S1   VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2   VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1   DOUBLE,
    F2   DOUBLE
);
CREATE TRIGGER KH_normalise_insert AFTER INSERT ON KH
WHEN NEW.ZT = -1
BEGIN
    UPDATE KH SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER KH_normalise_update AFTER UPDATE OF ZT ON KH
WHEN NEW.ZT = -1
BEGIN
    UPDATE KH SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;

-- Suppliers; the layout of KH without region and credit limit.
CREATE TABLE GYS (
    ID   INTEGER NOT NULL UNIQUE,
    BH   VARCHAR(12) COLLATE NOCASE CHECK (length(BH) <= 12),
    MC   VARCHAR(20) COLLATE NOCASE CHECK (length(MC) <= 20),
    QC   VARCHAR(40) COLLATE NOCASE CHECK (length(QC) <= 40),
    LXR  VARCHAR(16) COLLATE NOCASE CHECK (length(LXR) <= 16),
    DH   VARCHAR(20) COLLATE NOCASE CHECK (length(DH) <= 20),
    CZ   VARCHAR(20) COLLATE NOCASE CHECK (length(CZ) <= 20),
    DZ   VARCHAR(40) COLLATE NOCASE CHECK (length(DZ) <= 40),
    YB   VARCHAR(6) COLLATE NOCASE CHECK (length(YB) <= 6),
    WZ   VARCHAR(40) COLLATE NOCASE CHECK (length(WZ) <= 40),
    DY   VARCHAR(40) COLLATE NOCASE CHECK (length(DY) <= 40),
    KHYH VARCHAR(30) COLLATE NOCASE CHECK (length(KHYH) <= 30),
    YHZH VARCHAR(20) COLLATE NOCASE CHECK (length(YHZH) <= 20),
    NSH  VARCHAR(20) COLLATE NOCASE CHECK (length(NSH) <= 20),
    QCJE DOUBLE,
    YXJE DOUBLE,
    QMJE DOUBLE,
    ZT   BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    BZ   VARCHAR(50) COLLATE NOCASE CHECK (length(BZ) <= 50),
    ITMP INTEGER,
    S1   VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2   VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1   DOUBLE,
    F2   DOUBLE
);
CREATE TRIGGER GYS_normalise_insert AFTER INSERT ON GYS
WHEN NEW.ZT = -1
BEGIN
    UPDATE GYS SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER GYS_normalise_update AFTER UPDATE OF ZT ON GYS
WHEN NEW.ZT = -1
BEGIN
    UPDATE GYS SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;

-- Money accounts: YHL true for a bank account, false for cash.
CREATE TABLE ZH (
    ID   INTEGER NOT NULL UNIQUE,
    MC   VARCHAR(20) COLLATE NOCASE CHECK (length(MC) <= 20),
    YHL  BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (YHL IN (0, 1, -1)),
    KHYH VARCHAR(40) COLLATE NOCASE CHECK (length(KHYH) <= 40),
    YHZH VARCHAR(20) COLLATE NOCASE CHECK (length(YHZH) <= 20),
    QCJE DOUBLE,
    QMJE DOUBLE,
    ITMP INTEGER
);
CREATE TRIGGER ZH_normalise_insert AFTER INSERT ON ZH
WHEN NEW.YHL = -1
BEGIN
    UPDATE ZH SET YHL = abs(YHL)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER ZH_normalise_update AFTER UPDATE OF YHL ON ZH
WHEN NEW.YHL = -1
BEGIN
    UPDATE ZH SET YHL = abs(YHL)
    WHERE rowid = NEW.rowid;
END;

-- Payment methods with their default account.
CREATE TABLE SFKFS (
    ID   INTEGER NOT NULL UNIQUE,
    MC   VARCHAR(16) COLLATE NOCASE CHECK (length(MC) <= 16),
    ZHID INTEGER
);

-- Income (SRL true) and expense categories.
CREATE TABLE SRZCLB (
    ID  INTEGER NOT NULL UNIQUE,
    BH  VARCHAR(6) COLLATE NOCASE CHECK (length(BH) <= 6),
    MC  VARCHAR(20) COLLATE NOCASE CHECK (length(MC) <= 20),
    SRL BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (SRL IN (0, 1, -1)),
    BZ  VARCHAR(32) COLLATE NOCASE CHECK (length(BZ) <= 32)
);
CREATE TRIGGER SRZCLB_normalise_insert AFTER INSERT ON SRZCLB
WHEN NEW.SRL = -1
BEGIN
    UPDATE SRZCLB SET SRL = abs(SRL)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER SRZCLB_normalise_update AFTER UPDATE OF SRL ON SRZCLB
WHEN NEW.SRL = -1
BEGIN
    UPDATE SRZCLB SET SRL = abs(SRL)
    WHERE rowid = NEW.rowid;
END;

-- Warehouses; the first by XH is the default of new documents, F1 is the owning department.
CREATE TABLE CK (
    ID INTEGER NOT NULL UNIQUE,
    XH INTEGER,
    MC VARCHAR(16) COLLATE NOCASE CHECK (length(MC) <= 16),
    WZ VARCHAR(40) COLLATE NOCASE CHECK (length(WZ) <= 40),
    BZ VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    S1 VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2 VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1 DOUBLE,
    F2 DOUBLE
);

-- Price grades.
CREATE TABLE SJZL (
    ID INTEGER NOT NULL UNIQUE,
    XH SMALLINT,
    MC VARCHAR(16) COLLATE NOCASE CHECK (length(MC) <= 16),
    BZ VARCHAR(30) COLLATE NOCASE CHECK (length(BZ) <= 30)
);

-- Flat item categories.
CREATE TABLE HPLB (
    ID INTEGER NOT NULL UNIQUE,
    MC VARCHAR(16) COLLATE NOCASE CHECK (length(MC) <= 16),
    BZ VARCHAR(30) COLLATE NOCASE CHECK (length(BZ) <= 30)
);

-- Item category tree.
CREATE TABLE Pub_ItemType (
    ItemType   INTEGER NOT NULL UNIQUE,
    TypeName   VARCHAR(50) COLLATE NOCASE CHECK (length(TypeName) <= 50),
    ParentCode INTEGER,
    ZT         BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    S1         VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2         VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50)
);
CREATE TRIGGER Pub_ItemType_normalise_insert AFTER INSERT ON Pub_ItemType
WHEN NEW.ZT = -1
BEGIN
    UPDATE Pub_ItemType SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER Pub_ItemType_normalise_update AFTER UPDATE OF ZT ON Pub_ItemType
WHEN NEW.ZT = -1
BEGIN
    UPDATE Pub_ItemType SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;

-- Tree of code lists: a list is the children of the node named after it.
CREATE TABLE Pub_Project (
    ItemType   INTEGER NOT NULL UNIQUE,
    TypeName   VARCHAR(50) COLLATE NOCASE CHECK (length(TypeName) <= 50),
    ParentCode INTEGER,
    ZT         BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    S1         VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2         VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1         DOUBLE,
    F2         DOUBLE
);
CREATE TRIGGER Pub_Project_normalise_insert AFTER INSERT ON Pub_Project
WHEN NEW.ZT = -1
BEGIN
    UPDATE Pub_Project SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER Pub_Project_normalise_update AFTER UPDATE OF ZT ON Pub_Project
WHEN NEW.ZT = -1
BEGIN
    UPDATE Pub_Project SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;

CREATE TABLE project (
    id         INTEGER NOT NULL UNIQUE,
    Pid        INTEGER,
    Name       VARCHAR(50) COLLATE NOCASE CHECK (length(Name) <= 50),
    Flag       INTEGER,
    OrderIndex VARCHAR(50) COLLATE NOCASE CHECK (length(OrderIndex) <= 50)
);

-- Units of calculation.
CREATE TABLE CYJSDW (
    MC VARCHAR(8) COLLATE NOCASE NOT NULL CHECK (length(MC) <= 8),
    PRIMARY KEY (MC)
);

-- Costing methods.
CREATE TABLE HPHSFF (
    ID INTEGER NOT NULL UNIQUE,
    MC VARCHAR(20) COLLATE NOCASE CHECK (length(MC) <= 20),
    LB INTEGER
);

-- Items. HPLBID holds a Pub_ItemType key; F1 to F3 are preset sales prices.
CREATE TABLE HP (
    ID         INTEGER NOT NULL UNIQUE,
    BH         VARCHAR(20) COLLATE NOCASE CHECK (length(BH) <= 20),
    HPLBID     INTEGER,
    PM         VARCHAR(40) COLLATE NOCASE CHECK (length(PM) <= 40),
    DW         VARCHAR(4) COLLATE NOCASE CHECK (length(DW) <= 4),
    HPHSFFID   INTEGER,
    HPSXID     INTEGER,
    JJ         DOUBLE,
    JJJ        DOUBLE,
    JQJ        DOUBLE,
    ITMP       INTEGER,
    QCJQJ      DOUBLE,
    QCJE       DOUBLE,
    SX         DOUBLE,
    XX         DOUBLE,
    ZT         BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    GG         VARCHAR(50) COLLATE NOCASE CHECK (length(GG) <= 50),
    S1         VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2         VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    S3         VARCHAR(50) COLLATE NOCASE CHECK (length(S3) <= 50),
    IsMaterial BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (IsMaterial IN (0, 1, -1)),
    IsProduct  BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (IsProduct IN (0, 1, -1)),
    BARCODE    VARCHAR(20) COLLATE NOCASE CHECK (length(BARCODE) <= 20),
    F1         DOUBLE,
    F2         DOUBLE,
    F3         DOUBLE
);
CREATE TRIGGER HP_normalise_insert AFTER INSERT ON HP
WHEN NEW.ZT = -1
  OR NEW.IsMaterial = -1
  OR NEW.IsProduct = -1
BEGIN
    UPDATE HP SET ZT = abs(ZT),
        IsMaterial = abs(IsMaterial),
        IsProduct = abs(IsProduct)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER HP_normalise_update AFTER UPDATE OF ZT, IsMaterial, IsProduct ON HP
WHEN NEW.ZT = -1
  OR NEW.IsMaterial = -1
  OR NEW.IsProduct = -1
BEGIN
    UPDATE HP SET ZT = abs(ZT),
        IsMaterial = abs(IsMaterial),
        IsProduct = abs(IsProduct)
    WHERE rowid = NEW.rowid;
END;

-- Opening stock per item and warehouse; JCS is never written.
CREATE TABLE HPKC (
    CKID INTEGER NOT NULL,
    HPID INTEGER NOT NULL,
    QCS  DOUBLE,
    JCS  DOUBLE,
    PRIMARY KEY (CKID, HPID)
);

-- Item price per price grade.
CREATE TABLE HPSJ (
    SJZLID INTEGER NOT NULL,
    HPID   INTEGER NOT NULL,
    SJ     DOUBLE,
    PRIMARY KEY (SJZLID, HPID)
);

-- Kinds of other stock change: RKL true raises stock, THBZ true means the goods come back.
CREATE TABLE QTKCBDLX (
    ID   INTEGER NOT NULL UNIQUE,
    MC   VARCHAR(20) COLLATE NOCASE CHECK (length(MC) <= 20),
    RKL  BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (RKL IN (0, 1, -1)),
    THBZ BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (THBZ IN (0, 1, -1))
);
CREATE TRIGGER QTKCBDLX_normalise_insert AFTER INSERT ON QTKCBDLX
WHEN NEW.RKL = -1
  OR NEW.THBZ = -1
BEGIN
    UPDATE QTKCBDLX SET RKL = abs(RKL),
        THBZ = abs(THBZ)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER QTKCBDLX_normalise_update AFTER UPDATE OF RKL, THBZ ON QTKCBDLX
WHEN NEW.RKL = -1
  OR NEW.THBZ = -1
BEGIN
    UPDATE QTKCBDLX SET RKL = abs(RKL),
        THBZ = abs(THBZ)
    WHERE rowid = NEW.rowid;
END;

-- Departments, a tree through ParentCode (0 at the top).
CREATE TABLE BM (
    ID         INTEGER NOT NULL UNIQUE,
    MC         VARCHAR(50) COLLATE NOCASE CHECK (length(MC) <= 50),
    ParentCode INTEGER,
    ZT         BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    S1         VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2         VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50)
);
CREATE TRIGGER BM_normalise_insert AFTER INSERT ON BM
WHEN NEW.ZT = -1
BEGIN
    UPDATE BM SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER BM_normalise_update AFTER UPDATE OF ZT ON BM
WHEN NEW.ZT = -1
BEGIN
    UPDATE BM SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;

-- Staff categories.
CREATE TABLE YGLB (
    ID INTEGER NOT NULL UNIQUE,
    MC VARCHAR(32) COLLATE NOCASE CHECK (length(MC) <= 32)
);

-- Staff; documents store a person by XM.
CREATE TABLE YG (
    ID        INTEGER NOT NULL UNIQUE,
    BH        VARCHAR(10) COLLATE NOCASE CHECK (length(BH) <= 10),
    XM        VARCHAR(20) COLLATE NOCASE CHECK (length(XM) <= 20),
    XB        VARCHAR(2) COLLATE NOCASE CHECK (length(XB) <= 2),
    BMID      INTEGER,
    YGLBID    INTEGER,
    ZW        VARCHAR(20) COLLATE NOCASE CHECK (length(ZW) <= 20),
    CSRQ      DATE CHECK (date(CSRQ, '+0 days') IS CSRQ),
    XL        VARCHAR(10) COLLATE NOCASE CHECK (length(XL) <= 10),
    DH        VARCHAR(20) COLLATE NOCASE CHECK (length(DH) <= 20),
    BP        VARCHAR(15) COLLATE NOCASE CHECK (length(BP) <= 15),
    ZZ        VARCHAR(40) COLLATE NOCASE CHECK (length(ZZ) <= 40),
    SFZH      VARCHAR(18) COLLATE NOCASE CHECK (length(SFZH) <= 18),
    JG        VARCHAR(20) COLLATE NOCASE CHECK (length(JG) <= 20),
    YB        VARCHAR(6) COLLATE NOCASE CHECK (length(YB) <= 6),
    RZRQ      DATE CHECK (date(RZRQ, '+0 days') IS RZRQ),
    JSFF      INTEGER,
    JBGZ      DOUBLE,
    LZ        BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (LZ IN (0, 1, -1)),
    YWYBZ     BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (YWYBZ IN (0, 1, -1)),
    S1        VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2        VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1        DOUBLE,
    F2        DOUBLE,
    HF        BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (HF IN (0, 1, -1)),
    MZ        VARCHAR(20) COLLATE NOCASE CHECK (length(MZ) <= 20),
    XLLB      VARCHAR(20) COLLATE NOCASE CHECK (length(XLLB) <= 20),
    DACODE    VARCHAR(50) COLLATE NOCASE CHECK (length(DACODE) <= 50),
    JSZC      VARCHAR(20) COLLATE NOCASE CHECK (length(JSZC) <= 20),
    XUEXIAO   VARCHAR(50) COLLATE NOCASE CHECK (length(XUEXIAO) <= 50),
    ZUANYE    VARCHAR(30) COLLATE NOCASE CHECK (length(ZUANYE) <= 30),
    BYRQ      DATETIME CHECK (datetime(BYRQ, '+0 days') IS BYRQ OR date(BYRQ, '+0 days') IS BYRQ),
    LXDH      VARCHAR(50) COLLATE NOCASE CHECK (length(LXDH) <= 50),
    MOVEPHONE VARCHAR(50) COLLATE NOCASE CHECK (length(MOVEPHONE) <= 50),
    SFZCODE   VARCHAR(50) COLLATE NOCASE CHECK (length(SFZCODE) <= 50),
    LAIYUAN   VARCHAR(20) COLLATE NOCASE CHECK (length(LAIYUAN) <= 20),
    GZKH      VARCHAR(30) COLLATE NOCASE CHECK (length(GZKH) <= 30),
    ZZMM      VARCHAR(20) COLLATE NOCASE CHECK (length(ZZMM) <= 20),
    PYXS      VARCHAR(20) COLLATE NOCASE CHECK (length(PYXS) <= 20),
    QDRQ      DATETIME CHECK (datetime(QDRQ, '+0 days') IS QDRQ OR date(QDRQ, '+0 days') IS QDRQ),
    HTQX      VARCHAR(20) COLLATE NOCASE CHECK (length(HTQX) <= 20),
    HTDQSJ    DATETIME CHECK (datetime(HTDQSJ, '+0 days') IS HTDQSJ OR date(HTDQSJ, '+0 days') IS HTDQSJ),
    CB        BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (CB IN (0, 1, -1)),
    YGIMAGE   BLOB,
    GRJL      VARCHAR(200) COLLATE NOCASE CHECK (length(GRJL) <= 200),
    BZ        VARCHAR(100) COLLATE NOCASE CHECK (length(BZ) <= 100),
    YBH       VARCHAR(50) COLLATE NOCASE CHECK (length(YBH) <= 50),
    SBH       VARCHAR(50) COLLATE NOCASE CHECK (length(SBH) <= 50),
    GJJ       VARCHAR(50) COLLATE NOCASE CHECK (length(GJJ) <= 50),
    DAH       VARCHAR(50) COLLATE NOCASE CHECK (length(DAH) <= 50),
    ZZRQ      DATETIME CHECK (datetime(ZZRQ, '+0 days') IS ZZRQ OR date(ZZRQ, '+0 days') IS ZZRQ),
    DWGL      INTEGER,
    GL        INTEGER,
    LZRQ      DATETIME CHECK (datetime(LZRQ, '+0 days') IS LZRQ OR date(LZRQ, '+0 days') IS LZRQ),
    LZLX      VARCHAR(20) COLLATE NOCASE CHECK (length(LZLX) <= 20),
    LZYY      VARCHAR(100) COLLATE NOCASE CHECK (length(LZYY) <= 100),
    V1        VARCHAR(50) COLLATE NOCASE CHECK (length(V1) <= 50),
    V2        VARCHAR(50) COLLATE NOCASE CHECK (length(V2) <= 50),
    V3        VARCHAR(50) COLLATE NOCASE CHECK (length(V3) <= 50),
    V4        VARCHAR(50) COLLATE NOCASE CHECK (length(V4) <= 50),
    V5        VARCHAR(50) COLLATE NOCASE CHECK (length(V5) <= 50),
    F3        INTEGER,
    F4        INTEGER,
    F5        INTEGER,
    F6        INTEGER
);
CREATE TRIGGER YG_normalise_insert AFTER INSERT ON YG
WHEN NEW.LZ = -1
  OR NEW.YWYBZ = -1
  OR NEW.HF = -1
  OR NEW.CB = -1
  OR NEW.BYRQ LIKE '% 00:00:00'
  OR NEW.QDRQ LIKE '% 00:00:00'
  OR NEW.HTDQSJ LIKE '% 00:00:00'
  OR NEW.ZZRQ LIKE '% 00:00:00'
  OR NEW.LZRQ LIKE '% 00:00:00'
BEGIN
    UPDATE YG SET LZ = abs(LZ),
        YWYBZ = abs(YWYBZ),
        HF = abs(HF),
        CB = abs(CB),
        BYRQ = CASE WHEN BYRQ LIKE '% 00:00:00' THEN date(BYRQ) ELSE BYRQ END,
        QDRQ = CASE WHEN QDRQ LIKE '% 00:00:00' THEN date(QDRQ) ELSE QDRQ END,
        HTDQSJ = CASE WHEN HTDQSJ LIKE '% 00:00:00' THEN date(HTDQSJ) ELSE HTDQSJ END,
        ZZRQ = CASE WHEN ZZRQ LIKE '% 00:00:00' THEN date(ZZRQ) ELSE ZZRQ END,
        LZRQ = CASE WHEN LZRQ LIKE '% 00:00:00' THEN date(LZRQ) ELSE LZRQ END
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER YG_normalise_update AFTER UPDATE OF LZ, YWYBZ, HF, CB, BYRQ, QDRQ, HTDQSJ, ZZRQ, LZRQ ON YG
WHEN NEW.LZ = -1
  OR NEW.YWYBZ = -1
  OR NEW.HF = -1
  OR NEW.CB = -1
  OR NEW.BYRQ LIKE '% 00:00:00'
  OR NEW.QDRQ LIKE '% 00:00:00'
  OR NEW.HTDQSJ LIKE '% 00:00:00'
  OR NEW.ZZRQ LIKE '% 00:00:00'
  OR NEW.LZRQ LIKE '% 00:00:00'
BEGIN
    UPDATE YG SET LZ = abs(LZ),
        YWYBZ = abs(YWYBZ),
        HF = abs(HF),
        CB = abs(CB),
        BYRQ = CASE WHEN BYRQ LIKE '% 00:00:00' THEN date(BYRQ) ELSE BYRQ END,
        QDRQ = CASE WHEN QDRQ LIKE '% 00:00:00' THEN date(QDRQ) ELSE QDRQ END,
        HTDQSJ = CASE WHEN HTDQSJ LIKE '% 00:00:00' THEN date(HTDQSJ) ELSE HTDQSJ END,
        ZZRQ = CASE WHEN ZZRQ LIKE '% 00:00:00' THEN date(ZZRQ) ELSE ZZRQ END,
        LZRQ = CASE WHEN LZRQ LIKE '% 00:00:00' THEN date(LZRQ) ELSE LZRQ END
    WHERE rowid = NEW.rowid;
END;

-- Further staff pictures.
CREATE TABLE Yg_Pict (
    ID   INTEGER NOT NULL UNIQUE,
    YGID INTEGER,
    Ext  VARCHAR(20) COLLATE NOCASE CHECK (length(Ext) <= 20),
    pict BLOB,
    V1   VARCHAR(40) COLLATE NOCASE CHECK (length(V1) <= 40),
    V2   VARCHAR(20) COLLATE NOCASE CHECK (length(V2) <= 20),
    V3   VARCHAR(50) COLLATE NOCASE CHECK (length(V3) <= 50),
    V4   VARCHAR(50) COLLATE NOCASE CHECK (length(V4) <= 50)
);
