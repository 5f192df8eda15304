local t = {1, 2, x = 3, [4] = "four"}
for i, v in ipairs(t) do
  if i == 2 then continue end
  print(v)
end
