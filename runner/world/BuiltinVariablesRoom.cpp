// The settings of the running room: size, caption, speed, persistence, the
// background colour, the eight background slots and the eight views. They act
// on the live room (a stand-in with a reset room's values before the first room).
#include "code/BuiltinVariableRules.h"
#include "code/BuiltinVariableTable.h"
#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "resources/Background.h"
#include "world/BuiltinVariableServices.h"

#include <cstring>

using namespace builtin_variable_rules;

namespace {

using Room = CRoomData;

// Room fields.
template <int32_t Room::*Field>
bool GetRoomInt(CLiveInstance*, int32_t, CTaggedValue* out) {
    // The member pointer is a template argument, so one body yields a separate plain function for
    // each room field, with the accessor signature the registration calls take. The instance and
    // the index are ignored: these variables belong to the room.
    return ReturnReal(out, Room_Current().*Field);
}
template <int32_t Room::*Field>
bool SetRoomInt(CLiveInstance*, int32_t, const CTaggedValue* value) {
    // The value is rounded and stored without a range check, so a field that has to refuse some
    // values needs its own setter, as the speed has.
    Room_Current().*Field = RoundedInt(value);
    return true;
}
template <uint8_t Room::*Field>
bool GetRoomFlag(CLiveInstance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, Room_Current().*Field != 0 ? 1.0 : 0.0);
}
template <uint8_t Room::*Field>
bool SetRoomFlag(CLiveInstance*, int32_t, const CTaggedValue* value) {
    // The stored byte is always 0 or 1, whatever number the script wrote.
    Room_Current().*Field = RoundedFlag(value) ? 1 : 0;
    return true;
}

bool GetRoomCaption(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnText(out, Room_Current().caption); }

// The old caption block is kept when the new text fits in it.
bool SetRoomCaption(CLiveInstance*, int32_t, const CTaggedValue* value) {
    const char* text = TextOf(value);
    // A reference to the room's own pointer, so that the frees and the new allocation below update
    // the room and leave no stale pointer in it.
    char*& caption = Room_Current().caption;
    if (text == nullptr) {
        // A null text removes the caption. The pointer must be cleared after the free, because the
        // next write passes it to MemoryManager_BlockSize if it is not null.
        MemoryManager_FreeBlock(caption);
        caption = nullptr;
        return true;
    }
    // One byte more for the terminator: "Hall" needs a block of 5.
    const size_t size = std::strlen(text) + 1;
    if (caption == nullptr || MemoryManager_BlockSize(caption) < size) {
        MemoryManager_FreeBlock(caption);
        // The old text is not carried over, since the whole caption is rewritten below.
        caption = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), false));
    }
    // The source may overlap the block being written, which memmove allows and memcpy does not. A
    // text lying inside the present caption always fits its block, so that case never reaches the
    // free above.
    std::memmove(caption, text, size);
    return true;
}

bool SetRoomSpeed(CLiveInstance*, int32_t, const CTaggedValue* value) {
    // Rounding comes before the test, so 0.4 counts as 0 and is refused.
    const int32_t speed = RoundedInt(value);
    if (speed <= 0) {
        Code_Error_Report("Trying to set the room speed to a value <= 0.", false);
        // A refused value returns false and leaves the room at its former speed.
        return false;
    }
    Room_Current().speed = speed;
    return true;
}

bool GetBackgroundColour(CLiveInstance*, int32_t, CTaggedValue* out) { return ReturnReal(out, Room_Current().colour); }
bool SetBackgroundColour(CLiveInstance*, int32_t, const CTaggedValue* value) {
    // The value passes through a signed integer and the cast keeps its 32 bits: writing -1 stores
    // 4294967295.
    Room_Current().colour = static_cast<uint32_t>(RoundedInt(value));
    return true;
}

// Background slots.
CRoomBackdrop& Backdrop(int32_t flatIndex) {
    // The background accessors all reach their slot through this function, so the mapping from
    // flat index to slot is decided in one place. The reference points into the room that is
    // current now; fetch it anew for each access, as the callers do, and do not keep it across a
    // room change.
    return Room_Current().backgrounds[SlotOf(flatIndex, kRoomBackgroundSlots)];
}

template <uint8_t CRoomBackdrop::*Field>
bool GetBackdropFlag(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    return ReturnReal(out, Backdrop(flatIndex).*Field != 0 ? 1.0 : 0.0);
}
template <uint8_t CRoomBackdrop::*Field>
bool SetBackdropFlag(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    // Same 0 or 1 rule as the room flags, applied to one slot.
    Backdrop(flatIndex).*Field = RoundedFlag(value) ? 1 : 0;
    return true;
}
template <float CRoomBackdrop::*Field>
bool GetBackdropFloat(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    return ReturnReal(out, Backdrop(flatIndex).*Field);
}
template <float CRoomBackdrop::*Field>
bool SetBackdropFloat(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    // Fractions survive, but in single precision: a script that writes 0.1 reads back about
    // 0.1000000015.
    Backdrop(flatIndex).*Field = AsFloat(value);
    return true;
}
bool GetBackdropIndex(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    return ReturnReal(out, Backdrop(flatIndex).index);
}
bool SetBackdropIndex(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    // The index is stored without looking the resource up, so a slot can name a background that
    // does not exist; the size getter below copes with that.
    Backdrop(flatIndex).index = RoundedInt(value);
    return true;
}
bool GetBackdropBlend(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    return ReturnReal(out, Backdrop(flatIndex).blend);
}
bool SetBackdropBlend(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    // Keeps the 32 bits of the rounded value, as the room's background colour does.
    Backdrop(flatIndex).blend = static_cast<uint32_t>(RoundedInt(value));
    return true;
}

// The size of the slot's background resource; 0 when it names none.
template <bool Width>
bool GetBackdropResourceSize(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    // The resource is looked up on each read, so the size follows a change of background_index at
    // once. It is the resource's own size: the slot's xscale and yscale play no part.
    const CBackdrop* background = Background_Get(Backdrop(flatIndex).index);
    if (background == nullptr) return ReturnReal(out, 0.0);
    return ReturnReal(out, Width ? background->width : background->height);
}

// Views.
CRoomView& View(int32_t flatIndex) { return Room_Current().views[SlotOf(flatIndex, kRoomViewCount)]; }

bool GetViewVisible(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    // The views have a single flag registered, so this pair names the field directly where the
    // backgrounds use a template.
    return ReturnReal(out, View(flatIndex).visible != 0 ? 1.0 : 0.0);
}
bool SetViewVisible(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    View(flatIndex).visible = RoundedFlag(value) ? 1 : 0;
    return true;
}
template <float CRoomView::*Field>
bool GetViewFloat(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    return ReturnReal(out, View(flatIndex).*Field);
}
template <float CRoomView::*Field>
bool SetViewFloat(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    // Stored as a float with no rounding, unlike the integer view fields below.
    View(flatIndex).*Field = AsFloat(value);
    return true;
}
template <int32_t CRoomView::*Field>
bool GetViewInt(CLiveInstance*, int32_t flatIndex, CTaggedValue* out) {
    return ReturnReal(out, View(flatIndex).*Field);
}
template <int32_t CRoomView::*Field>
bool SetViewInt(CLiveInstance*, int32_t flatIndex, const CTaggedValue* value) {
    // Fractions are lost here: 10.6 written to view_xport reads back as 11, while view_xview keeps
    // it to float precision.
    View(flatIndex).*Field = RoundedInt(value);
    return true;
}

bool GetViewCurrent(CLiveInstance*, int32_t, CTaggedValue* out) {
    // The current view comes from the graphics state and not from the room, and the index is
    // ignored.
    return ReturnReal(out, g_GraphicsVariables.viewCurrent);
}

// Ties each script name to its getter and setter. The template parameter fixes the field's type,
// so a float field handed to a flag accessor does not compile; a change of type in CRoomBackdrop
// has to be followed here.
void RegisterBackgrounds() {
    using B = CRoomBackdrop;
    Variable_RegisterBuiltIn("background_visible", GetBackdropFlag<&B::visible>, SetBackdropFlag<&B::visible>);
    Variable_RegisterBuiltIn("background_foreground", GetBackdropFlag<&B::foreground>, SetBackdropFlag<&B::foreground>);
    Variable_RegisterBuiltIn("background_index", GetBackdropIndex, SetBackdropIndex);
    Variable_RegisterBuiltIn("background_x", GetBackdropFloat<&B::x>, SetBackdropFloat<&B::x>);
    Variable_RegisterBuiltIn("background_y", GetBackdropFloat<&B::y>, SetBackdropFloat<&B::y>);
    // The two sizes are derived from the background resource and have no field in the slot to
    // write, so they are registered without a setter.
    Variable_RegisterBuiltIn("background_width", GetBackdropResourceSize<true>, nullptr);
    Variable_RegisterBuiltIn("background_height", GetBackdropResourceSize<false>, nullptr);
    Variable_RegisterBuiltIn("background_htiled", GetBackdropFlag<&B::htiled>, SetBackdropFlag<&B::htiled>);
    Variable_RegisterBuiltIn("background_vtiled", GetBackdropFlag<&B::vtiled>, SetBackdropFlag<&B::vtiled>);
    Variable_RegisterBuiltIn("background_xscale", GetBackdropFloat<&B::xscale>, SetBackdropFloat<&B::xscale>);
    Variable_RegisterBuiltIn("background_yscale", GetBackdropFloat<&B::yscale>, SetBackdropFloat<&B::yscale>);
    Variable_RegisterBuiltIn("background_hspeed", GetBackdropFloat<&B::hspeed>, SetBackdropFloat<&B::hspeed>);
    Variable_RegisterBuiltIn("background_vspeed", GetBackdropFloat<&B::vspeed>, SetBackdropFloat<&B::vspeed>);
    Variable_RegisterBuiltIn("background_blend", GetBackdropBlend, SetBackdropBlend);
    Variable_RegisterBuiltIn("background_alpha", GetBackdropFloat<&B::alpha>, SetBackdropFloat<&B::alpha>);
}

void RegisterViews() {
    using V = CRoomView;
    // One flag for the whole room, so it uses the room accessors and takes no notice of an index;
    // view_visible is the flag of each single view.
    Variable_RegisterBuiltIn("view_enabled", GetRoomFlag<&Room::viewsEnabled>, SetRoomFlag<&Room::viewsEnabled>);
    Variable_RegisterBuiltIn("view_current", GetViewCurrent, nullptr);
    Variable_RegisterBuiltIn("view_visible", GetViewVisible, SetViewVisible);
    Variable_RegisterBuiltIn("view_xview", GetViewFloat<&V::xview>, SetViewFloat<&V::xview>);
    Variable_RegisterBuiltIn("view_yview", GetViewFloat<&V::yview>, SetViewFloat<&V::yview>);
    Variable_RegisterBuiltIn("view_wview", GetViewFloat<&V::wview>, SetViewFloat<&V::wview>);
    Variable_RegisterBuiltIn("view_hview", GetViewFloat<&V::hview>, SetViewFloat<&V::hview>);
    Variable_RegisterBuiltIn("view_xport", GetViewInt<&V::xport>, SetViewInt<&V::xport>);
    Variable_RegisterBuiltIn("view_yport", GetViewInt<&V::yport>, SetViewInt<&V::yport>);
    Variable_RegisterBuiltIn("view_wport", GetViewInt<&V::wport>, SetViewInt<&V::wport>);
    Variable_RegisterBuiltIn("view_hport", GetViewInt<&V::hport>, SetViewInt<&V::hport>);
    Variable_RegisterBuiltIn("view_angle", GetViewFloat<&V::angle>, SetViewFloat<&V::angle>);
    Variable_RegisterBuiltIn("view_hborder", GetViewInt<&V::hborder>, SetViewInt<&V::hborder>);
    Variable_RegisterBuiltIn("view_vborder", GetViewInt<&V::vborder>, SetViewInt<&V::vborder>);
    // View speeds are whole numbers, whereas the background speeds above are floats and can hold
    // 0.5.
    Variable_RegisterBuiltIn("view_hspeed", GetViewInt<&V::hspeed>, SetViewInt<&V::hspeed>);
    Variable_RegisterBuiltIn("view_vspeed", GetViewInt<&V::vspeed>, SetViewInt<&V::vspeed>);
    // Stored as a plain number; nothing here checks that it names an object.
    Variable_RegisterBuiltIn("view_object", GetViewInt<&V::object>, SetViewInt<&V::object>);
    Variable_RegisterBuiltIn("view_surface_id", GetViewInt<&V::surface_id>, SetViewInt<&V::surface_id>);
}

}  // namespace

void BuiltinVariables_RegisterRoomSettings() {
    Variable_RegisterBuiltIn("room_width", GetRoomInt<&Room::width>, SetRoomInt<&Room::width>);
    Variable_RegisterBuiltIn("room_height", GetRoomInt<&Room::height>, SetRoomInt<&Room::height>);
    Variable_RegisterBuiltIn("room_caption", GetRoomCaption, SetRoomCaption);
    // Reading needs no special care, so the getter is the shared one; writing goes through the
    // setter that refuses zero and negative speeds.
    Variable_RegisterBuiltIn("room_speed", GetRoomInt<&Room::speed>, SetRoomSpeed);
    Variable_RegisterBuiltIn("room_persistent", GetRoomFlag<&Room::persistent>, SetRoomFlag<&Room::persistent>);
    Variable_RegisterBuiltIn("background_color", GetBackgroundColour, SetBackgroundColour);
    Variable_RegisterBuiltIn("background_showcolor", GetRoomFlag<&Room::showColour>, SetRoomFlag<&Room::showColour>);
    // Both spellings are bound to the same functions and so to the same field: a value written
    // through one is read back through the other. Change them in pairs.
    Variable_RegisterBuiltIn("background_colour", GetBackgroundColour, SetBackgroundColour);
    Variable_RegisterBuiltIn("background_showcolour", GetRoomFlag<&Room::showColour>, SetRoomFlag<&Room::showColour>);
    RegisterBackgrounds();
    RegisterViews();
}
