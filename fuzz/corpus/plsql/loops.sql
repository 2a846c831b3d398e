DECLARE
  s  PLS_INTEGER := 0;
  i  PLS_INTEGER := 0;
BEGIN
  <<outer_loop>>
  LOOP
    i := i + 1;
    FOR j IN 1..5 LOOP
      s := s + i * j;
      EXIT outer_loop WHEN (i * j) > 15;
      CONTINUE WHEN MOD(j, 2) = 0;
    END LOOP;
  END LOOP outer_loop;
  WHILE s > 0 LOOP s := s - 7; END LOOP;
  DBMS_OUTPUT.PUT_LINE('sum ' || TO_CHAR(s));
END;
