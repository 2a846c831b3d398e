DECLARE
  TYPE t_tab IS TABLE OF VARCHAR2(30) INDEX BY PLS_INTEGER;
  v t_tab;
  i PLS_INTEGER := 1;
BEGIN
  WHILE i <= 10 LOOP
    v(i) := 'row ' || TO_CHAR(i);
    i := i + 1;
  END LOOP;
  FOR j IN 1 .. v.COUNT LOOP
    DBMS_OUTPUT.PUT_LINE(v(j)); -- print it
  END LOOP;
  DECLARE
    x NUMBER;
  BEGIN
    SELECT COUNT(*) INTO x FROM user_tables WHERE table_name = 'EMP';
  END;
END;
/
