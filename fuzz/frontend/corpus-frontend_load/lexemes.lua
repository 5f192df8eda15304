x = [==[long
]] string]==] .. "esc\n\065" .. 0x1F .. 3.5e-2
--[[ comment ]] -- line
y = a.b:c "d" {e = f} (g)
