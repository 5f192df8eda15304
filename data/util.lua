-- Small helpers shared by the game's scripts.
util = {}

function util.clamp(x, lo, hi)
  if x < lo then return lo end
  if x > hi then return hi end
  return x
end

function util.lerp(a, b, t)
  return a + (b - a) * t
end

-- The game state survives an F12 reload as a string: "key=value;" pairs of numbers.
function util.serialize(t)
  local parts = {}
  for k, v in pairs(t) do
    if type(v) == "number" then
      parts[#parts + 1] = k .. "=" .. string.format("%.17g", v)
    end
  end
  table.sort(parts)
  return table.concat(parts, ";")
end

function util.deserialize(s)
  local t = {}
  for k, v in string.gmatch(s, "([%w_]+)=([^;]+)") do
    t[k] = tonumber(v)
  end
  return t
end
