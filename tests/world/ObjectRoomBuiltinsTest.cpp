// The object and room-definition built-ins: queries with their -1 for an
// invalid index, flags at one half, the parent relation kept free of cycles,
// and room settings written into the room's definition.
#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/Console.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"
#include "world/ResourceFunctions.h"
#include "world/Room.h"
#include "world/RoomList.h"

#include <optional>

namespace {

// Each test starts with objects 0, 1 and 2, without parents, and reaches the built-ins by name
// through the function table, as a script call would.
class ObjectRoomBuiltinsTest : public ::testing::Test {
protected:
    // The table is emptied before registration so nothing from an earlier test is left in it, and
    // the objects are inserted before their parents are linked. The capture comes last, so the
    // text searched by a test holds no messages from the set-up.
    void SetUp() override {
        Code_Function_FreeTable();
        Function_Resource_Register();
        Code_ShowErrorDialogs = false;
        Code_Error_ResetState();
        Object_InitMap();
        for (int32_t index : {0, 1, 2}) Object_Insert(new CObjectType(index));
        Object_LinkParents();
        m_errors.emplace(g_ErrorConsole);
    }
    void TearDown() override {
        m_errors.reset();
        Object_FreeAll();
        Room_Reset();
        Code_Function_FreeTable();
        Code_Error_ResetState();
    }
    static double Real(const char* name, std::initializer_list<CallArg> args) { return CallBuiltinReal(name, args); }
    static void Call(const char* name, std::initializer_list<CallArg> args) {
        CTaggedValue result = TaggedValue_Undefined();
        CallBuiltinByName(name, args, result);
        TaggedValue_Release(&result);
    }

    // Optional, so that the capture can begin at the end of SetUp and end at the start of TearDown
    // instead of lasting as long as the fixture.
    std::optional<BasicCapturingConsole<std::string>> m_errors;
};

TEST_F(ObjectRoomBuiltinsTest, FieldsAreReadAndWritten) {
    Call("object_set_sprite", {1, 7});
    Call("object_set_mask", {1, 3});
    // A negative fraction tells truncation from flooring: -2.7 must read back as -2, where
    // flooring would give -3.
    Call("object_set_depth", {1, -2.7});
    Call("object_set_solid", {1, 0.5});
    Call("object_set_visible", {1, 0.4});
    Call("object_set_persistent", {1, 1});
    EXPECT_EQ(Real("object_get_sprite", {1}), 7);
    EXPECT_EQ(Real("object_get_mask", {1}), 3);
    EXPECT_EQ(Real("object_get_depth", {1}), -2);  // truncated
    EXPECT_EQ(Real("object_get_solid", {1}), 1);   // one half counts as set
    EXPECT_EQ(Real("object_get_visible", {1}), 0);
    EXPECT_EQ(Real("object_get_persistent", {1}), 1);
    EXPECT_EQ(Real("object_get_physics", {1}), 0);
    // Only 0 to 2 exist, so 9 names no object; the answer -1 differs from the 0 of a flag that is
    // merely off.
    const char* queries[] = {"object_get_sprite", "object_get_solid", "object_get_depth", "object_get_parent"};
    for (const char* name : queries) EXPECT_EQ(Real(name, {9}), -1) << name;
}

TEST_F(ObjectRoomBuiltinsTest, ParentsNeverFormACycle) {
    Call("object_set_parent", {1, 0});
    Call("object_set_parent", {2, 1});
    EXPECT_EQ(Real("object_get_parent", {2}), 1);
    // The chain is now 2 -> 1 -> 0. Ancestry runs upwards only and leaves out the object itself,
    // while an unknown object gives -1 and not 0.
    EXPECT_EQ(Real("object_is_ancestor", {2, 0}), 1);
    EXPECT_EQ(Real("object_is_ancestor", {0, 2}), 0);
    EXPECT_EQ(Real("object_is_ancestor", {2, 2}), 0);
    EXPECT_EQ(Real("object_is_ancestor", {9, 0}), -1);

    // This would close the ring 0 -> 2 -> 1 -> 0, so it is refused with a message and object 0
    // keeps -1 as its parent.
    Call("object_set_parent", {0, 2});
    EXPECT_NE(m_errors->text.find("Creating a cycle in the parent relation."), std::string::npos);
    EXPECT_EQ(Real("object_get_parent", {0}), -1);
    Call("object_set_parent", {0, 8});
    EXPECT_NE(m_errors->text.find("Setting a non-existing parent."), std::string::npos);
    // A negative index is the way to take a parent away: 2 had parent 1 and now reads -1.
    Call("object_set_parent", {2, -5});
    EXPECT_EQ(Real("object_get_parent", {2}), -1);
}

TEST_F(ObjectRoomBuiltinsTest, ObjectsAreAddedAtTheCountAndDeletedOnce) {
    // The new index is the old count: 0, 1 and 2 are taken, so the object becomes 3.
    const double added = Real("object_add", {});
    EXPECT_EQ(added, 3);
    EXPECT_EQ(Real("object_delete", {3}), 1);
    EXPECT_EQ(Real("object_delete", {3}), 0);
    EXPECT_NE(m_errors->text.find("Trying to delete non-existing object."), std::string::npos);
}

TEST_F(ObjectRoomBuiltinsTest, RoomSettingsGoIntoTheDefinition) {
    const int32_t index = Room_Add();
    Call("room_set_width", {index, 800});
    Call("room_set_caption", {index, "Pause"});
    Call("room_set_background_colour", {index, 0x123456, 0});
    Call("room_set_background", {index, 2, 1, 0, 5, 1.5, 2.5, 0, 1, 3, 4, 0.25});
    Call("room_set_view", {index, 1, 1, 10.4, 20.6, 300, 200, 1, 2, 640, 480, 16, 8, 5, 6, 9});
    // The same call with another view number: its 99s must not turn up in view 1, which is checked
    // below.
    Call("room_set_view", {index, 8, 1, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99});
    Call("room_set_view_enabled", {index, 1});
    const CRoomData* room = Room_Get(index);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->width, 800);
    EXPECT_STREQ(room->caption, "Pause");
    EXPECT_EQ(room->colour, 0x123456u);
    EXPECT_EQ(room->showColour, 0);
    const CRoomBackdrop& backdrop = room->backgrounds[2];
    EXPECT_EQ(backdrop.visible, 1);
    EXPECT_EQ(backdrop.index, 5);
    EXPECT_FLOAT_EQ(backdrop.y, 2.5f);
    EXPECT_EQ(backdrop.htiled, 0);
    EXPECT_FLOAT_EQ(backdrop.alpha, 0.25f);
    const CRoomView& view = room->views[1];
    // Views round where depth truncates: 10.4 becomes 10 and 20.6 becomes 21.
    EXPECT_FLOAT_EQ(view.xview, 10.0f);  // nearest integers
    EXPECT_FLOAT_EQ(view.yview, 21.0f);
    EXPECT_EQ(view.wport, 640);
    EXPECT_EQ(view.object, 9);
    EXPECT_EQ(room->viewsEnabled, 1);
}

}  // namespace
