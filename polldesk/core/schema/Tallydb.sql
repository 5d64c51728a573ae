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
  workdaylong INTEGER DEFAULT 0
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
CREATE TABLE BasePara (
  Company VARCHAR(100) COLLATE NOCASE,
  IsAutoDownRec INTEGER,
  DownRecTime VARCHAR(50) COLLATE NOCASE
)
;;
CREATE TABLE CheckLog (
  Userid VARCHAR(20) COLLATE NOCASE
)
;;
CREATE TABLE UserLeave (
  Lsh INTEGER PRIMARY KEY AUTOINCREMENT,
  Userid VARCHAR(20) COLLATE NOCASE
)
;;
CREATE TABLE Usershift (
  Userid VARCHAR(20) COLLATE NOCASE
)
;;
CREATE TABLE UserTempshift (
  Userid VARCHAR(20) COLLATE NOCASE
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
