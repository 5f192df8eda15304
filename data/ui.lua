-- Key handling shared by the game and the editor: handlers by key name.
ui = { handlers = {}, typed = "" }

function ui.on(name, handler)
  ui.handlers[name] = handler
end

function UI_Key(name, char, kind)
  if kind == "press" or kind == "press_double" then
    local handler = name and ui.handlers[name]
    if handler then handler() end
    if char and char:match("^[%w ]$") then
      ui.typed = (ui.typed .. char):sub(-24)
    end
  end
end

function gcstep()
  collectgarbage("step")
end
