-- The work of instances_bench in Lua 5.4: a table per instance, the same
-- script (chasing a point) called per instance per step, the same built-ins
-- written out. Usage: lua5.4 (or luajit) instances.lua [INSTANCES] [STEPS]; prints the sum
-- of the instances' x and its own os.clock() seconds of the steps.
local instanceCount = tonumber(arg[1]) or 1000
local steps = tonumber(arg[2]) or 200

-- The two-argument arctangent: math.atan2 where it is (LuaJIT, and Lua 5.4
-- built with its compatibility functions), else 5.4's two-argument math.atan;
-- LuaJIT's math.atan takes one argument and drops the second.
local atan2 = math.atan2 or math.atan
local function point_direction(x1, y1, x2, y2)
  return math.deg(atan2(-(y2 - y1), x2 - x1)) % 360
end
local function lengthdir_x(length, direction) return length * math.cos(math.rad(direction)) end
local function lengthdir_y(length, direction) return -length * math.sin(math.rad(direction)) end

local speeds = {[0] = 1.5, [1] = 2, [2] = 2.5, [3] = 3}

local function scr_chase(self, tx, ty)
  local d = point_direction(self.x, self.y, tx, ty)
  local s = speeds[self.kind]
  self.x = self.x + lengthdir_x(s, d)
  self.y = self.y + lengthdir_y(s, d)
  self.steps = self.steps + 1
  return d
end

local instances = {}
for i = 0, instanceCount - 1 do
  local x, y = (i * 7) % 800, (i * 13) % 600
  instances[#instances + 1] = {x = x, y = y, kind = math.floor(x) % 4, heading = 0, steps = 0}
end

local t = os.clock()
for _ = 1, steps do
  for i = 1, #instances do
    local self = instances[i]
    self.heading = scr_chase(self, 400, 300)
  end
end
local seconds = os.clock() - t
local sum = 0
for i = 1, #instances do sum = sum + instances[i].x end
print(string.format("instances=%.3f %.3fs", sum, seconds))
