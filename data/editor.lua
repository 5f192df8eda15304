-- Editor mode: the same world without the game, with the performance bars shown.
state = { time = 0 }

note = Text_Make("\1S1.6\1editor: the bars on the right are this frame's timings")
note:Move(320, 240)

ui.on("escape", function() TriggerExit() end)

function render(layer) end

function UI_Loop(ms)
  state.time = state.time + ms
  local bar = Perfbar_Init(0.8, 0.8, 0)
  for i = 1, 2000 do
    if i % 2 == 0 then continue end
  end
  bar:Destroy()
end

function fuckshit() return util.serialize(state) end
function de_fuckshit(saved) state = util.deserialize(saved) end
