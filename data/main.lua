-- The demo: a sky drawn with gl, sprites from pictures of five formats, texts,
-- a fader and sounds on keys. F12 reloads every script and keeps the state;
-- Escape ends the game.
local SKY, WORLD = 1, 10

state = { time = 0, hero_x = 320, hero_dir = 1, stars = 0, fade = 1 }

RegisterRenderLayer(SKY)

-- Script-made objects live as long as their Lua values: keep them all here.
scene = {}

local hero = Sprite_Make("hero")
scene.hero = hero
hero:SetLayer(WORLD)

-- One picture per format the engine reads, whatever their names end in.
local shelf = {}
scene.shelf = shelf
for i, name in ipairs({ "gem_png", "gem_bmp", "gem_gif", "gem_tga", "photo_jpg" }) do
  local sprite = Sprite_Make(name)
  sprite:SetLayer(WORLD)
  local x = 70 + (i - 1) * 110
  sprite:Move(x, 330, x + 64, 394)
  shelf[i] = sprite
end

local title = Text_Make("\1S2.4\1Plimsade")
title:Move(320, 60)
title:SetLayer(WORLD)
scene.title = title

local help = Text_Make("space: chime   b: blip   arrows: walk   F12: reload   escape: quit")
help:Move(320, 450)
help:SetLayer(WORLD)
scene.help = help

local counter = Text_Make("")
counter:Move(320, 110)
counter:SetLayer(WORLD)

local fader = Fader_Make()
fader:SetLayer(WORLD + 1)

ui.on("escape", function() TriggerExit() end)
ui.on("b", function() PlaySound_Core("blip", 0.6) end)

function UI_Key_extra(char)
  if char == " " then
    PlaySound_Core("chime", 0.8)
    state.stars = state.stars + 1
  end
end

local key_base = UI_Key
function UI_Key(name, char, kind)
  key_base(name, char, kind)
  if kind == "press" then UI_Key_extra(char) end
end

function render(layer)
  if layer ~= SKY then return end
  local w, h = 1024, 768
  gl.Disable("TEXTURE_2D")
  gl.Begin("QUADS")
  gl.Color(0.10, 0.12, 0.30)
  gl.Vertex(0, 0)
  gl.Vertex(w, 0)
  gl.Color(0.45, 0.30, 0.55)
  gl.Vertex(w, h)
  gl.Vertex(0, h)
  gl.End()
  -- A row of twinkling dots; every third one rests.
  gl.PointSize(3)
  gl.Begin("POINTS")
  for i = 1, 60 do
    if i % 3 == 0 then continue end
    local bright = 0.6 + 0.4 * math.sin(state.time / 300 + i)
    gl.Color(bright, bright, 1)
    gl.Vertex((i * 97) % w, (i * 53) % (h / 2))
  end
  gl.End()
end

function UI_Loop(ms)
  state.time = state.time + ms
  local speed = 0.15 * ms
  if IsKeyDownFrame("arrow_left") then state.hero_x = state.hero_x - speed; state.hero_dir = -1 end
  if IsKeyDownFrame("arrow_right") then state.hero_x = state.hero_x + speed; state.hero_dir = 1 end
  state.hero_x = util.clamp(state.hero_x, 40, 600)
  local bob = 6 * math.sin(state.time / 200)
  local x, y = state.hero_x, 220 + bob
  if state.hero_dir > 0 then
    hero:Move(x - 40, y - 40, x + 40, y + 40)
  else
    hero:Move(x + 40, y - 40, x - 40, y + 40)  -- mirrored
  end
  counter:SetText(string.format("chimes: %d   typed: %s", state.stars, ui.typed))
  state.fade = math.max(0, state.fade - ms / 1500)
  fader:SetOpacity(state.fade)
end

function fuckshit()
  return util.serialize(state)
end

function de_fuckshit(saved)
  for k, v in pairs(util.deserialize(saved)) do state[k] = v end
  state.fade = 0
end
