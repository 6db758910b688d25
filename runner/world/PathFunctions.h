// The path built-ins of game code: path_exists, path_add_point, path_get_x and
// the rest, over the path table.
#pragma once

// Registers the path built-ins in their table order (the resource family's
// registration calls it at the paths' place).
void Function_Path_Register();
