-- Dodge: rocks fall; the arrow keys move the ship. Every rock that falls past scores a
-- point, every rock that hits costs a life and makes a sound. Escape quits; F12
-- reloads the scripts and keeps the score.
local SKY = 1     -- a render layer, at depth 1: the background, drawn with gl
local WORLD = 10  -- the sprites' depth

-- The state that an F12 reload keeps (numbers only: see util.save).
state = { playing = 0, score = 0, lives = 3, x = 320, best = 0 }

RegisterRenderLayer(SKY)
menu.build()

player = Sprite_Make("player")  -- data/player.png
player:SetLayer(WORLD)

status = Text_Make("")
status:Move(320, 16)
status:SetLayer(20)

-- The rocks come from a pool of sprites made once, shown and hidden: a sprite that is
-- only dropped stays on the screen until Lua collects it.
rocks = {}
for i = 1, 12 do
  local sprite = Sprite_Make("rock")
  sprite:SetLayer(WORLD)
  sprite:Hide()
  rocks[i] = { sprite = sprite, active = false }
end

local function show_mode()
  if state.playing == 1 then
    menu.close()
    player:Show()
  else
    player:Hide()
    menu.open(state.best > 0 and "Game over" or "Dodge")
  end
end

local function start_game()
  state.playing, state.score, state.lives, state.x = 1, 0, 3, 320
  for _, rock in ipairs(rocks) do
    rock.active = false
    rock.sprite:Hide()
  end
  show_mode()
  print("new game")
end

local function end_game()
  state.playing = 0
  state.best = math.max(state.best, state.score)
  print("game over", state.score)
  show_mode()
end

local function drop_rock()
  for _, rock in ipairs(rocks) do
    if not rock.active then
      rock.active, rock.x, rock.y = true, math.random(20, 620), -16
      rock.speed = 0.12 + 0.12 * math.random()  -- virtual pixels a millisecond
      rock.sprite:Show()
      return
    end
  end
end

local spawn_clock = 0

local function play(ms)
  local step = 0.3 * ms
  if IsKeyDownFrame("arrow_left") then state.x = state.x - step end
  if IsKeyDownFrame("arrow_right") then state.x = state.x + step end
  state.x = util.clamp(state.x, 24, 616)
  player:Move(state.x - 24, 420, state.x + 24, 468)

  spawn_clock = spawn_clock + ms
  while spawn_clock >= 350 do
    spawn_clock = spawn_clock - 350
    drop_rock()
  end

  for _, rock in ipairs(rocks) do
    if rock.active then
      rock.y = rock.y + rock.speed * ms
      rock.sprite:Move(rock.x - 16, rock.y - 16, rock.x + 16, rock.y + 16)
      local hits = rock.y > 404 and rock.y < 468 and math.abs(rock.x - state.x) < 36
      if hits or rock.y > 496 then
        rock.active = false
        rock.sprite:Hide()
      end
      if hits then
        state.lives = state.lives - 1
        PlaySound_Core("hit", 1)  -- data/hit.ogg, else data/hit.wav
        print("hit", state.lives)
        if state.lives == 0 then
          end_game()
          return
        end
      elseif not rock.active then
        state.score = state.score + 1
      end
    end
  end
end

function UI_Loop(ms)
  if state.playing == 1 then
    play(ms)
  else
    menu.loop()
  end
  status:SetText(string.format("score %d   lives %d   best %d", state.score, state.lives,
                               state.best))
end

function UI_Key(name, char, kind)
  if name == "escape" and kind == "press" then
    TriggerExit()
  elseif state.playing == 0 then
    local choice = menu.key(name, kind)
    if choice == "Play" then
      start_game()
    elseif choice == "Quit" then
      TriggerExit()
    end
  end
end

-- The background, in window pixels: the window is 1024 x 768.
function render(layer)
  gl.Disable("TEXTURE_2D")
  gl.Begin("QUADS")
  gl.Color(0.05, 0.05, 0.15)
  gl.Vertex(0, 0)
  gl.Vertex(1024, 0)
  gl.Color(0.25, 0.12, 0.35)
  gl.Vertex(1024, 768)
  gl.Vertex(0, 768)
  gl.End()
end

function gcstep()
  collectgarbage("step")
end

function fuckshit()
  return util.save(state)
end

-- After a reload: the state saved just before it. The rocks start again from the top.
function de_fuckshit(saved)
  for k, v in pairs(util.load(saved)) do
    state[k] = v
  end
  show_mode()
end

show_mode()
print("dodge: the scripts are loaded")
