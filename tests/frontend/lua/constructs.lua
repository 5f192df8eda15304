-- Constructs whose code depends on the parser driving the code generator in
-- one exact order: assignments, locals, constructors, calls, loops, closures.
local a, b, c = 1, 2
local d, e = f(), g()
local t = {}
t.x, t[1], a = a, b, t.x
a, t[a] = t[a], a
a, a.b.c, a[b] = 1, 2
local x, y = ...
local z = {...}
local w = {f(), g(), ...}
local n = {1, 2, 3; 4, n = 5, ["k"] = 6, [7] = 8, f()}
local big = {
  1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
  41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
  k1 = 1, k2 = 2, ...
}
local s = "esc\a\b\f\n\r\t\v\\\"\'\65\0\255x" .. 'single' .. [[
long]] .. [==[with ]] and ]=] inside]==]
local nums = {3, 3.0, 3.1416, 314.16e-2, 0.31416E1, 0xff, 0x56, 1e308, .5, 5., 1e-310}
local l1, l2 = nil, nil
local l3
l1 = nil; l2 = nil
local function rec(n) if n > 0 then return rec(n - 1) end return n end
function t.m(self, ...) return select('#', ...), ... end
function t:method(p, q) self.p = p; return self, q end
function t.a.b.c:d() end
local obj = t:method(1, 2):method(3)
print(#t, -a, not b, - -a, not not b)
print(a + b * c - d / e % x ^ y ^ z .. s .. s, (a or b) and c, a == b, a ~= b, a < b, a <= b, a > b, a >= b)
print(1 + 2 * 3, 2 ^ 3 ^ 2, "a" .. "b" .. "c", 10 / 2, 7 % 3, -2 ^ 2, not nil == true)
if a then print(1) elseif b then print(2) elseif c then print(3) else print(4) end
if a and b or c then end
if not (a == b) then a = b end
while a < 10 do a = a + 1; if a == 5 then break end end
repeat local r = a; a = a - 1 until r < 0
repeat local q = a; local cl = function() return q end until cl() == 0
for i = 1, 10 do local v = i * 2 end
for i = 10, 1, -1 do print(i) end
for k, v in pairs(t) do print(k, v) end
for k in next, t do end
for _, v in ipairs({1, 2, 3}) do
  local captured = v
  t[#t + 1] = function() return captured end
end
do local inner = 1; t.f = function() inner = inner + 1; return inner end end
local up1, up2 = 1, 2
local function outer()
  local function middle()
    return function() return up1 + up2, outer, middle end
  end
  return middle
end
f "string call" {table = "call"} ("paren")
t.x.y.z = t["a"]["b"]:c "d"
local function va(...)
  local n = select("#", ...)
  local first, second = ...
  return ..., n
end

-- A loop test that starts by loading nil right after a LOADNIL: no label
-- may sit between them, or the two loads are not merged.
local r1
repeat local r2 until nil and r2
repeat local r3, r4 until f(nil)
return va(1, 2, 3)
