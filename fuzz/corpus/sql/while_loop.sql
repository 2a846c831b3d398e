BEGIN
  WHILE x > 0 LOOP
    x := x - 1;
  END LOOP;
  LOOP
    EXIT;
  END LOOP;
END;