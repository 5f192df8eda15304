-- Every call from the engine comes through generic_wrap: an error anywhere below
-- reaches the engine with a traceback attached.
function generic_wrap(f, ...)
  local n = select("#", ...)
  local args = { ... }
  local results = { xpcall(function() return f(unpack(args, 1, n)) end, debug.traceback) }
  if not results[1] then
    error(results[2], 0)
  end
  return unpack(results, 2, table.maxn(results))
end
