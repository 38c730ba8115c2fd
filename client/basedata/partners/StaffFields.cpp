/*
 * Holds the fixed table of staff fields shown in the edit window, and resolves a field name to the
 * caption used by titles and messages.
 */
#include "client/basedata/partners/StaffFields.h"

namespace lm::client {

const QList<StaffField> &staffFields()
{
    using F = StaffField;
    // A function-local static is built once on first use and lives for the rest of the program, so
    // the returned reference stays valid.
    static const QList<StaffField> fields = {
        {"BH", "编号"},
        {"XM", "姓名"},
        {"XB", "性别", F::Choice, "男;女"},
        {"BMID", "部门", F::Department},
        {"S1", "助记码"},
        {"CB", "已   婚", F::Check},
        {"HF", "已 参 保", F::Check},
        {"MZ", "民族", F::CodeList, "MZ"},
        {"ZW", "职务", F::CodeList, "ZW"},
        {"ZUANYE", "专业", F::CodeList, "ZY"},
        {"XL", "学历", F::CodeList, "XL"},
        {"JSZC", "技术职称", F::CodeList, "JSZC"},
        {"XLLB", "学历类别", F::CodeList, "XLLB"},
        {"CSRQ", "出生日期", F::Date},
        {"BYRQ", "毕业时间", F::Date},
        {"ZZMM", "政治面貌", F::CodeList, "ZZMM"},
        {"XUEXIAO", "毕业院校"},
        {"PYXS", "聘用形式", F::CodeList, "PYXS"},
        {"LXDH", "联系电话"},
        {"JG", "籍贯"},
        {"LAIYUAN", "录用来源", F::CodeList, "LYLY"},
        {"MOVEPHONE", "手机"},
        {"ZZ", "现居住地"},
        {"SFZCODE", "身份证号"},
        {"S2", "电子邮件"},
        {"YBH", "医保号"},
        {"SBH", "社保号"},
        {"GJJ", "公积金"},
        {"DAH", "员工档案号"},
        {"GZKH", "工资卡号"},
        {"JBGZ", "基本工资"},
        {"RZRQ", "入职日期", F::Date},
        {"ZZRQ", "转正日期", F::Date},
        {"QDRQ", "合同签订", F::Date},
        {"HTDQSJ", "合同到期", F::Date},
        {"DWGL", "本单位工龄"},
        {"GL", "工龄"},
        {"YWYBZ", "业 务 员", F::Check},
        {"LZ", "已 离 职", F::Check},
        {"LZRQ", "离职日期", F::Date},
        {"LZLX", "离职类型", F::Choice, "辞职;辞退;退休"},
        {"LZYY", "离职原因"},
        {"BZ", "备注"},
        {"GRJL", "个人简历", F::Memo},
    };
    return fields;
}

// aBMMC is handled first because the table has BMID, not aBMMC. The search is linear, and the
// first match wins.
QString staffFieldLabel(const QString &field)
{
    if (field == QLatin1String("aBMMC"))
        return QStringLiteral("部门");
    for (const StaffField &each : staffFields()) {
        // Spaces are removed, so "已   婚" comes back as "已婚". Labels padded for the form read
        // plainly in titles and messages.
        if (field == QLatin1String(each.field))
            return QString::fromUtf8(each.label).remove(u' ');
    }
    // An unknown name comes back unchanged, so the caller still gets some text to show.
    return field;
}

} // namespace lm::client
