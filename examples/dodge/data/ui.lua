-- The menu: a title and the rows Play and Quit, chosen with the arrow keys and Enter,
-- or with a click.
menu = { labels = { "Play", "Quit" }, choice = 1, rows = {} }

local TOP = 20  -- the texts' depth: above the background and the sprites

local function row_y(i)
  return 230 + 50 * i  -- on the 640 x 480 virtual screen
end

function menu.build()
  menu.title = Text_Make("")
  menu.title:Move(320, 140)
  menu.title:SetLayer(TOP)
  for i = 1, #menu.labels do
    menu.rows[i] = Text_Make("")
    menu.rows[i]:Move(320, row_y(i))
    menu.rows[i]:SetLayer(TOP)
  end
end

-- The chosen row is larger and yellow: markup inside the text (S: size, C: colour).
function menu.paint()
  for i, label in ipairs(menu.labels) do
    if i == menu.choice then
      menu.rows[i]:SetText("\1S2Cffd040\1" .. label)
    else
      menu.rows[i]:SetText("\1S1.5\1" .. label)
    end
  end
end

function menu.open(title)
  menu.title:SetText("\1S3\1" .. title)
  menu.title:Show()
  for _, row in ipairs(menu.rows) do row:Show() end
  menu.paint()
end

function menu.close()
  menu.title:Hide()
  for _, row in ipairs(menu.rows) do row:Hide() end
end

-- From UI_Loop: the arrow keys never reach UI_Key, so they are asked for here.
function menu.loop()
  local choice = menu.choice
  if WasKeyPressed_Frame("arrow_up") then choice = math.max(1, choice - 1) end
  if WasKeyPressed_Frame("arrow_down") then choice = math.min(#menu.labels, choice + 1) end
  if choice ~= menu.choice then
    menu.choice = choice
    menu.paint()
    print("choice", menu.labels[choice])
  end
end

-- The row under the mouse: the mouse is in window pixels (1024 x 768), the rows are on
-- the virtual screen (640 x 480).
local function row_under_mouse()
  local y = GetMouseY() * 480 / 768
  for i = 1, #menu.labels do
    if math.abs(y - row_y(i)) < 20 then return i end
  end
end

-- From UI_Key: the label chosen by this key event, if any. A second press soon after
-- the first comes as "press_double".
function menu.key(name, kind)
  if kind ~= "press" and kind ~= "press_double" then return nil end
  if name == "enter" then return menu.labels[menu.choice] end
  if name == "mouse_left" then
    local row = row_under_mouse()
    if row then return menu.labels[row] end
  end
  return nil
end
