#pragma once

#include <QDate>
#include <QStringList>

// A small account set for the cash and income-expense reports, with figures worked out by
// hand for March 2024 (one audit level):
//
//   account           opening amount  before March          in March
//   1 现金            1000            expense 200           expense 150 (lines 100 + 50), other
//                                                           income 80, transfer in 500, sales
//                                                           return refunded 30 (money in -30)
//   2 工商银行        5000            transfer out 70       transfer out 500, purchase paid 100,
//                                                           a draft expense of 999 (not counted)
//   3 建设银行        300             -                     -
//   4 空帐户          0               -                     -            (all zero: not listed)
//   5 旧帐户          0               transfer in 70        -
//
// An expense of 40 on account 1 on 2024-04-02 lies after the period.
namespace report_fixture {

inline const QDate From(2024, 3, 1);
inline const QDate To(2024, 3, 31);

inline QStringList statements()
{
    return {
        "insert into ZH (ID, MC, YHL, KHYH, YHZH, QCJE) values (1, '现金', 0, '', '', 1000), "
        "(2, '工商银行', 1, '中国工商银行', '6222020200001234567', 5000), (3, '建设银行', 1, '', '6227', 300), "
        "(4, '空帐户', 0, '', '', 0), (5, '旧帐户', 0, '', '', 0)",
        "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1), (2, '转帐支票', 2)",
        "insert into SRZCLB (ID, BH, MC, SRL) values (1, '001', '办公费', 0), (2, '002', '差旅费', 0), "
        "(3, '101', '利息收入', 1)",
        "insert into FYKZZB (ID, DJBH, RQ, SFKFSID, ZHID, JE, uFlag) values "
        "(202402001, 'KZ202402001', '2024-02-20', 1, 1, 200, 1), "
        "(202403001, 'KZ202403001', '2024-03-05', 1, 1, 150, 1), "
        "(202403002, 'KZ202403002', '2024-03-10', 2, 2, 999, 0), "
        "(202404001, 'KZ202404001', '2024-04-02', 1, 1, 40, 1)",
        "insert into FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (202402001, 1, '2024-02-20', 1, '纸', 200), "
        "(202403001, 1, '2024-03-05', 1, '墨盒', 100), (202403001, 2, '2024-03-05', 2, '车费', 50), "
        "(202403002, 1, '2024-03-10', 1, '草稿', 999), (202404001, 1, '2024-04-02', 1, '笔', 40)",
        "insert into QTSRZB (ID, DJBH, RQ, SFKFSID, ZHID, JE, uFlag) values "
        "(202403001, 'SR202403001', '2024-03-05', 1, 1, 80, 1)",
        "insert into QTSR (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (202403001, 1, '2024-03-05', 3, '存款利息', 80)",
        "insert into YHCKQK (ID, RQ, ZCZHID, ZRZHID, JE) values (1, '2024-01-15', 2, 5, 70), "
        "(2, '2024-03-08', 2, 1, 500)",
        "insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, SFKFSID, ZHID, JE, XFJE, uFlag) values "
        "(202403001, 'CS202403001', '2024-03-12', 1, 1, 1, 2, 2, 100, 100, 1)",
        "insert into XSTHZB (ID, DJBH, RQ, KHID, CKID, THLX, SFKFSID, ZHID, JE, XSJE, uFlag) values "
        "(202403001, 'XT202403001', '2024-03-12', 1, 1, 1, 1, 1, 30, 30, 1)",
    };
}

} // namespace report_fixture
