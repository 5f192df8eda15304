-- The engine makes every call into the game through generic_wrap: the function to
-- call, then its arguments. This one adds a traceback to an error, so that the log
-- shows where in the scripts the error came from.
function generic_wrap(f, ...)
  local n = select("#", ...)
  local args = { ... }
  local results = { xpcall(function() return f(unpack(args, 1, n)) end, debug.traceback) }
  if not results[1] then
    error(results[2], 0)
  end
  return unpack(results, 2, table.maxn(results))
end
