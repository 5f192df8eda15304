-- Helpers. The state kept over an F12 reload is text: "key=value" pairs of numbers.
util = {}

function util.clamp(x, lo, hi)
  return math.max(lo, math.min(hi, x))
end

function util.save(t)
  local parts = {}
  for k, v in pairs(t) do
    if type(v) == "number" then
      parts[#parts + 1] = k .. "=" .. string.format("%.17g", v)
    end
  end
  return table.concat(parts, ";")
end

function util.load(text)
  local t = {}
  for k, v in string.gmatch(text, "([%w_]+)=([^;]+)") do
    t[k] = tonumber(v)
  end
  return t
end
