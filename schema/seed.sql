-- Rows every new account set starts with: the administrator, the company settings, the
-- rights tree with its item rights, and the menu list.

-- The administrator's group needs a department: the group list joins BM and the department
-- scope starts from it.
INSERT INTO BM (ID, MC, ParentCode, ZT) VALUES (1, '总部', 0, FALSE);
INSERT INTO AppUserGroup (gName, gMemo, bmid) VALUES ('系统管理员', '系统管理员组', 1);

-- The login proposes "SYS" and tells that the initial password is empty.
INSERT INTO AppUser (ID, uCode, uName, uPassword, gName) VALUES (1, 'SYS', '系统管理员', '', '系统管理员');

INSERT INTO CompanyInfo (fAccountID, fDefaultPrice, fIsAutoAlarm, fIsAudit, fIsMultiMoney, fversion,
                         fCompanyName, fStatus, fAuditNum, fExportModalFile, fExportModalRow, fIsOrderKC,
                         fExcelPageSetup)
VALUES (1, 0, FALSE, TRUE, FALSE, 'V1.0', '', 0, 1, '', 0, FALSE, '1.5,1.5,1,1,0.5,0.5');

-- Rights tree. ObjectName must equal the menu and navigation names of the main window
-- (compared exactly) and the rights object names of the document forms. Nodes without an
-- ObjectName only group others. "Menu" nodes carry no item rights; "Bill" nodes carry the
-- document item rights below.
INSERT INTO Sys_FuncTree_erp (FuncNodeNo, FuncNodeName, PrevNodeNo, ObjectType, ObjectName) VALUES
    ('01',   '系统管理',                 '',   '',     ''),
    ('0101', '备份数据',                 '01', 'Menu', 'mnuBackup'),
    ('0102', '恢复数据',                 '01', 'Menu', 'mnuRestore'),
    ('0103', '用户管理',                 '01', 'Menu', 'mnuUser'),
    ('0104', '更换密码',                 '01', 'Menu', 'mnuPassword'),
    ('0105', '权限设置',                 '01', 'Menu', 'mnuPopedom'),
    ('0106', '帐套管理',                 '01', 'Menu', 'mnuAcount'),
    ('0107', '系统设置',                 '01', 'Menu', 'mnuSystemSet'),
    ('0108', '系统日志',                 '01', 'Menu', 'mnuLog'),
    ('02',   '基础资料',                 '',   '',     ''),
    ('0201', '部门资料',                 '02', 'Menu', 'mnuBm'),
    ('0202', '人员资料',                 '02', 'Menu', 'mnuYg'),
    ('0203', '收入支出类别',             '02', 'Menu', 'mnuSrzclb'),
    ('0204', '收付款方式',               '02', 'Menu', 'mnuSfkfs'),
    ('0205', '帐户资料',                 '02', 'Menu', 'mnuZh'),
    ('0206', '货品资料',                 '02', 'Menu', 'mnuHp'),
    ('03',   '财务管理',                 '',   '',     ''),
    ('0301', '费用开支单',               '03', 'Bill', 'mnuFykz'),
    ('0302', '其它收入单',               '03', 'Bill', 'mnuQtsr'),
    ('0303', '银行存取款单',             '03', 'Menu', 'mnuYhckqk'),
    ('0304', '现金银行总帐表',           '03', 'Menu', 'mnuXjyhBb'),
    ('0305', '现金银行明细帐',           '03', 'Menu', 'mnuBbSzLsz'),
    ('0306', '费用开支及其它收入汇总表', '03', 'Menu', 'mnuBbSzHz'),
    ('0307', '费用开支及其它收入明细表', '03', 'Menu', 'mnuBbSzMx'),
    ('04',   '采购单据',                 '',   '',     ''),
    ('0401', '采购入库单',               '04', 'Bill', 'mnuCgsh'),
    ('0402', '采购退货单',               '04', 'Bill', 'mnuCgth'),
    ('0403', '采购付款单',               '04', 'Bill', 'mnuCgfk'),
    ('05',   '销售单据',                 '',   '',     ''),
    ('0501', '销售出库单',               '05', 'Bill', 'mnuXskd'),
    ('0502', '销售退货单',               '05', 'Bill', 'mnuXsth'),
    ('0503', '销售收款单',               '05', 'Bill', 'mnuXssk'),
    ('06',   '库存单据',                 '',   '',     ''),
    ('0601', '领料单',                   '06', 'Bill', 'mnuLl'),
    ('0602', '退料单',                   '06', 'Bill', 'mnuTl'),
    ('0603', '产品进仓单',               '06', 'Bill', 'mnuCpjc'),
    ('0604', '盘盈盘亏调整单',           '06', 'Bill', 'mnuKcpd'),
    ('0605', '仓库调拨单',               '06', 'Bill', 'mnuCkdb'),
    ('0606', '其它库存变动',             '06', 'Bill', 'mnuQtkcbd');

-- Document item rights, read in row order. IndexNo "04" + k is reserved for the higher audit
-- levels (Auditing2, Auditing3, ...) that the system settings write.
INSERT INTO Sys_FuncItem (ObjectType, IndexNo, FuncItemNo, FuncItemName, PrevItemNo, FuncItemDesc) VALUES
    ('Bill', '01', 'Insert',    '新增', '', '新增单据'),
    ('Bill', '02', 'Delete',    '删除', '', '删除单据'),
    ('Bill', '03', 'Auditing1', '一审', '', '审核单据'),
    ('Bill', '05', 'UnAudit',   '反审', '', '取消审核'),
    ('Bill', '06', 'Print',     '打印', '', '打印单据');

-- The main menu in display order; top-level menus have no "mnu" name, so rights never hide them.
INSERT INTO AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) VALUES
    ('FileMenu',         '文件',                     0,  1, TRUE),
    ('mnuBackup',        '备份数据',                 1,  2, FALSE),
    ('mnuRestore',       '恢复数据',                 1,  3, FALSE),
    ('mnuUser',          '用户管理',                 1,  4, FALSE),
    ('Password_mnu',     '更换密码',                 1,  5, FALSE),
    ('mnuPopedom',       '权限设置',                 1,  6, FALSE),
    ('mnuAcount',        '帐套管理',                 1,  7, FALSE),
    ('mnuSystemSet',     '系统设置',                 1,  8, FALSE),
    ('Exit_mnu',         '退出系统',                 1,  9, FALSE),
    ('BaseDataMenu',     '基础资料',                 0, 10, TRUE),
    ('mnuBm',            '部门资料',                 1, 11, FALSE),
    ('mnuYg',            '人员资料',                 1, 12, FALSE),
    ('mnuSrzclb',        '收入支出类别',             1, 13, FALSE),
    ('mnuSfkfs',         '收付款方式',               1, 14, FALSE),
    ('mnuZh',            '帐户资料',                 1, 15, FALSE),
    ('FinanceMenu',      '财务管理',                 0, 16, TRUE),
    ('mnuFykz',          '费用开支单',               1, 17, FALSE),
    ('mnuYhckqk',        '银行存取款单',             1, 18, FALSE),
    ('mnuQtsr',          '其它收入单',               1, 19, FALSE),
    ('mnuXjyhBb',        '现金银行总帐表',           1, 20, FALSE),
    ('mnuBbSzLsz',       '现金银行明细帐',           1, 21, FALSE),
    ('mnuBbSzHz',        '费用开支及其它收入汇总表', 1, 22, FALSE),
    ('mnuBbSzMx',        '费用开支及其它收入明细表', 1, 23, FALSE),
    ('WindowMenu',       '窗口',                     0, 24, TRUE),
    ('Cascade_mnu',      '层叠',                     1, 25, FALSE),
    ('Horizontally_mnu', '平铺',                     1, 26, FALSE),
    ('MinAll_mnu',       '全部最小',                 1, 27, FALSE),
    ('CloseAll_mnu',     '全部关闭',                 1, 28, FALSE),
    ('ToolMenu',         '工具',                     0, 29, TRUE),
    ('Tool_mnu',         '万年历',                   1, 30, FALSE),
    ('mnuLog',           '系统日志',                 1, 31, FALSE),
    ('HelpMenu',         '帮助',                     0, 32, TRUE),
    ('HelpBook_mnu',     '系统帮助',                 1, 33, FALSE),
    ('About_mnu',        '访问主页',                 1, 34, FALSE),
    ('mbAbout',          '关于',                     1, 35, FALSE);

-- The code lists of the item and staff editors: each list is the children of the root node named
-- after it, so a new account set offers the usual entries and "选项基本资料" can add more under
-- each list. New rows take max(ItemType) + 1.
INSERT INTO Pub_Project (ItemType, TypeName, ParentCode) VALUES
    (1, '计量单位', 0), (2, '民族', 0), (3, '学历', 0), (4, '职务', 0), (5, '技术职称', 0),
    (6, '聘用形式', 0), (7, '录用来源', 0), (8, '专业', 0), (9, '学历类别', 0), (10, '政治面貌', 0),
    (11, '个', 1), (12, '件', 1), (13, '只', 1), (14, '台', 1), (15, '套', 1), (16, '箱', 1),
    (17, '包', 1), (18, '千克', 1), (19, '米', 1),
    (20, '汉族', 2), (21, '回族', 2), (22, '满族', 2), (23, '蒙古族', 2), (24, '壮族', 2), (25, '藏族', 2),
    (26, '初中', 3), (27, '高中', 3), (28, '中专', 3), (29, '大专', 3), (30, '本科', 3), (31, '硕士', 3),
    (32, '博士', 3),
    (33, '经理', 4), (34, '副经理', 4), (35, '主管', 4), (36, '会计', 4), (37, '出纳', 4), (38, '业务员', 4),
    (39, '职员', 4),
    (40, '初级', 5), (41, '中级', 5), (42, '高级', 5),
    (43, '正式', 6), (44, '合同', 6), (45, '临时', 6),
    (46, '招聘', 7), (47, '推荐', 7), (48, '调入', 7),
    (49, '会计', 8), (50, '管理', 8), (51, '计算机', 8), (52, '市场营销', 8),
    (53, '全日制', 9), (54, '成人教育', 9), (55, '自学考试', 9),
    (56, '中共党员', 10), (57, '共青团员', 10), (58, '群众', 10);
