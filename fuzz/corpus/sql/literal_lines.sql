DECLARE
  s VARCHAR2(10) := 'a
   b	c';
BEGIN
  NULL;
END;