CREATE OR REPLACE PACKAGE BODY emp_pkg AS
  -- raises the salary of one employee
  PROCEDURE raise_sal(p_empno IN emp.empno%TYPE, p_pct IN NUMBER) IS
    v_sal emp.sal%TYPE;
    CURSOR c_emp IS SELECT sal FROM emp WHERE empno = p_empno FOR UPDATE;
  BEGIN
    OPEN c_emp;
    FETCH c_emp INTO v_sal;
    IF c_emp%NOTFOUND THEN
      RAISE_APPLICATION_ERROR(-20001, 'no such employee: ' || p_empno);
    ELSIF v_sal IS NULL THEN
      v_sal := 0;
    END IF;
    UPDATE emp SET sal = v_sal * (1 + p_pct / 100) WHERE CURRENT OF c_emp;
    CLOSE c_emp;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      NULL;
    WHEN OTHERS THEN
      IF c_emp%ISOPEN THEN CLOSE c_emp; END IF;
      RAISE;
  END raise_sal;

  FUNCTION total(p_deptno NUMBER) RETURN NUMBER IS
    n NUMBER := 0;
  BEGIN
    FOR r IN (SELECT sal FROM emp WHERE deptno = p_deptno) LOOP
      n := n + NVL(r.sal, 0);
    END LOOP;
    RETURN n;
  END;
END emp_pkg;
/
