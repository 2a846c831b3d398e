REM create the demo tables
CREATE TABLE "Dept" (
  deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY,
  dname  VARCHAR2(14 CHAR),
  loc    VARCHAR2(13)
) TABLESPACE users;
/* emp holds one row per employee */
CREATE TABLE emp (empno NUMBER(4) NOT NULL, ename VARCHAR2(10), job VARCHAR2(9), mgr NUMBER(4),
  hiredate DATE DEFAULT SYSDATE, sal NUMBER(7,2), comm NUMBER(7,2), deptno NUMBER(2));
CREATE INDEX emp_ix1 ON emp (deptno, ename);
COMMENT ON TABLE emp IS 'Employees; one row each';
CREATE OR REPLACE VIEW emp_v AS
  SELECT e.empno, e.ename, d.dname FROM emp e, "Dept" d WHERE e.deptno = d.deptno(+);
GRANT SELECT ON emp_v TO PUBLIC;
