-- Account-set database LmData.mdb: document headers (..ZB), their lines and the stock ledger.
-- Headers are keyed by ID and DJBH, lines by (ZBID, HH).
--
-- Storage conventions: see lmdata_system.sql.

-- Purchase orders; ZT true: stopped.
CREATE TABLE CGDDZB (
    ID    INTEGER NOT NULL UNIQUE,
    DJBH  VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ    DATE CHECK (date(RQ, '+0 days') IS RQ),
    GYSID INTEGER,
    JHRQ  DATE CHECK (date(JHRQ, '+0 days') IS JHRQ),
    JHDD  VARCHAR(40) COLLATE NOCASE CHECK (length(JHDD) <= 40),
    YWY   VARCHAR(8) COLLATE NOCASE CHECK (length(YWY) <= 8),
    JE    DOUBLE,
    ZT    BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    BZ    VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY   VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag INTEGER,
    UNIQUE (DJBH)
);
CREATE TRIGGER CGDDZB_normalise_insert AFTER INSERT ON CGDDZB
WHEN NEW.ZT = -1
BEGIN
    UPDATE CGDDZB SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER CGDDZB_normalise_update AFTER UPDATE OF ZT ON CGDDZB
WHEN NEW.ZT = -1
BEGIN
    UPDATE CGDDZB SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;

CREATE TABLE CGDD (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    NSL    DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    refSL  VARCHAR(20) COLLATE NOCASE CHECK (length(refSL) <= 20),
    SRCSEQ INTEGER,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    PRIMARY KEY (ZBID, HH)
);

-- Purchase receipts (CS).
CREATE TABLE CGSHZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    GYSID        INTEGER,
    CKID         INTEGER,
    CGLX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    FKQX         INTEGER,
    FPLX         INTEGER,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    YWY          VARCHAR(8) COLLATE NOCASE CHECK (length(YWY) <= 8),
    JE           DOUBLE,
    XFJE         DOUBLE,
    YFJE         DOUBLE,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    ZKJE         DOUBLE,
    ZK           DOUBLE,
    UNIQUE (DJBH)
);

CREATE TABLE CGSH (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    NSL    DOUBLE,
    DDID   INTEGER,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);

-- Purchase returns (CT).
CREATE TABLE CGTHZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    GYSID        INTEGER,
    CKID         INTEGER,
    THLX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    YWY          VARCHAR(8) COLLATE NOCASE CHECK (length(YWY) <= 8),
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    XFJE         DOUBLE,
    YFJE         DOUBLE,
    ZKJE         DOUBLE,
    ZK           DOUBLE,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(50) COLLATE NOCASE CHECK (length(ManualBillNo) <= 50),
    UNIQUE (DJBH)
);

CREATE TABLE CGTH (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    NSL    DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);

-- Payments to suppliers (CF).
CREATE TABLE CGFKZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    GYSID        INTEGER,
    FKLX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    SYJY         BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (SYJY IN (0, 1, -1)),
    JE           DOUBLE,
    JEA          DOUBLE,
    JEB          DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    FKJE         DOUBLE,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    YFJE         DOUBLE,
    ZKJE         DOUBLE,
    ZK           DOUBLE,
    UNIQUE (DJBH)
);
CREATE TRIGGER CGFKZB_normalise_insert AFTER INSERT ON CGFKZB
WHEN NEW.SYJY = -1
BEGIN
    UPDATE CGFKZB SET SYJY = abs(SYJY)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER CGFKZB_normalise_update AFTER UPDATE OF SYJY ON CGFKZB
WHEN NEW.SYJY = -1
BEGIN
    UPDATE CGFKZB SET SYJY = abs(SYJY)
    WHERE rowid = NEW.rowid;
END;

-- Settlement lines: one per settled receipt or return.
CREATE TABLE CGFK (
    ZBID      INTEGER NOT NULL,
    HH        INTEGER NOT NULL,
    RQ        DATETIME CHECK (datetime(RQ, '+0 days') IS RQ OR date(RQ, '+0 days') IS RQ),
    SRCBillNo VARCHAR(255) COLLATE NOCASE CHECK (length(SRCBillNo) <= 255),
    SRCRQ     DATETIME CHECK (datetime(SRCRQ, '+0 days') IS SRCRQ OR date(SRCRQ, '+0 days') IS SRCRQ),
    DDID      INTEGER,
    JE        DOUBLE,
    YFJE      DOUBLE,
    FKJE      DOUBLE,
    S1        VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2        VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1        DOUBLE,
    F2        DOUBLE,
    refSL     INTEGER,
    SRCNO     VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ    INTEGER,
    DJBH      VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);
CREATE TRIGGER CGFK_normalise_insert AFTER INSERT ON CGFK
WHEN NEW.RQ LIKE '% 00:00:00'
  OR NEW.SRCRQ LIKE '% 00:00:00'
BEGIN
    UPDATE CGFK SET RQ = CASE WHEN RQ LIKE '% 00:00:00' THEN date(RQ) ELSE RQ END,
        SRCRQ = CASE WHEN SRCRQ LIKE '% 00:00:00' THEN date(SRCRQ) ELSE SRCRQ END
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER CGFK_normalise_update AFTER UPDATE OF RQ, SRCRQ ON CGFK
WHEN NEW.RQ LIKE '% 00:00:00'
  OR NEW.SRCRQ LIKE '% 00:00:00'
BEGIN
    UPDATE CGFK SET RQ = CASE WHEN RQ LIKE '% 00:00:00' THEN date(RQ) ELSE RQ END,
        SRCRQ = CASE WHEN SRCRQ LIKE '% 00:00:00' THEN date(SRCRQ) ELSE SRCRQ END
    WHERE rowid = NEW.rowid;
END;

-- Sales orders; ZT true: stopped.
CREATE TABLE XSDDZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    KHID         INTEGER,
    JHRQ         DATE CHECK (date(JHRQ, '+0 days') IS JHRQ),
    JHDD         VARCHAR(40) COLLATE NOCASE CHECK (length(JHDD) <= 40),
    YWY          VARCHAR(8) COLLATE NOCASE CHECK (length(YWY) <= 8),
    JE           DOUBLE,
    ZT           BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (ZT IN (0, 1, -1)),
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    UNIQUE (DJBH)
);
CREATE TRIGGER XSDDZB_normalise_insert AFTER INSERT ON XSDDZB
WHEN NEW.ZT = -1
BEGIN
    UPDATE XSDDZB SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER XSDDZB_normalise_update AFTER UPDATE OF ZT ON XSDDZB
WHEN NEW.ZT = -1
BEGIN
    UPDATE XSDDZB SET ZT = abs(ZT)
    WHERE rowid = NEW.rowid;
END;

CREATE TABLE XSDD (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    NSL    DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);

-- Sales issues (XS).
CREATE TABLE XSKDZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    KHID         INTEGER,
    CKID         INTEGER,
    XSLX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    FPLX         INTEGER,
    YWY          VARCHAR(8) COLLATE NOCASE CHECK (length(YWY) <= 8),
    SKQX         INTEGER,
    JHDD         VARCHAR(40) COLLATE NOCASE CHECK (length(JHDD) <= 40),
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    ZKJE         DOUBLE,
    ZK           DOUBLE,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    XSJE         DOUBLE,
    YSJE         DOUBLE,
    UNIQUE (DJBH)
);

CREATE TABLE XSKD (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    CBDJ   DOUBLE,
    NSL    DOUBLE,
    DDID   INTEGER,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);

-- Sales returns (XT).
CREATE TABLE XSTHZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    KHID         INTEGER,
    CKID         INTEGER,
    THLX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    YWY          VARCHAR(8) COLLATE NOCASE CHECK (length(YWY) <= 8),
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    ZKJE         DOUBLE,
    ZK           DOUBLE,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    XSJE         DOUBLE,
    YSJE         DOUBLE,
    UNIQUE (DJBH)
);

CREATE TABLE XSTH (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    CBDJ   DOUBLE,
    NSL    DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);

-- Receipts from customers.
CREATE TABLE XSSKZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    KHID         INTEGER,
    FKLX         INTEGER,
    SFKFSID      SMALLINT,
    ZHID         SMALLINT,
    PH           VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    SYJY         BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (SYJY IN (0, 1, -1)),
    JE           DOUBLE,
    JEA          DOUBLE,
    JEB          DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    YFJE         DOUBLE,
    ZKJE         DOUBLE,
    ZK           DOUBLE,
    FKJE         DOUBLE,
    UNIQUE (DJBH)
);
CREATE TRIGGER XSSKZB_normalise_insert AFTER INSERT ON XSSKZB
WHEN NEW.SYJY = -1
BEGIN
    UPDATE XSSKZB SET SYJY = abs(SYJY)
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER XSSKZB_normalise_update AFTER UPDATE OF SYJY ON XSSKZB
WHEN NEW.SYJY = -1
BEGIN
    UPDATE XSSKZB SET SYJY = abs(SYJY)
    WHERE rowid = NEW.rowid;
END;

-- Settlement lines: one per settled issue or return.
CREATE TABLE XSSK (
    ZBID      INTEGER NOT NULL,
    HH        INTEGER NOT NULL,
    RQ        DATETIME CHECK (datetime(RQ, '+0 days') IS RQ OR date(RQ, '+0 days') IS RQ),
    SRCBillNo VARCHAR(255) COLLATE NOCASE CHECK (length(SRCBillNo) <= 255),
    SRCRQ     DATETIME CHECK (datetime(SRCRQ, '+0 days') IS SRCRQ OR date(SRCRQ, '+0 days') IS SRCRQ),
    DDID      INTEGER,
    JE        DOUBLE,
    YSJE      DOUBLE,
    FKJE      DOUBLE,
    S1        VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2        VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1        DOUBLE,
    F2        DOUBLE,
    refSL     INTEGER,
    SRCNO     VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ    INTEGER,
    DJBH      VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);
CREATE TRIGGER XSSK_normalise_insert AFTER INSERT ON XSSK
WHEN NEW.RQ LIKE '% 00:00:00'
  OR NEW.SRCRQ LIKE '% 00:00:00'
BEGIN
    UPDATE XSSK SET RQ = CASE WHEN RQ LIKE '% 00:00:00' THEN date(RQ) ELSE RQ END,
        SRCRQ = CASE WHEN SRCRQ LIKE '% 00:00:00' THEN date(SRCRQ) ELSE SRCRQ END
    WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER XSSK_normalise_update AFTER UPDATE OF RQ, SRCRQ ON XSSK
WHEN NEW.RQ LIKE '% 00:00:00'
  OR NEW.SRCRQ LIKE '% 00:00:00'
BEGIN
    UPDATE XSSK SET RQ = CASE WHEN RQ LIKE '% 00:00:00' THEN date(RQ) ELSE RQ END,
        SRCRQ = CASE WHEN SRCRQ LIKE '% 00:00:00' THEN date(SRCRQ) ELSE SRCRQ END
    WHERE rowid = NEW.rowid;
END;

-- Material requisitions.
CREATE TABLE LLZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID         INTEGER,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    UNIQUE (DJBH)
);

CREATE TABLE LL (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    PRIMARY KEY (ZBID, HH)
);

-- Material returns (TL).
CREATE TABLE TLZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID         INTEGER,
    JSR          VARCHAR(8) COLLATE NOCASE CHECK (length(JSR) <= 8),
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    UNIQUE (DJBH)
);

CREATE TABLE TL (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    PRIMARY KEY (ZBID, HH)
);

-- Finished goods received; PH is the batch number.
CREATE TABLE CPJCZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID         INTEGER,
    PH           VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    UNIQUE (DJBH)
);

CREATE TABLE CPJC (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    PRIMARY KEY (ZBID, HH)
);

-- Stock counts (PD).
CREATE TABLE KCPDZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID         INTEGER,
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    UNIQUE (DJBH)
);

-- SL is the count difference, F1 the book quantity.
CREATE TABLE KCPD (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    PRIMARY KEY (ZBID, HH)
);

-- Stock revaluations.
CREATE TABLE CHTJZB (
    ID    INTEGER NOT NULL UNIQUE,
    DJBH  VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ    DATE CHECK (date(RQ, '+0 days') IS RQ),
    JE    DOUBLE,
    BZ    VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY   VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag INTEGER,
    UNIQUE (DJBH)
);

-- The line amount is (DJ - JDJ) * SL.
CREATE TABLE CHTJ (
    ZBID INTEGER NOT NULL,
    HH   INTEGER NOT NULL,
    RQ   DATE CHECK (date(RQ, '+0 days') IS RQ),
    HPID INTEGER,
    SL   DOUBLE,
    JDJ  DOUBLE,
    DJ   DOUBLE,
    PRIMARY KEY (ZBID, HH)
);

-- Transfers between warehouses (DB).
CREATE TABLE CKDBZB (
    ID           INTEGER NOT NULL UNIQUE,
    DJBH         VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ           DATE CHECK (date(RQ, '+0 days') IS RQ),
    DCCID        INTEGER,
    DRCID        INTEGER,
    JE           DOUBLE,
    BZ           VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY          VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag        INTEGER,
    DBTYPE       VARCHAR(20) COLLATE NOCASE CHECK (length(DBTYPE) <= 20),
    S1           VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2           VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1           DOUBLE,
    F2           DOUBLE,
    JSR          VARCHAR(20) COLLATE NOCASE CHECK (length(JSR) <= 20),
    BillType     VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    SrcBillNo    VARCHAR(20) COLLATE NOCASE CHECK (length(SrcBillNo) <= 20),
    ManualBillNo VARCHAR(20) COLLATE NOCASE CHECK (length(ManualBillNo) <= 20),
    UNIQUE (DJBH)
);

CREATE TABLE CKDB (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    DCCID  INTEGER,
    DRCID  INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    PRIMARY KEY (ZBID, HH)
);

-- Other stock changes (QB).
CREATE TABLE QTKCBDZB (
    ID         INTEGER NOT NULL UNIQUE,
    DJBH       VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ         DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID       INTEGER,
    QTKCBDLXID INTEGER,
    CRLX       INTEGER,
    XGXX       VARCHAR(20) COLLATE NOCASE CHECK (length(XGXX) <= 20),
    JE         DOUBLE,
    BZ         VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY        VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag      INTEGER,
    UNIQUE (DJBH)
);

CREATE TABLE QTKCBD (
    ZBID   INTEGER NOT NULL,
    HH     INTEGER NOT NULL,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    CKID   INTEGER,
    CRLX   INTEGER,
    HPID   INTEGER,
    SL     DOUBLE,
    DJ     DOUBLE,
    THSL   DOUBLE,
    S1     VARCHAR(50) COLLATE NOCASE CHECK (length(S1) <= 50),
    S2     VARCHAR(50) COLLATE NOCASE CHECK (length(S2) <= 50),
    F1     DOUBLE,
    F2     DOUBLE,
    refSL  INTEGER,
    SRCNO  VARCHAR(20) COLLATE NOCASE CHECK (length(SRCNO) <= 20),
    SRCSEQ INTEGER,
    DJBH   VARCHAR(14) COLLATE NOCASE CHECK (length(DJBH) <= 14),
    PRIMARY KEY (ZBID, HH)
);

-- Expense vouchers (KZ).
CREATE TABLE FYKZZB (
    ID      INTEGER NOT NULL UNIQUE,
    DJBH    VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ      DATE CHECK (date(RQ, '+0 days') IS RQ),
    SFKFSID SMALLINT,
    ZHID    SMALLINT,
    PH      VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    JSR     VARCHAR(8) COLLATE NOCASE CHECK (length(JSR) <= 8),
    JE      DOUBLE,
    BZ      VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY     VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag   INTEGER,
    UNIQUE (DJBH)
);

CREATE TABLE FYKZ (
    ZBID     INTEGER NOT NULL,
    HH       INTEGER NOT NULL,
    RQ       DATE CHECK (date(RQ, '+0 days') IS RQ),
    SRZCLBID INTEGER,
    ZY       VARCHAR(30) COLLATE NOCASE CHECK (length(ZY) <= 30),
    JE       DOUBLE,
    PRIMARY KEY (ZBID, HH)
);

-- Other-income vouchers (SR).
CREATE TABLE QTSRZB (
    ID      INTEGER NOT NULL UNIQUE,
    DJBH    VARCHAR(12) COLLATE NOCASE CHECK (length(DJBH) <= 12),
    RQ      DATE CHECK (date(RQ, '+0 days') IS RQ),
    SFKFSID SMALLINT,
    ZHID    SMALLINT,
    PH      VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    JSR     VARCHAR(8) COLLATE NOCASE CHECK (length(JSR) <= 8),
    JE      DOUBLE,
    BZ      VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY     VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8),
    uFlag   INTEGER,
    UNIQUE (DJBH)
);

CREATE TABLE QTSR (
    ZBID     INTEGER NOT NULL,
    HH       INTEGER NOT NULL,
    RQ       DATE CHECK (date(RQ, '+0 days') IS RQ),
    SRZCLBID INTEGER,
    ZY       VARCHAR(30) COLLATE NOCASE CHECK (length(ZY) <= 30),
    JE       DOUBLE,
    PRIMARY KEY (ZBID, HH)
);

-- Transfers between money accounts: no number, no audit state.
CREATE TABLE YHCKQK (
    ID     INTEGER NOT NULL UNIQUE,
    RQ     DATE CHECK (date(RQ, '+0 days') IS RQ),
    JSR    VARCHAR(8) COLLATE NOCASE CHECK (length(JSR) <= 8),
    ZCZHID SMALLINT,
    ZRZHID SMALLINT,
    PH     VARCHAR(20) COLLATE NOCASE CHECK (length(PH) <= 20),
    JE     DOUBLE,
    BZ     VARCHAR(40) COLLATE NOCASE CHECK (length(BZ) <= 40),
    CZY    VARCHAR(8) COLLATE NOCASE CHECK (length(CZY) <= 8)
);

-- Goods of other stock changes that came back.
CREATE TABLE THGC (
    ZBID INTEGER NOT NULL,
    HH   INTEGER NOT NULL,
    RQ   DATE CHECK (date(RQ, '+0 days') IS RQ),
    HPID INTEGER,
    SL   DOUBLE,
    DJ   DOUBLE,
    PRIMARY KEY (ZBID, HH)
);

-- The stock ledger: one signed row per line of a fully audited goods document.
-- Stock on hand is sum(Flag * SL). No key: un-audit deletes by DJBH.
CREATE TABLE Inv_Itemlist (
    RQ         DATE CHECK (date(RQ, '+0 days') IS RQ),
    BillType   VARCHAR(20) COLLATE NOCASE CHECK (length(BillType) <= 20),
    Flag       INTEGER,
    DJBH       VARCHAR(20) COLLATE NOCASE CHECK (length(DJBH) <= 20),
    HPID       INTEGER,
    HH         INTEGER,
    SL         DOUBLE,
    DJ         DOUBLE,
    JE         DOUBLE,
    CustVendID INTEGER,
    Employee   VARCHAR(20) COLLATE NOCASE CHECK (length(Employee) <= 20),
    CKID       INTEGER,
    F1         DOUBLE
);

-- Stock on hand per item (and warehouse), and un-audit by document number.
CREATE INDEX Inv_Itemlist_HPID ON Inv_Itemlist (HPID, CKID);
CREATE INDEX Inv_Itemlist_DJBH ON Inv_Itemlist (DJBH);

-- The cash and bank reports: one money account's movements in a period, from every document
-- that moves money and from the transfers on either side.
CREATE INDEX CGSHZB_ZHID ON CGSHZB (ZHID, RQ);
CREATE INDEX CGFKZB_ZHID ON CGFKZB (ZHID, RQ);
CREATE INDEX CGTHZB_ZHID ON CGTHZB (ZHID, RQ);
CREATE INDEX XSKDZB_ZHID ON XSKDZB (ZHID, RQ);
CREATE INDEX XSSKZB_ZHID ON XSSKZB (ZHID, RQ);
CREATE INDEX XSTHZB_ZHID ON XSTHZB (ZHID, RQ);
CREATE INDEX FYKZZB_ZHID ON FYKZZB (ZHID, RQ);
CREATE INDEX QTSRZB_ZHID ON QTSRZB (ZHID, RQ);
CREATE INDEX YHCKQK_ZCZHID ON YHCKQK (ZCZHID, RQ);
CREATE INDEX YHCKQK_ZRZHID ON YHCKQK (ZRZHID, RQ);
-- The income and expense reports of one category.
CREATE INDEX FYKZ_SRZCLBID ON FYKZ (SRZCLBID);
CREATE INDEX QTSR_SRZCLBID ON QTSR (SRZCLBID);
