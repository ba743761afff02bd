PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE tickets (
  id TEXT PRIMARY KEY,
  clock_hundredths BIGINT NOT NULL,
  issued_ms BIGINT NOT NULL,
  proof_bits INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
INSERT INTO tickets VALUES('ticket-1',2880001,1001,0,1);
INSERT INTO tickets VALUES('ticket-2',2880002,1002,0,1);
INSERT INTO tickets VALUES('ticket-3',2880003,1003,0,1);
INSERT INTO tickets VALUES('ticket-4',2880004,1004,0,1);
INSERT INTO tickets VALUES('ticket-5',2880005,1005,0,1);
INSERT INTO tickets VALUES('ticket-6',2880006,1006,0,1);
INSERT INTO tickets VALUES('ticket-7',2880007,1007,0,1);
INSERT INTO tickets VALUES('ticket-unused',3240000,5000,18,0);
CREATE TABLE runs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  recording_sha256 TEXT NOT NULL UNIQUE,
  recording TEXT NOT NULL,
  version TEXT NOT NULL,
  initials TEXT NOT NULL,
  claim_hash TEXT NOT NULL,
  ticket TEXT NOT NULL,
  address_hash TEXT,
  ticket_ms BIGINT NOT NULL,
  submitted_ms BIGINT NOT NULL,
  status TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  lease_token TEXT,
  lease_expires_ms BIGINT,
  reason TEXT NOT NULL DEFAULT '',
  course INTEGER NOT NULL DEFAULT 0,
  total_seconds INTEGER NOT NULL DEFAULT 0,
  forfeits INTEGER NOT NULL DEFAULT 0,
  speed_changed INTEGER NOT NULL DEFAULT 0,
  live INTEGER NOT NULL DEFAULT 0,
  emulated_ms BIGINT NOT NULL DEFAULT 0,
  final_digest TEXT NOT NULL DEFAULT '',
  verifier_version TEXT NOT NULL DEFAULT '',
  result_json TEXT NOT NULL DEFAULT '',
  finished_ms BIGINT NOT NULL DEFAULT 0
);
INSERT INTO runs VALUES(1,'1b8e86b437fb2f5d6e1cd26fed37fb63049107a69938d2693097bd683e58580b',replace('# quibroll 1.0.0\nclock 08:00:00.01\nat 15.000000000\nkey G\nat 20.000000000\nkey 1\nat 25.000000000\nkey Space\nat 565.000000000\nkey Space\nat 625.000000000\nkey Space\nat 1165.000000000\nkey Space\nat 1225.000000000\nkey Space\nat 1765.000000000\nkey Space\nat 1825.000000000\nkey Space\nat 2365.000000000\nkey Space\nat 2425.000000000\nkey Space\nat 2965.000000000\nkey Space\nat 3025.000000000\nkey Space\nat 3655.000000000\nkey A\nat 3656.000000000\nkey B\nat 3657.000000000\nkey C\nat 3663.000000000\nkey N\nat 3668.000000000\nkey Space\n','\n',char(10)),'1.0.0','ABC','claim-a','ticket-1','address',1001,2001,'verified',1,NULL,NULL,'',6,2407,0,0,0,2407000,'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb','1.0.0','{"result":"finished"}',4001);
INSERT INTO runs VALUES(2,'39095ba4daca07af98c0cd96571ea3aedda9c71e7d8075e98030b503debc8ffc',replace('# quibroll 1.0.0\nclock 08:00:00.02\nat 15.000000000\nkey G\nat 20.000000000\nkey 1\nat 25.000000000\nkey Space\nat 565.000000000\nkey Space\nat 625.000000000\nkey Space\nat 1165.000000000\nkey Space\nat 1225.000000000\nkey Space\nat 1765.000000000\nkey Space\nat 1825.000000000\nkey Space\nat 2365.000000000\nkey Space\nat 2425.000000000\nkey Space\nat 2965.000000000\nkey Space\nat 3025.000000000\nkey Space\nat 3655.000000000\nkey X\nat 3656.000000000\nkey Y\nat 3657.000000000\nkey Z\nat 3663.000000000\nkey N\nat 3668.000000000\nkey Space\n','\n',char(10)),'1.0.0','XYZ','claim-b','ticket-2','address',1002,2002,'verified',1,NULL,NULL,'',6,1707,0,0,1,1707000,'cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc','1.0.0','{"result":"finished"}',4002);
INSERT INTO runs VALUES(3,'3e654e79300d80e7c96949c05b24a9f50f5a5db76b7b700d90b808973d838da2',replace('# quibroll 1.0.0\nclock 08:00:00.03\nat 15.000000000\nkey G\nat 20.000000000\nkey 2\nat 25.000000000\nkey Space\nat 565.000000000\nkey Space\nat 625.000000000\nkey Space\nat 1165.000000000\nkey Space\nat 1225.000000000\nkey Space\nat 1765.000000000\nkey Space\nat 1825.000000000\nkey Space\nat 2365.000000000\nkey Space\nat 2425.000000000\nkey Space\nat 2965.000000000\nkey Space\nat 3025.000000000\nkey Space\nat 3565.000000000\nkey Space\nat 3625.000000000\nkey Space\nat 4165.000000000\nkey Space\nat 4225.000000000\nkey Space\nat 4765.000000000\nkey Space\nat 4825.000000000\nkey Space\nat 5365.000000000\nkey Space\nat 5425.000000000\nkey Space\nat 5965.000000000\nkey Space\nat 6025.000000000\nkey Space\nat 6565.000000000\nkey Space\nat 6625.000000000\nkey Space\nat 7255.000000000\nkey A\nat 7256.000000000\nkey B\nat 7257.000000000\nkey C\nat 7263.000000000\nkey N\nat 7268.000000000\nkey Space\n','\n',char(10)),'1.0.0','ABC','claim-a','ticket-3','address',1003,2003,'verified',1,NULL,NULL,'',12,2834,0,0,0,2834000,'dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd','1.0.0','{"result":"finished"}',4003);
INSERT INTO runs VALUES(4,'92dd28a39c3754d17c48970d10679e97c83b47439e605a9cc3db38606023f2dc',replace('# quibroll 1.0.0\nclock 08:00:00.04\nat 15.000000000\nkey G\nat 20.000000000\nkey 1\nat 25.000000000\nkey Space\nat 565.000000000\nkey Space\nat 625.000000000\nkey Space\nat 1165.000000000\nkey Space\nat 1225.000000000\nkey Space\nat 1765.000000000\nkey Space\nat 1825.000000000\nkey Space\nat 2365.000000000\nkey Space\nat 2425.000000000\nkey Space\nat 2965.000000000\nkey Space\nat 3025.000000000\nkey Space\nat 3655.000000000\nkey S\nat 3656.000000000\nkey P\nat 3657.000000000\nkey D\nat 3663.000000000\nkey N\nat 3668.000000000\nkey Space\n','\n',char(10)),'1.0.0','SPD','claim-c','ticket-4','address',1004,2004,'verified',1,NULL,NULL,'',6,1500,0,1,1,1500000,'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee','1.0.0','{"result":"finished"}',4004);
INSERT INTO runs VALUES(5,'539e30e7b69db5596f0d855b90212180c59e5edcea4e0eeb375fa8f939035fc6',replace('# quibroll 1.0.0\nclock 08:00:00.05\nat 15.000000000\nkey G\nat 20.000000000\nkey 1\nat 25.000000000\nkey Space\nat 565.000000000\nkey Space\nat 625.000000000\nkey Space\nat 1165.000000000\nkey Space\nat 1225.000000000\nkey Space\nat 1765.000000000\nkey Space\nat 1825.000000000\nkey Space\nat 2365.000000000\nkey Space\nat 2425.000000000\nkey Space\nat 2965.000000000\nkey Space\nat 3025.000000000\nkey Space\nat 3655.000000000\nkey F\nat 3656.000000000\nkey F\nat 3657.000000000\nkey F\nat 3663.000000000\nkey N\nat 3668.000000000\nkey Space\n','\n',char(10)),'1.0.0','FFF','claim-c','ticket-5','address',1005,2005,'verified',1,NULL,NULL,'',6,3000,1,0,0,3000000,'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff','1.0.0','{"result":"finished"}',4005);
INSERT INTO runs VALUES(6,'9cea164467a41d082d51288e7759d50a6c2015f3d22eda5b9383719e2b717822',replace('# quibroll 1.0.0\nclock 08:00:00.06\nat 15.000000000\nkey G\nat 20.000000000\nkey 1\nat 25.000000000\nkey Space\nat 565.000000000\nkey Space\nat 625.000000000\nkey Space\nat 1165.000000000\nkey Space\nat 1225.000000000\nkey Space\nat 1765.000000000\nkey Space\nat 1825.000000000\nkey Space\nat 2365.000000000\nkey Space\nat 2425.000000000\nkey Space\nat 2965.000000000\nkey Space\nat 3025.000000000\nkey Space\nat 3655.000000000\nkey R\nat 3656.000000000\nkey E\nat 3657.000000000\nkey J\nat 3663.000000000\nkey N\nat 3668.000000000\nkey Space\n','\n',char(10)),'1.0.0','REJ','claim-d','ticket-6','address',1006,2006,'rejected',1,NULL,NULL,'the course did not finish',6,0,0,0,1,0,'gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg','1.0.0','{"result":"finished"}',4006);
INSERT INTO runs VALUES(7,'622412b4f174cf42a3a3c6621d36fee62b0d0e9c4fb5994af3154d335f30515b',replace('# quibroll 1.0.0\nclock 08:00:00.07\nat 15.000000000\nkey G\nat 20.000000000\nkey 1\nat 25.000000000\nkey Space\nat 565.000000000\nkey Space\nat 625.000000000\nkey Space\nat 1165.000000000\nkey Space\nat 1225.000000000\nkey Space\nat 1765.000000000\nkey Space\nat 1825.000000000\nkey Space\nat 2365.000000000\nkey Space\nat 2425.000000000\nkey Space\nat 2965.000000000\nkey Space\nat 3025.000000000\nkey Space\nat 3655.000000000\nkey Q\nat 3656.000000000\nkey U\nat 3657.000000000\nkey E\nat 3663.000000000\nkey N\nat 3668.000000000\nkey Space\n','\n',char(10)),'1.0.0','QUE','claim-d','ticket-7','address',1007,2007,'queued',0,NULL,NULL,'',0,0,0,0,0,0,'','','',0);
CREATE TABLE verdicts (
  run_id BIGINT NOT NULL,
  lease_token TEXT NOT NULL,
  status TEXT NOT NULL,
  written_ms BIGINT NOT NULL
);
INSERT INTO verdicts VALUES(1,'lease-1','verified',4001);
INSERT INTO verdicts VALUES(2,'lease-2','verified',4002);
INSERT INTO verdicts VALUES(3,'lease-3','verified',4003);
INSERT INTO verdicts VALUES(4,'lease-4','verified',4004);
INSERT INTO verdicts VALUES(5,'lease-5','verified',4005);
INSERT INTO verdicts VALUES(6,'lease-6','rejected',4006);
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('runs',7);
CREATE INDEX runs_waiting ON runs (status, id);
CREATE INDEX runs_board ON runs (course, speed_changed, status, forfeits, total_seconds, id);
CREATE INDEX runs_claim ON runs (claim_hash);
CREATE INDEX verdicts_run ON verdicts (run_id);
COMMIT;
