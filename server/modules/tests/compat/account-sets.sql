-- Account-set dialogs: the account directory through dspAccounts.

-- @statement 帐套列表
-- @provider dspAccounts
-- @columns CompanyCode, AccountNo, AccountName, CompanyName
select * from Act_LMSys

-- @statement 恢复帐套登记（代码中的单引号加倍）
-- @provider dspAccounts
-- @execute
-- @rows 1
insert into Act_LMSys(AccountNo,AccountName) values('O''Neil','恢复的帐套')
