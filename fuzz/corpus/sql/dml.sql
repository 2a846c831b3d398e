INSERT INTO emp (empno, ename, job, sal, deptno) VALUES (7369, 'SMITH', 'CLERK', 800, 20);
INSERT INTO emp VALUES (7499, 'ALLEN', 'SALESMAN', 7698, TO_DATE('1981-02-20', 'YYYY-MM-DD'), 1600, 300, 30);
UPDATE emp SET sal = sal * 1.1, comm = NULL WHERE deptno IN (10, 20) AND job <> 'PRESIDENT';
DELETE FROM emp WHERE hiredate < ADD_MONTHS(SYSDATE, -480) OR ename LIKE 'X%';
MERGE INTO bonus b USING (SELECT empno, sal FROM emp) e ON (b.empno = e.empno)
  WHEN MATCHED THEN UPDATE SET b.sal = e.sal WHEN NOT MATCHED THEN INSERT (empno, sal) VALUES (e.empno, e.sal);
SELECT d.dname, COUNT(*) cnt, SUM(e.sal) total
  FROM emp e INNER JOIN dept d ON e.deptno = d.deptno
 WHERE e.sal BETWEEN 1000 AND 5000
 GROUP BY d.dname HAVING COUNT(*) > 1
 ORDER BY 2 DESC, d.dname;
SELECT ename FROM emp UNION ALL SELECT dname FROM dept;
SELECT CASE WHEN sal > 3000 THEN 'high' WHEN sal > 1000 THEN 'mid' ELSE 'low' END band FROM emp;
COMMIT;
