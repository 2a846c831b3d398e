DECLARE
  TYPE t_tab IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  TYPE t_arr IS VARRAY(3) OF VARCHAR2(10);
  TYPE t_rec IS RECORD (a NUMBER, b VARCHAR2(5));
  t t_tab;
  a t_arr := t_arr('x', 'y');
  r t_rec;
BEGIN
  t(1) := 10; t(5) := 50;
  a.EXTEND; a(3) := 'z';
  r.a := t.FIRST; r.b := a(a.LAST);
  SELECT SAL BULK COLLECT INTO t FROM EMP WHERE DEPTNO = 10;
  DBMS_OUTPUT.PUT_LINE(t.COUNT || r.b);
END;
