// The library's consistency checks, as this runner handles them: a failed
// check becomes a non-fatal run-time error and the simulation goes on. The
// packaged library is built without its own assertions, so the layer checks
// what it hands over (shapes, counts) before each call and reports here.
#pragma once

void PhysicsAssert_Install();
void PhysicsAssert_Handler(bool ok, const wchar_t* expression);
// True when ok; otherwise reported and false.
bool PhysicsAssert_Check(bool ok, const wchar_t* expression);
