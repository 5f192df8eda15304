local function f(a, ...)
  local n = select("#", ...)
  return a and n or -n, ...
end
return f(1, 2, 3), f(nil)
