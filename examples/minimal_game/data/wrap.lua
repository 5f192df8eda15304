-- The engine makes every call into the game through generic_wrap: the function to
-- call, then its arguments. This one only passes the call on.
function generic_wrap(f, ...)
  return f(...)
end
