create or replace procedure p(a number) is
  x number;
  cursor c is select a from t;
begin
  if a > 1 then
    x := 1;
  elsif a = 0 then
    x := 2;
  else
    x := 3;
  end if;
  for r in c loop
    null;
  end loop;
  while x > 0 loop
    x := x - 1;
  end loop;
  update t set a = 1, b = 'x' where c = 2;
  insert into t (a, b) values (1, 2);
exception
  when no_data_found then
    null;
  when others then
    raise;
end;
/
