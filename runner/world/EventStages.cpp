/*
 * Runs the event stages of a step: step, alarm, keyboard, mouse, joystick, room and view, and
 * collision events. A stage takes a stamp from Stage_Begin, walks the objects listed for an event
 * and, under that stamp, their instances, and raises the event where its condition holds. Enter,
 * Leave and outside-room events also depend on flags kept in the instance between steps. The mouse
 * position and the joystick presence bits are shared here: HandleMouse refreshes the position
 * before its own passes test it, and HandleJoystickEvents probes for joysticks when asked to.
 */
#include "world/internal/EventStages.h"

#include "code/EventNumbers.h"
#include "code/Profiler.h"
#include "core/NumberConversion.h"
#include "resources/SpriteQueries.h"
#include "world/Collision.h"
#include "world/EventDispatch.h"
#include "world/Room.h"
#include "world/StageInput.h"

namespace {


// Joystick sub-events (ev_mouse): left, right, up, down, then buttons 1..8 from
// the fifth place after the first.
constexpr int32_t kJoystickFirstEvent[2] = {16, 31};
constexpr int32_t kJoystickButtonOffset = 4;
constexpr int32_t kJoystickButtons = 8;
// Axis readings from 20000 to 44000 inclusive count as centred and raise no direction event.
constexpr int32_t kJoystickLow = 20000;
constexpr int32_t kJoystickHigh = 44000;


// Sub-events that HandleKeyboardEvents raises after the single keys, to tell whether there was any
// key at all.
constexpr int32_t kAnyKey = 1;
constexpr int32_t kNoKey = 0;

// Holds the position of the last HandleMouse that found the window visible. Mouse tests made
// between two such calls use that same position.
StageMousePosition g_Mouse;
// Bits 0 and 1 tell whether the first and second joystick are present; kJoystickProbeAgain asks
// the next joystick stage to look again. It starts set, so the first stage probes.
uint32_t g_JoystickPresence = kJoystickProbeAgain;

// The instance is passed as its own partner because no second instance takes part. CollidePair
// passes the real partner instead.
void RaiseOn(CLiveInstance* instance, int32_t type, int32_t sub) { Event_RunOnInstance(instance, instance, type, sub); }

bool MouseIsOver(CLiveInstance* instance) {
    return Instance_ContainsPoint(instance, static_cast<float>(g_Mouse.x), static_cast<float>(g_Mouse.y), true);
}

// Boxes and points -------------------------------------------------------

struct Box {
    // Used for instance boxes as well as for room and view areas. The tests below count the edges
    // as part of the area.
    double left, top, right, bottom;
};

// An instance without a valid sprite and without a valid mask is a point.
bool IsPoint(const CLiveInstance* instance) {
    return !Sprite_Exists(instance->sprite_index) && !Sprite_Exists(instance->mask_index);
}

Box BoxOf(CLiveInstance* instance) {
    // The stored box may be older than the instance's current position, so it is brought up to
    // date before it is read. This is why the instance can't be const here.
    Instance_UpdateBoundingBox(instance);
    return Box{static_cast<double>(instance->bbox_left), static_cast<double>(instance->bbox_top),
               static_cast<double>(instance->bbox_right), static_cast<double>(instance->bbox_bottom)};
}

bool PointInside(const CLiveInstance* instance, const Box& area) {
    const double x = instance->x;
    const double y = instance->y;
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

bool Overlaps(const Box& box, const Box& area) {
    // Boxes that share just an edge overlap: with a room starting at 0, a box whose right side is
    // 0 still touches it, and one whose right side is -1 doesn't.
    return box.right >= area.left && box.left <= area.right && box.bottom >= area.top && box.top <= area.bottom;
}

bool EntirelyInside(const Box& box, const Box& area) {
    return box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom;
}

// Whether the instance is (partly) within the area: a point inside it, or a box overlapping it.
bool Touches(CLiveInstance* instance, const Box& area) {
    return IsPoint(instance) ? PointInside(instance, area) : Overlaps(BoxOf(instance), area);
}

// Whether the instance is wholly within the area.
bool WhollyWithin(CLiveInstance* instance, const Box& area) {
    return IsPoint(instance) ? PointInside(instance, area) : EntirelyInside(BoxOf(instance), area);
}

Box RoomArea(const CRoomData& room) {
    return Box{0.0, 0.0, static_cast<double>(room.width), static_cast<double>(room.height)};
}

// The view's rectangle, each side rounded to the nearest integer (ties to even).
Box ViewArea(const CRoomView& view) {
    // The far sides are added up first and rounded afterwards, so the rounded width can differ
    // from wview. With xview 1.5 and wview 639, left becomes 2 and right 640.5 becomes 640, which
    // is 638 wide.
    const float right = view.xview + view.wview;
    const float bottom = view.yview + view.hview;
    return Box{static_cast<double>(DoubleToInt32Round(view.xview)), static_cast<double>(DoubleToInt32Round(view.yview)),
               static_cast<double>(DoubleToInt32Round(right)), static_cast<double>(DoubleToInt32Round(bottom))};
}

// The other stages ----------------------------------------------------------

void RaiseOutsideRoom(const Box& room) {
    // The flag outside_room carries the state from step to step. Touching the room clears it,
    // which arms the event for the next exit.
    const uint64_t stamp = Stage_Begin();
    Stage_ForEachListedObject(ev_other, kOtherOutsideRoom, [&](CObjectType* object) {
        Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
            if (Touches(instance, room)) {
                instance->outside_room = 0;
                return;
            }
            // One event per exit.
            if (instance->outside_room == 0) RaiseOn(instance, ev_other, kOtherOutsideRoom);
            // Set after the handler has run, so a handler that puts the instance back inside still
            // leaves the flag at 1 until a later pass finds it touching the room.
            instance->outside_room = 1;
        });
    });
}

// Keeps no flag, so the event repeats on each step while the condition holds. An instance entirely
// outside the room isn't wholly within it either, so it raises this event too.
void RaiseIntersectBoundary(const Box& room) {
    const uint64_t stamp = Stage_Begin();
    Stage_ForEachListedObject(ev_other, kOtherIntersectBoundary, [&](CObjectType* object) {
        Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
            if (!WhollyWithin(instance, room)) RaiseOn(instance, ev_other, kOtherIntersectBoundary);
        });
    });
}

// Raised on every step while the condition holds. `raises` tells whether an
// instance raises the event for the view's area.
template <class Raises>
void RaiseViewEvents(const CRoomData& room, int32_t firstSub, Raises raises) {
    const uint64_t stamp = Stage_Begin();
    if (room.viewsEnabled == 0) return;
    for (int32_t v = 0; v < kRoomViewCount; ++v) {
        const CRoomView& view = room.views[v];
        if (view.visible == 0) continue;
        // Taken once, when this view's turn comes. A change to the view while its instances are
        // being walked doesn't alter the area they are tested against.
        const Box area = ViewArea(view);
        Stage_ForEachListedObject(ev_other, firstSub + v, [&](CObjectType* object) {
            Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
                if (raises(instance, area)) RaiseOn(instance, ev_other, firstSub + v);
            });
        });
    }
}

// Mouse -------------------------------------------------------------------

// Enter: raised when the mouse comes over an instance. An object that also
// handles Leave keeps the flag set when the mouse goes, so its Leave pass
// still sees that the mouse was over the instance.
void RaiseMouseEnter() {
    const uint64_t stamp = Stage_Begin();
    Stage_ForEachListedObject(ev_mouse, kMouseEnter, [&](CObjectType* object) {
        const bool leaveClearsFlag = object->HasEvent(ev_mouse, kMouseLeave);
        Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
            if (MouseIsOver(instance)) {
                if (instance->mouse_over == 0) RaiseOn(instance, ev_mouse, kMouseEnter);
                // Remembering the mouse here keeps Enter from repeating on each step while the
                // mouse rests on the instance.
                instance->mouse_over = 1;
            } else if (!leaveClearsFlag) {
                instance->mouse_over = 0;
            }
        });
    });
}

void RaiseMouseLeave() {
    const uint64_t stamp = Stage_Begin();
    Stage_ForEachListedObject(ev_mouse, kMouseLeave, [&](CObjectType* object) {
        Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
            if (MouseIsOver(instance)) {
                // For objects that handle Leave but not Enter this is the place where the flag
                // gets set. Without it their Leave event would never be raised.
                instance->mouse_over = 1;
            } else if (instance->mouse_over != 0) {
                RaiseOn(instance, ev_mouse, kMouseLeave);
                instance->mouse_over = 0;
            }
        });
    });
}

// Collisions ----------------------------------------------------------------

bool Collide(CLiveInstance* a, CLiveInstance* b) {
    return Collision_Instance(a, b, true);
}

// The path position goes back together with the coordinates. Otherwise the instance would stand at
// its old place while its path had already moved on.
void MoveBack(CLiveInstance* instance) {
    instance->SetPosition(instance->xprevious, instance->yprevious);
    instance->path_position = instance->path_positionprevious;
}

void MoveOn(CLiveInstance* instance) {
    instance->AdvancePath();
    // Reads x and y after AdvancePath, so a position changed by the path is the base to which the
    // speeds are added.
    instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
}

void CollidePair(CLiveInstance* i, CLiveInstance* j) {
    if (!Collide(i, j)) return;
    if (i->solid != 0 || j->solid != 0) {
        // One solid partner is enough to send both back, and it happens before the events, so the
        // handlers see the positions from before the move.
        MoveBack(i);
        MoveBack(j);
    }
    // The sub-event is the partner's object index: an instance of object 3 that meets one of
    // object 7 runs its handler for sub-event 7, and the partner runs its own for 3.
    Event_RunOnInstance(i, j, ev_collision, j->object_index);
    Event_RunOnInstance(j, i, ev_collision, i->object_index);
    // The handlers may have changed the speeds: solid instances try their
    // move again and stay back when it still makes them overlap.
    if (i->solid != 0 || j->solid != 0) {
        MoveOn(i);
        MoveOn(j);
        if (Collide(i, j)) {
            MoveBack(i);
            MoveBack(j);
        }
    }
}

}  // namespace

void Stage_RaiseOnListed(int32_t type, int32_t sub) {
    const uint64_t stamp = Stage_Begin();
    // Type and sub-event stay the same for the whole walk, so one RepeatedEvent serves all its
    // instances.
    RepeatedEvent event(type, sub);
    Stage_ForEachListedObject(type, sub, [&](CObjectType* object) {
        Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) { event.RaiseOn(instance); });
    });
}

// Raises the event just for instances under the mouse, whereas Stage_RaiseOnListed takes no
// account of the position. HandleMouse uses this one for an instance's own button events and the
// other for the global ones.
void Stage_RaiseMouseOver(int32_t sub) {
    const uint64_t stamp = Stage_Begin();
    Stage_ForEachListedObject(ev_mouse, sub, [&](CObjectType* object) {
        Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
            if (MouseIsOver(instance)) RaiseOn(instance, ev_mouse, sub);
        });
    });
}

void HandleStep(int32_t sub) {
    const ProfiledSection profiled(kProfileMarker, kMarkerHandleStep);
    Stage_RaiseOnListed(ev_step, sub);
}

// Counts down as well as raising, and does so just for the objects listed for an alarm. Alarms run
// in rising order, so if a handler of alarm 0 sets alarm 1, that new value can already lose one in
// the same pass.
void HandleAlarm() {
    const ProfiledSection profiled(kProfileMarker, kMarkerHandleAlarm);
    const uint64_t stamp = Stage_Begin();
    for (int32_t a = 0; a < kAlarmCount; ++a) {
        Stage_ForEachListedObject(ev_alarm, a, [&](CObjectType* object) {
            Stage_ForEachVisited(object, stamp, [&](CLiveInstance* instance) {
                // A negative alarm is idle. A value of 2 becomes 1, then 0 with the event, then -1
                // without one. An alarm set to 0 goes to -1 and raises nothing.
                if (instance->alarm[a] < 0) return;
                // Counted down before the event is raised, so a new value that the handler gives
                // this alarm is kept.
                --instance->alarm[a];
                if (instance->alarm[a] == 0) RaiseOn(instance, ev_alarm, a);
            });
        });
    }
}

void HandleKeyboardEvents() {
    const IStageInput& input = StageInput_Get();
    bool anyHeld = false;
    bool anyPressed = false;
    bool anyReleased = false;
    for (int32_t code = kFirstStageKey; code <= kLastStageKey; ++code) {
        const bool pressed = input.KeyPressed(code);
        // A press counts as held, so a key that went down and up again within one step still gets
        // its keyboard event.
        if (input.KeyHeld(code) || pressed) {
            anyHeld = true;
            Stage_RaiseOnListed(ev_keyboard, code);
        }
        if (pressed) {
            anyPressed = true;
            Stage_RaiseOnListed(ev_keypress, code);
        }
        if (input.KeyReleased(code)) {
            anyReleased = true;
            Stage_RaiseOnListed(ev_keyrelease, code);
        }
    }
    // For each of the three kinds exactly one summary event follows the single keys: "any key" if
    // at least one key qualified, otherwise "no key".
    Stage_RaiseOnListed(ev_keyboard, anyHeld ? kAnyKey : kNoKey);
    Stage_RaiseOnListed(ev_keypress, anyPressed ? kAnyKey : kNoKey);
    Stage_RaiseOnListed(ev_keyrelease, anyReleased ? kAnyKey : kNoKey);
}

void HandleMouse() {
    const ProfiledSection profiled(kProfileMarker, kMarkerHandleMouse);
    const IStageInput& input = StageInput_Get();
    // With the window hidden, the position and the mouse_over flags stay as they are, so no Enter
    // or Leave is raised for it.
    if (!input.WindowVisible()) return;
    g_Mouse.previousX = g_Mouse.x;
    g_Mouse.previousY = g_Mouse.y;
    input.MouseRoomPosition(&g_Mouse.x, &g_Mouse.y);

    bool anyDown = false;
    for (int32_t button = kMouseLeft; button <= kMouseMiddle; ++button) {
        if (!input.MouseHeld(button) && !input.MousePressed(button)) continue;
        // Button numbers are one above their sub-events: button 1 gives sub-event 0, "Left Button"
        // in the event names.
        Stage_RaiseMouseOver(button - 1);
        Stage_RaiseOnListed(ev_mouse, kMouseGlobalFirstButton + button - 1);
        anyDown = true;
    }
    if (!anyDown) Stage_RaiseMouseOver(kMouseNoButton);
    for (int32_t button = kMouseLeft; button <= kMouseMiddle; ++button) {
        if (!input.MousePressed(button)) continue;
        Stage_RaiseMouseOver(kMouseFirstPressed + button - 1);
        // Raised once per pressed button, so two buttons pressed in the same step raise this
        // general event twice, each time followed by the button's own global event.
        Stage_RaiseOnListed(ev_mouse, kMouseGlobalPress);
        Stage_RaiseOnListed(ev_mouse, kMouseGlobalFirstPressed + button - 1);
    }
    for (int32_t button = kMouseLeft; button <= kMouseMiddle; ++button) {
        if (!input.MouseReleased(button)) continue;
        Stage_RaiseMouseOver(kMouseFirstReleased + button - 1);
        Stage_RaiseOnListed(ev_mouse, kMouseGlobalRelease);
        Stage_RaiseOnListed(ev_mouse, kMouseGlobalFirstReleased + button - 1);
    }
    // Enter must run before Leave. The Leave pass sets mouse_over for instances under the mouse,
    // and if it came first, an object handling both would find the flag set and miss its Enter
    // event.
    RaiseMouseEnter();
    RaiseMouseLeave();
    if (input.WheelUp()) Stage_RaiseOnListed(ev_mouse, kMouseWheelUp);
    if (input.WheelDown()) Stage_RaiseOnListed(ev_mouse, kMouseWheelDown);
}

void HandleJoystickEvents() {
    if ((g_JoystickPresence & kJoystickProbeAgain) != 0) {
        // The request is cleared before probing; Joystick_Probe itself changes just the two
        // presence bits.
        g_JoystickPresence &= ~kJoystickProbeAgain;
        Joystick_Probe();
    }
    if ((g_JoystickPresence & (kJoystickOnePresent | kJoystickTwoPresent)) == 0) return;
    const IStageInput& input = StageInput_Get();
    for (int32_t joystick = 0; joystick < 2; ++joystick) {
        if ((g_JoystickPresence & (1u << joystick)) == 0) continue;
        JoystickReading reading{};
        if (!input.JoystickRead(joystick, &reading)) continue;
        const int32_t first = kJoystickFirstEvent[joystick];
        // The axes are tested independently, so a diagonal position raises two direction events in
        // one step.
        if (reading.x < kJoystickLow) Stage_RaiseOnListed(ev_mouse, first);
        if (reading.x > kJoystickHigh) Stage_RaiseOnListed(ev_mouse, first + 1);
        if (reading.y < kJoystickLow) Stage_RaiseOnListed(ev_mouse, first + 2);
        if (reading.y > kJoystickHigh) Stage_RaiseOnListed(ev_mouse, first + 3);
        for (int32_t button = 1; button <= kJoystickButtons; ++button) {
            if ((reading.buttons & (1u << (button - 1))) != 0) {
                // Bit 0 stands for button 1. For the second joystick's button 3, bit 2 is set and
                // the sub-event is 31 + 4 + 3 = 38.
                Stage_RaiseOnListed(ev_mouse, first + kJoystickButtonOffset + button);
            }
        }
    }
}

// Without a current room no instance is inside or outside one: nothing is raised.
void HandleOther() {
    const ProfiledSection profiled(kProfileMarker, kMarkerHandleOther);
    if (Run_Room == nullptr) return;
    const CRoomData& room = *Run_Room;
    const Box area = RoomArea(room);
    RaiseOutsideRoom(area);
    RaiseIntersectBoundary(area);
    // Being outside a view means not touching it, and the boundary event below means not being
    // wholly within it. An instance completely outside a visible view therefore raises both.
    RaiseViewEvents(room, kOtherFirstOutsideView, [](CLiveInstance* instance, const Box& view) {
        return !Touches(instance, view);
    });
    RaiseViewEvents(room, kOtherFirstBoundaryView, [](CLiveInstance* instance, const Box& view) {
        return !WhollyWithin(instance, view);
    });
}

void HandleCollision() {
    const ProfiledSection profiled(kProfileMarker, kMarkerHandleCollision);
    // The pair list is read afresh for each pair: a handler may rebuild it.
    for (int32_t position = 0; position < CollisionPairs_Count(); ++position) {
        // Copied by value, so the pair stays usable for both walks even if a handler rebuilds the
        // list meanwhile.
        const CollisionPair pair = CollisionPairs_Records()[position];
        if (pair.objectA == nullptr || pair.objectA->own_instances.Count() == 0) continue;
        const uint64_t stamp = Stage_Begin();
        if (pair.objectB == nullptr) continue;
        Stage_ForEachVisited(pair.objectA, stamp, [&](CLiveInstance* i) {
            Stage_ForEachVisited(pair.objectB, stamp, [&](CLiveInstance* j) {
                // An instance can meet itself when both objects' walks include it. The mark on `i`
                // is tested again for each partner, since the handlers of the previous pair may
                // have changed it.
                if (i == j || i->marked != 0) return;
                CollidePair(i, j);
            });
        });
    }
}

const StageMousePosition& Stage_MousePosition() { return g_Mouse; }

uint32_t Joystick_PresenceBits() { return g_JoystickPresence; }

// Just sets the request bit; the probing happens in the next HandleJoystickEvents. Until then the
// presence bits keep their old values.
void Joystick_RequestProbe() { g_JoystickPresence |= kJoystickProbeAgain; }

void Joystick_Probe() {
    const IStageInput& input = StageInput_Get();
    for (int32_t joystick = 0; joystick < 2; ++joystick) {
        const uint32_t bit = 1u << joystick;
        if (input.JoystickPresent(joystick)) {
            // Both outcomes are written, so a joystick that was unplugged loses its bit, and the
            // request bit is left untouched.
            g_JoystickPresence |= bit;
        } else {
            g_JoystickPresence &= ~bit;
        }
    }
}

void EventStages_Reset() {
    g_Mouse = StageMousePosition{};
    g_JoystickPresence = kJoystickProbeAgain;
}
