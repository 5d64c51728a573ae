-- The shared database as a fresh installation creates it: every table, column, unique key and view
-- of both programs. Text columns compare without regard to case; moments are text
-- 'yyyy-MM-dd HH:mm:ss', dates 'yyyy-MM-dd'; counters never reuse a deleted id.
-- Statements are separated by a line holding only ';;'.

CREATE TABLE Dept (
  Deptid INTEGER PRIMARY KEY AUTOINCREMENT,
  DeptName VARCHAR(50) COLLATE NOCASE,
  SupDeptid INTEGER DEFAULT 0
)
;;
-- A department name names one department.
CREATE UNIQUE INDEX DeptDeptName ON Dept (DeptName)
;;
CREATE TABLE Userinfo (
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  Name VARCHAR(50) COLLATE NOCASE,
  Sex VARCHAR(10) COLLATE NOCASE,
  Pwd VARCHAR(50) COLLATE NOCASE,
  Deptid INTEGER,
  Nation VARCHAR(50) COLLATE NOCASE,
  Brithday TEXT,
  EmployDate TEXT,
  Telephone VARCHAR(50) COLLATE NOCASE,
  Duty VARCHAR(50) COLLATE NOCASE,
  NativePlace VARCHAR(50) COLLATE NOCASE,
  IDCard VARCHAR(50) COLLATE NOCASE,
  Address VARCHAR(150) COLLATE NOCASE,
  Mobile VARCHAR(50) COLLATE NOCASE,
  Educated VARCHAR(50) COLLATE NOCASE,
  Polity VARCHAR(50) COLLATE NOCASE,
  Specialty VARCHAR(50) COLLATE NOCASE,
  Remark VARCHAR(250) COLLATE NOCASE,
  MgFlag SMALLINT DEFAULT 0,
  Cardnum VARCHAR(20) COLLATE NOCASE,
  Picture BLOB,
  UserFlag INTEGER DEFAULT 0,
  Groupid INTEGER DEFAULT 0,
  workdaylong INTEGER DEFAULT 0,
  IsAtt INTEGER DEFAULT 1,
  Isovertime INTEGER DEFAULT 1,
  Isrest INTEGER DEFAULT 1
)
;;
CREATE UNIQUE INDEX UserinfoUserid ON Userinfo (Userid)
;;
CREATE TABLE Checkinout (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  CheckTime TEXT NOT NULL,
  CheckType VARCHAR(2) COLLATE NOCASE,
  Sensorid VARCHAR(10) COLLATE NOCASE,
  WorkType INTEGER DEFAULT 0,
  AttFlag INTEGER DEFAULT 0,
  Checked INTEGER DEFAULT 0
)
;;
-- A second copy of a punch is a duplicate.
CREATE UNIQUE INDEX CheckinoutUserTime ON Checkinout (Userid, CheckTime)
;;
CREATE INDEX CheckinoutTime ON Checkinout (CheckTime)
;;
CREATE TABLE T_Checkinout (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  CheckTime TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  CheckType VARCHAR(2) COLLATE NOCASE,
  Sensorid VARCHAR(10) COLLATE NOCASE,
  Checked INTEGER DEFAULT 0 NOT NULL,
  WorkType INTEGER DEFAULT 0 NOT NULL,
  AttFlag INTEGER DEFAULT 0 NOT NULL
)
;;
CREATE TABLE T_UpdateClient (
  Clientid VARCHAR(10) NOT NULL PRIMARY KEY COLLATE NOCASE
)
;;
CREATE TABLE FingerClient (
  Clientid INTEGER,
  ClientNumber VARCHAR(10) COLLATE NOCASE,
  ClientName VARCHAR(50) COLLATE NOCASE,
  LinkMode INTEGER DEFAULT 0,
  IPaddress VARCHAR(50) COLLATE NOCASE,
  Baudrate INTEGER,
  Floorid INTEGER,
  RecStatus INTEGER DEFAULT 0,
  MachineType INTEGER DEFAULT 0
)
;;
CREATE TABLE Status (
  Statusid INTEGER NOT NULL PRIMARY KEY,
  StatusChar VARCHAR(2) NOT NULL COLLATE NOCASE,
  StatusText VARCHAR(50) NOT NULL COLLATE NOCASE
)
;;
CREATE TABLE UserPower (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  ClientNumber VARCHAR(10) NOT NULL COLLATE NOCASE,
  PowerFlag INTEGER NOT NULL
)
;;
CREATE TABLE UserCtrlLog (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Clientid VARCHAR(10) NOT NULL COLLATE NOCASE,
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  CheckTime TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  ULog VARCHAR(150) COLLATE NOCASE
)
;;
-- One row: the parameters of the attendance calculation and the scheduled download. Decimal
-- numbers are NUMERIC without a scale, so that both engines keep every digit that is typed.
CREATE TABLE BasePara (
  Company VARCHAR(100) COLLATE NOCASE,
  Twoday INTEGER DEFAULT 0,
  Noclockin INTEGER DEFAULT 0,
  Noclockout INTEGER DEFAULT 0,
  Isovertime INTEGER DEFAULT 0,
  Latetime INTEGER DEFAULT 0,
  Leavetime INTEGER DEFAULT 0,
  Overtime INTEGER DEFAULT 0,
  Workdaylong INTEGER DEFAULT 480,
  WOvertime NUMERIC DEFAULT 1,
  HOvertime NUMERIC DEFAULT 1,
  FOvertime NUMERIC DEFAULT 1,
  IsovertimeIn INTEGER DEFAULT 0,
  OvertimeIn INTEGER DEFAULT 0,
  DeductIn INTEGER DEFAULT 0,
  DeductOut INTEGER DEFAULT 0,
  IsAutoDownRec INTEGER,
  DownRecTime VARCHAR(50) COLLATE NOCASE
)
;;
-- Operators of the attendance office program. Pwd holds a salted hash (or a legacy scrambled value).
CREATE TABLE OPinfo (
  OPid INTEGER PRIMARY KEY AUTOINCREMENT,
  Name VARCHAR(50) COLLATE NOCASE,
  Pwd VARCHAR(200),
  Authority VARCHAR(32) COLLATE NOCASE,
  Deptpower VARCHAR(1000) COLLATE NOCASE
)
;;
CREATE TABLE OPLog (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  OPid INTEGER,
  Optime TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  OPlog VARCHAR(250) COLLATE NOCASE
)
;;
-- A punch as it was before a hand change: OPFlag 1 added, 2 type changed, 3 deleted.
CREATE TABLE CheckLog (
  Logid INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) COLLATE NOCASE,
  Checktime TEXT,
  Checktype VARCHAR(2) COLLATE NOCASE,
  Sensorid VARCHAR(10) COLLATE NOCASE,
  OPFlag SMALLINT,
  Whys VARCHAR(250) COLLATE NOCASE,
  OPname VARCHAR(50) COLLATE NOCASE,
  DTime TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
)
;;
CREATE INDEX CheckLogUserTime ON CheckLog (Userid, Checktime)
;;
-- Times of day are text 'HH:mm'.
CREATE TABLE TimeTable (
  Timeid INTEGER PRIMARY KEY AUTOINCREMENT,
  Timename VARCHAR(50) COLLATE NOCASE,
  Intime VARCHAR(8) COLLATE NOCASE,
  Outtime VARCHAR(8) COLLATE NOCASE,
  BIntime VARCHAR(8) COLLATE NOCASE,
  EIntime VARCHAR(8) COLLATE NOCASE,
  BOuttime VARCHAR(8) COLLATE NOCASE,
  EOuttime VARCHAR(8) COLLATE NOCASE,
  Latetime INTEGER DEFAULT 0,
  Leavetime INTEGER DEFAULT 0,
  WorkDays NUMERIC DEFAULT 1,
  Longtime INTEGER DEFAULT 0,
  MustIn INTEGER DEFAULT 1,
  MustOut INTEGER DEFAULT 1,
  IsFreeTime INTEGER DEFAULT 0,
  IsOverTime INTEGER DEFAULT 0
)
;;
CREATE TABLE Schedule (
  Schid INTEGER PRIMARY KEY AUTOINCREMENT,
  Schname VARCHAR(50) COLLATE NOCASE,
  Cycles SMALLINT DEFAULT 1,
  Units SMALLINT DEFAULT 0,
  AutoClass INTEGER DEFAULT 0
)
;;
CREATE TABLE SchTime (
  Schid INTEGER NOT NULL,
  BeginDay SMALLINT NOT NULL,
  Timeid INTEGER NOT NULL
)
;;
CREATE INDEX SchTimeSchid ON SchTime (Schid, BeginDay, Timeid)
;;
-- Dates are text 'yyyy-MM-dd'.
CREATE TABLE Usershift (
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  Schid INTEGER NOT NULL,
  BeginDate VARCHAR(10) COLLATE NOCASE,
  EndDate VARCHAR(10) COLLATE NOCASE
)
;;
CREATE INDEX UsershiftUserid ON Usershift (Userid, BeginDate)
;;
-- Timeid -1: no work that day.
CREATE TABLE UserTempshift (
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  Timeid INTEGER NOT NULL,
  Workdate VARCHAR(10) COLLATE NOCASE,
  Isovertime INTEGER DEFAULT 0
)
;;
CREATE INDEX UserTempshiftUserDate ON UserTempshift (Userid, Workdate)
;;
CREATE TABLE Holiday (
  Holidayid INTEGER PRIMARY KEY AUTOINCREMENT,
  Name VARCHAR(50) COLLATE NOCASE,
  BDate VARCHAR(10) COLLATE NOCASE,
  Days INTEGER DEFAULT 1
)
;;
CREATE TABLE LeaveClass (
  Classid INTEGER PRIMARY KEY AUTOINCREMENT,
  Classname VARCHAR(50) COLLATE NOCASE,
  ViewColor INTEGER DEFAULT 0,
  Showas VARCHAR(2) COLLATE NOCASE
)
;;
-- LeaveClassid 0 is a business trip.
CREATE TABLE UserLeave (
  Lsh INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  BeginTime TEXT,
  EndTime TEXT,
  LeaveClassid INTEGER DEFAULT 0,
  Whys VARCHAR(250) COLLATE NOCASE
)
;;
CREATE INDEX UserLeaveUserid ON UserLeave (Userid, BeginTime)
;;
-- The rule of each statistic item; a column left NULL reads as 0.
CREATE TABLE Statitems (
  Itemid INTEGER PRIMARY KEY AUTOINCREMENT,
  Itemname VARCHAR(20) COLLATE NOCASE,
  Units INTEGER,
  MinUnit NUMERIC,
  SRControl INTEGER,
  Isaddup INTEGER,
  Istimes INTEGER,
  Showas VARCHAR(2) COLLATE NOCASE
)
;;
-- Values offered by the employee window's lists: Fieldname 'Field1' .. 'Field5'.
CREATE TABLE DefineField (
  Fieldid INTEGER PRIMARY KEY AUTOINCREMENT,
  Fieldname VARCHAR(20) COLLATE NOCASE,
  FieldValue VARCHAR(50) COLLATE NOCASE
)
;;
CREATE TABLE OutProg (
  Progid INTEGER PRIMARY KEY AUTOINCREMENT,
  ProgName VARCHAR(50) COLLATE NOCASE,
  ProgPath VARCHAR(250)
)
;;
CREATE TABLE Addtimeset (
  Lsh INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  date TEXT NOT NULL,
  Timeid INTEGER NOT NULL,
  Addtime VARCHAR(20) COLLATE NOCASE
)
;;
-- Per-employee totals of the last calculation run.
CREATE TABLE MemStat (
  Lsh INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) NOT NULL COLLATE NOCASE,
  Udept VARCHAR(50) COLLATE NOCASE,
  Uname VARCHAR(50) COLLATE NOCASE,
  Normal REAL DEFAULT 0 NOT NULL,
  Actual REAL DEFAULT 0 NOT NULL,
  Latetime REAL DEFAULT 0 NOT NULL,
  Earlytime REAL DEFAULT 0 NOT NULL,
  Absenttime REAL DEFAULT 0 NOT NULL,
  Overtime REAL DEFAULT 0 NOT NULL,
  Noin INTEGER DEFAULT 0 NOT NULL,
  Noout INTEGER DEFAULT 0 NOT NULL,
  Awaytime REAL DEFAULT 0 NOT NULL,
  BLeave REAL DEFAULT 0 NOT NULL,
  Leave REAL DEFAULT 0 NOT NULL,
  Freeovertime REAL DEFAULT 0 NOT NULL,
  Worktime REAL DEFAULT 0 NOT NULL,
  Attrate REAL DEFAULT 0 NOT NULL
)
;;
CREATE VIEW V_UserClient AS
SELECT UserPower.Logid, UserPower.Userid, UserPower.ClientNumber, UserPower.PowerFlag,
       Userinfo.Name, Userinfo.Pwd, Userinfo.Cardnum, Userinfo.MgFlag, Userinfo.UserFlag, Userinfo.Groupid
FROM UserPower LEFT JOIN Userinfo ON UserPower.Userid = Userinfo.Userid
;;
CREATE VIEW V_Record AS
SELECT Checkinout.Logid, Checkinout.Userid, Checkinout.CheckTime, Checkinout.CheckType, Checkinout.Sensorid,
       Checkinout.WorkType, Checkinout.AttFlag, Userinfo.Name, Userinfo.Deptid, Userinfo.Duty, Dept.DeptName,
       FingerClient.Clientid, FingerClient.ClientName, Status.StatusText
FROM (((Checkinout LEFT JOIN Userinfo ON Checkinout.Userid = Userinfo.Userid)
      LEFT JOIN Dept ON Userinfo.Deptid = Dept.Deptid)
      LEFT JOIN FingerClient ON Checkinout.Sensorid = FingerClient.ClientNumber)
      LEFT JOIN Status ON Checkinout.CheckType = Status.StatusChar
;;
-- Every time-table slot of every shift, read by the schedule expansion.
CREATE VIEW V_Class AS
SELECT Schedule.Schid, Schedule.Schname, Schedule.Cycles, Schedule.Units, Schedule.AutoClass, SchTime.BeginDay,
       SchTime.Timeid, TimeTable.Timename, TimeTable.Intime, TimeTable.Outtime, TimeTable.BIntime, TimeTable.EIntime,
       TimeTable.BOuttime, TimeTable.EOuttime, TimeTable.Latetime, TimeTable.Leavetime, TimeTable.WorkDays,
       TimeTable.Longtime, TimeTable.MustIn, TimeTable.MustOut, TimeTable.IsFreeTime, TimeTable.IsOverTime
FROM (Schedule INNER JOIN SchTime ON Schedule.Schid = SchTime.Schid)
     INNER JOIN TimeTable ON SchTime.Timeid = TimeTable.Timeid
;;
-- The punches as the record export reads them.
CREATE VIEW 考勤记录 AS
SELECT Userid AS 员工编号, CheckTime AS 考勤时间, Sensorid AS 机器号, CheckType AS 考勤状态
FROM Checkinout
