-- The smallest game: one line of text in the middle of the screen; Escape quits.

-- An object lives as long as its Lua value: a global keeps it.
hello = Text_Make("Hello from quarn. Escape quits.")
hello:Move(320, 240)  -- the text's centre, on the 640 x 480 virtual screen
print("the minimal game is running")

function UI_Loop(ms) end

function UI_Key(name, char, kind)
  if name == "escape" and kind == "press" then TriggerExit() end
end

function render(layer) end

function gcstep()
  collectgarbage("step")
end

function fuckshit()
  return ""  -- no state to keep over an F12 reload
end

function de_fuckshit(state) end
