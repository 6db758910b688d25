// The time-line built-ins of game code: timeline_exists, timeline_add,
// timeline_moment_add_script and the rest, over the time-line list.
#pragma once

// Registers the time-line built-ins in their table order (the resource
// family's registration calls it at the time lines' place).
void Function_TimeLine_Register();
