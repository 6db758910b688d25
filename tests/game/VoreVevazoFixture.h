// Player 1's craft in a small room: the objects it creates and reads (empty
// events), its input answered from what the test holds (keys, pad buttons and
// axes, touches), the particle, tile, audio and query built-ins answered and
// recorded, and real motion_add. The craft's events are called directly.
#pragma once

#include "FrontEndFixture.h"
#include "core/Random.h"

#include <map>
#include <set>

namespace craft_test {

// These double as the craft's key bindings: SetUp writes them into the tecla globals, and a test
// holds a key by putting the same number into heldKeys.
inline constexpr double kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kFire = 75, kBomb = 76;
// A pad button counts as held while its number is in heldPadButtons; the axis numbers below are
// keys of padAxes.
inline constexpr double kPadFace1 = 32769, kPadFace2 = 32770, kPadFace3 = 32771, kPadFace4 = 32772;
inline constexpr double kPadUp = 32781, kPadDown = 32782, kPadLeft = 32783, kPadRight = 32784;
inline constexpr double kAxisH = 32785, kAxisV = 32786;
// Systems are numbered from 10 and particle types from 100, so the two kinds of handle stay
// distinct for the first 90 systems a test creates.
inline constexpr double kFirstSystem = 10;
inline constexpr double kFirstType = 100;

// A touch on one device, in room pixels; `began` only in the step it went down.
struct Touch {
    double x, y;
    // Nothing in the fixture clears this after a step, so a test that keeps the finger down has to
    // set it to false itself, or the touch reads as newly pressed again.
    bool began;
};

// motion_add as the runner does it, recorded like the stand-ins.
inline void RealMotionAdd(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Recorded before the guard, so the log also shows a call that adds no motion.
    RecordStandInCall("motion_add", result, argc, args);
    if (self != nullptr && argc == 2) {
        self->AddMotion(static_cast<float>(fwl::Cell(&args[0]).Real()), static_cast<float>(fwl::Cell(&args[1]).Real()));
    }
}

}  // namespace craft_test

// Base of the craft tests. SetUp loads the objects and fills the globals, and the two Answer
// methods install lambdas that read the public members below each time a built-in is called. A
// test therefore changes heldKeys, touches or enemyAt between steps and the next Step sees it. No
// game loop runs: alarms, speeds and drawing have no effect unless a test calls the event or sets
// the value.
class VoreVevazoTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        using namespace fwl;
        for (const auto& [index, name] : std::initializer_list<std::pair<int32_t, const char*>>{
                 {object::Control, "Control"},       {object::Humo, "Humo"},
                 {object::Explosion, "Explosion"},   {object::MaderFader, "MaderFader"},
                 {object::ControlMusica, "ControlMusica"}, {object::PowerUps, "PowerUps"},
                 {object::degradado, "degradado"},   {object::VoreVevazo, "VoreVevazo"},
                 {object::DeduRodi, "DeduRodi"},     {object::Disparo, "Disparo"},
                 {object::Bomba, "Bomba"},           {object::AirMine, "AirMine"},
                 {object::Vortex, "Vortex"},         {object::Cobete, "Cobete"},
                 {object::TeslaDrone, "TeslaDrone"}, {object::TeslaDroneDead, "TeslaDroneDead"},
                 {object::ShowControls, "ShowControls"}, {object::Enemigo, "Enemigo"},
                 {object::Objetivos, "Objetivos"}}) {
            // As the packed game defines it, with its sprite and mask in their slots.
            const CObjectType* object = AddShippedObject(index);
            // Ties each constant in fwl::object to the name stored in the packed game, so a
            // shifted index shows up here and not as an odd failure later. EXPECT rather than
            // ASSERT lets the loop report every mismatch.
            EXPECT_STREQ(object->name, name) << "object " << index;
            for (int32_t sprite : {object->sprite_index, object->mask_index}) {
                // A negative index means the object has no sprite or no mask, so there is nothing
                // to load.
                if (sprite >= 0) UseShippedSprite(sprite);
            }
        }
        // Comes after the loop, once all the listed objects are in place, so the order of the list
        // does not matter.
        Object_LinkParents();
        Code_Function_Register("keyboard_check", &frontend::Recorded<kKeyboardCheck>, -1);
        Code_Function_Replace("motion_add", &craft_test::RealMotionAdd);
        AnswerCraftInput();
        AnswerServices();
        // Smoke, explosions and fog are random; a fixed seed makes the tests that count them give
        // the same result on each run.
        Random_SetSeed(7);

        Global(global::teclaArriba1) = craft_test::kUp;
        Global(global::teclaAbajo1) = craft_test::kDown;
        Global(global::teclaIzquierda1) = craft_test::kLeft;
        Global(global::teclaDerecha1) = craft_test::kRight;
        Global(global::teclaDisparo1) = craft_test::kFire;
        Global(global::teclaBomba1) = craft_test::kBomb;
        Global(global::joystick1) = 0;
        Global(global::port_num1) = 0;
        Global(global::controles) = 0;
        Global(global::switchControles) = 0;
        Global(global::volSonido) = 0.5;
        // The health tests expect this starting value to turn into -666 at the first loss of
        // health.
        Global(global::puntIni) = 666;
        Global(global::fase) = "city";
        // Relies on the weapon globals having consecutive indices, with player 1's first and
        // player 2's after them; the range covers both players.
        for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone22; ++weapon) Global(weapon) = 0;
    }

    // A craft made by its Create event at (x, y); the stand-ins' log starts after it.
    CLiveInstance* MakeCraft(float x = 160, float y = 320) {
        CLiveInstance* craft = Spawn(x, y, fwl::object::VoreVevazo);
        fwl_Object_VoreVevazo_Create_0(craft, craft);
        g_StandIns.calls.clear();
        return craft;
    }
    // A craft past its first alarm stage, with the level name set.
    CLiveInstance* MakeCraftIn(const char* level, float x = 160, float y = 320) {
        // Has to precede MakeCraft, so that Create and the alarm event both run with this level's
        // name.
        Global(fwl::global::fase) = level;
        CLiveInstance* craft = MakeCraft(x, y);
        fwl_Object_VoreVevazo_Alarm_1(craft, craft);
        // The event has just been run by hand, so the alarm is put back to -1, which means not
        // running.
        craft->alarm[1] = -1;
        g_StandIns.calls.clear();
        return craft;
    }
    void Step(CLiveInstance* craft) { fwl_Object_VoreVevazo_Step_0(craft, craft); }
    void Steps(CLiveInstance* craft, int count) {
        for (int i = 0; i < count; ++i) Step(craft);
    }
    // A frame's worth of the craft: Step, End Step (the rig places the parts),
    // and the fire request cleared as its drawing does.
    void Frame(CLiveInstance* craft) {
        Step(craft);
        fwl_Object_VoreVevazo_Step_2(craft, craft);
        Slot(craft, fwl::slot::disparando) = 0;
    }
    void Frames(CLiveInstance* craft, int count) {
        for (int i = 0; i < count; ++i) Frame(craft);
    }

    // For the runner's built-in variables such as hspeed or view_xview, while Slot reaches the
    // game's own instance variables. The index picks an entry of an array variable, for example
    // background_x of layer 2; kPlain is for the others.
    static double Var(CLiveInstance* instance, int32_t variable, int32_t index = fwl::kPlain) {
        return fwl::Unit(instance, instance).Get(variable, index);
    }
    static void SetVar(CLiveInstance* instance, int32_t variable, double value, int32_t index = fwl::kPlain) {
        fwl::Unit(instance, instance).Set(variable, value, index);
    }
    static double ViewX() { return Run_Room->views[0].xview; }
    // Slots keep instance ids as reals, hence the cast. Most callers use the result at once
    // without a null check, so the id has to belong to an existing instance.
    static CLiveInstance* Find(double id) { return Instance_FindById(static_cast<int32_t>(id)); }
    // An instance made as the game makes them (its object counts it).
    static CLiveInstance* Made(float x, float y, int32_t object) { return Find(instance_create_direct(x, y, object)); }
    // A pool entry's instance.
    static CLiveInstance* PoolEntry(CLiveInstance* craft, int32_t tableSlot, int32_t index) {
        // The slot holds a table of ids, not instances, so each entry is looked up when it is
        // asked for.
        return Find(Slot(craft, tableSlot).At(index).Real());
    }

    // The stand-in calls of one built-in whose first argument is `first`.
    static std::vector<StandInCall> CallsWith(const std::string& name, double first) {
        std::vector<StandInCall> found;
        for (const StandInCall& call : g_StandIns.Named(name)) {
            // Calls logged without numeric arguments are skipped. Exact comparison of doubles is
            // fine here because handles and ids are whole numbers.
            if (!call.numbers.empty() && call.numbers[0] == first) found.push_back(call);
        }
        return found;
    }
    // Particle bursts of one type (by the craft's slot for it).
    static std::vector<StandInCall> Bursts(CLiveInstance* craft, int32_t typeSlot) {
        std::vector<StandInCall> found;
        for (const StandInCall& call : g_StandIns.Named("part_particles_create")) {
            // The arguments of part_particles_create are system, x, y, type and count, so the type
            // is at index 3. The system is not compared: bursts from both of the craft's systems
            // are returned.
            if (call.numbers.size() == 5 && call.numbers[3] == Slot(craft, typeSlot).Real()) found.push_back(call);
        }
        return found;
    }
    // The sounds started, in order.
    static std::vector<double> SoundsStarted() {
        std::vector<double> sounds;
        // at() throws if a sound was started without arguments, which fails the test instead of
        // reading past the end.
        for (const StandInCall& call : g_StandIns.Named("audio_play_sound")) sounds.push_back(call.numbers.at(0));
        return sounds;
    }

    // Passed to frontend::Recorded as a template argument, which has to be an array with static
    // storage; a string literal is not allowed there.
    static inline constexpr char kKeyboardCheck[] = "keyboard_check";

    std::set<double> heldKeys;
    std::set<double> heldPadButtons;
    std::map<double, double> padAxes;
    std::map<double, craft_test::Touch> touches;  // by device
    std::set<double> liveSystems;
    // Filled when audio_play_sound is called and never emptied by the fixture; a test that wants a
    // sound to have ended erases it.
    std::set<double> playingSounds;
    std::map<double, double> tilesBelowOrAbove;  // tile_layer_find's answer by the y asked for
    // -4 is the runner's value for no instance, so by default there is no target.
    double nearestTarget = -4;
    std::map<double, double> enemyAt;  // collision_point's answer by x
    double nextSystem = craft_test::kFirstSystem;
    double nextType = craft_test::kFirstType;

private:
    void AnswerCraftInput() {
        g_StandIns.answers["keyboard_check"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            TaggedValue_SetReal(&result, !n.empty() && heldKeys.count(n[0]) ? 1 : 0);
        };
        g_StandIns.answers["gamepad_button_check"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            // Only the button is compared; the pad number in n[0] is ignored, so a held button is
            // held on each pad.
            TaggedValue_SetReal(&result, n.size() == 2 && heldPadButtons.count(n[1]) ? 1 : 0);
        };
        g_StandIns.answers["gamepad_axis_value"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            // An axis the test has not set reads 0, as a centred stick does.
            const auto axis = n.size() == 2 ? padAxes.find(n[1]) : padAxes.end();
            TaggedValue_SetReal(&result, axis != padAxes.end() ? axis->second : 0);
        };
        // Each answer below keeps its own copy of this lambda, so it stays usable after the
        // function returns. It holds only the fixture pointer and searches touches on each call.
        const auto touchOf = [this](const std::vector<double>& n) -> const craft_test::Touch* {
            const auto touch = n.empty() ? touches.end() : touches.find(n[0]);
            return touch != touches.end() ? &touch->second : nullptr;
        };
        g_StandIns.answers["device_mouse_check_button_pressed"] = [touchOf](CTaggedValue& result,
                                                                            const std::vector<double>& n) {
            const craft_test::Touch* touch = touchOf(n);
            TaggedValue_SetReal(&result, touch != nullptr && touch->began ? 1 : 0);
        };
        g_StandIns.answers["device_mouse_check_button"] = [touchOf](CTaggedValue& result, const std::vector<double>& n) {
            // Being in the map is what makes a touch held; lifting the finger means erasing the
            // entry.
            TaggedValue_SetReal(&result, touchOf(n) != nullptr ? 1 : 0);
        };
        g_StandIns.answers["device_mouse_x"] = [touchOf](CTaggedValue& result, const std::vector<double>& n) {
            const craft_test::Touch* touch = touchOf(n);
            TaggedValue_SetReal(&result, touch != nullptr ? touch->x : 0);
        };
        g_StandIns.answers["device_mouse_y"] = [touchOf](CTaggedValue& result, const std::vector<double>& n) {
            const craft_test::Touch* touch = touchOf(n);
            TaggedValue_SetReal(&result, touch != nullptr ? touch->y : 0);
        };
    }

    void AnswerServices() {
        g_StandIns.answers["part_system_create"] = [this](CTaggedValue& result, const std::vector<double>&) {
            liveSystems.insert(nextSystem);
            // The handle is stored as live before the counter moves on, so the first system is 10
            // and the second 11.
            TaggedValue_SetReal(&result, nextSystem++);
        };
        g_StandIns.answers["part_system_exists"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            TaggedValue_SetReal(&result, !n.empty() && liveSystems.count(n[0]) ? 1 : 0);
        };
        g_StandIns.answers["part_system_destroy"] = [this](CTaggedValue&, const std::vector<double>& n) {
            // erase returns how many entries it removed, so 0 reveals a handle that was already
            // destroyed or never given out.
            EXPECT_EQ(liveSystems.erase(n.at(0)), 1u) << "system " << n.at(0) << " destroyed twice or never made";
        };
        g_StandIns.answers["part_type_create"] = [this](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, nextType++);
        };
        g_StandIns.answers["audio_play_sound"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            playingSounds.insert(n.at(0));
            // The returned voice differs from the sound number: sound 12 gives 5012.
            // audio_is_playing looks up sound numbers only, so asking it about 5012 answers 0.
            TaggedValue_SetReal(&result, 5000 + n.at(0));
        };
        g_StandIns.answers["audio_is_playing"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            TaggedValue_SetReal(&result, !n.empty() && playingSounds.count(n[0]) ? 1 : 0);
        };
        g_StandIns.answers["tile_layer_find"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            // Only y is compared, and exactly, so a test has to enter the very height the craft
            // probes. -1 stands for no tile.
            const auto tile = n.size() == 3 ? tilesBelowOrAbove.find(n[2]) : tilesBelowOrAbove.end();
            TaggedValue_SetReal(&result, tile != tilesBelowOrAbove.end() ? tile->second : -1);
        };
        g_StandIns.answers["instance_nearest"] = [this](CTaggedValue& result, const std::vector<double>&) {
            TaggedValue_SetReal(&result, nearestTarget);
        };
        g_StandIns.answers["collision_point"] = [this](CTaggedValue& result, const std::vector<double>& n) {
            // Keyed on the exact x alone; the y and the object asked for make no difference.
            const auto enemy = n.empty() ? enemyAt.end() : enemyAt.find(n[0]);
            TaggedValue_SetReal(&result, enemy != enemyAt.end() ? enemy->second : -4);
        };
    }
};
