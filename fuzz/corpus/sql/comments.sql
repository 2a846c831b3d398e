select a, -- first
  b, /* two */ c
from t -- tail
where x in (1, 2) and y between 1 and 2 or z like 'a--b'
order by a, b desc