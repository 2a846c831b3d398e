select 'it"s' a, "Col ""x""" b -- it's
from t