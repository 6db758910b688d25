// The resource built-ins: sprites, backgrounds, sounds, fonts, scripts, paths,
// time lines, objects, rooms and the lookups by name, entered into the
// built-in table in their family order.
#pragma once

void Function_Resource_Register();
