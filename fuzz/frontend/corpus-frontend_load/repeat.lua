local i = 0
repeat
  local j = i
  i = i + 1
  if j % 2 == 0 then continue end
  local k = function() return j end
until k and k() > 5
while i > 0 do i = i - 1 if i == 3 then break end end
