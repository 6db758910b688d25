// HighScores: the score tables. The local top ten scrolls up from below the
// screen; with Dedov up the global top ten follows it. After a fixed time, or
// at once on a key, click or pad face button, the screen fades to the title.
#include "common/LeaderboardReply.h"
#include "common/ScoreText.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

#include <functional>

using namespace fwl;

namespace {

// Shows the tables as one column of text moved by a single scroll value. Create starts the scroll
// below the picture and arms the alarms, and each Draw lowers it by 2 until it meets the floor
// kept in dist. Alarm 0 lowers that floor so the global table can come up, and alarm 1 creates the
// fader that leads to the title. Step shortens alarm 1 on input, so leaving early and timing out
// take the same path.
constexpr double kScrollStart = 800;
// At this floor the global title rests at 720 - 670 = 50, the height where the local title rests
// at scroll 0.
constexpr double kGlobalScroll = -670;
constexpr int kLeaveWithoutDedov = 800;
constexpr int kShowGlobalTable = 700;
constexpr int kLeaveWithDedov = 1600;

double CreateFader(const Unit& me, double x, double y, const char* fade) {
    const double fader = instance_create_direct(static_cast<float>(x), static_cast<float>(y), object::MaderFader);
    SetSlotOf(fader, slot::fade, fade);
    SetSlotOf(fader, slot::velocidad, "rapido");
    return fader;
}

// A text and its black shadow, drawn centred with the tables' wrap settings.
void DrawShadowedText(const Unit& me, double x, double y, double shadowDx, double shadowDy, const ValueView& text,
                      double scale) {
    // The shadow goes first so that the white text covers it; the colour is left white afterwards.
    me.CallNamed("draw_set_colour", c_black);
    me.Call(fn::draw_text_ext_transformed, x + shadowDx, y + shadowDy, text, 60, 1000, scale, scale, 0);
    me.CallNamed("draw_set_colour", c_white);
    me.Call(fn::draw_text_ext_transformed, x, y, text, 60, 1000, scale, scale, 0);
}

// One table: its title at titleY and its ten rows from rowsY, 50 pixels apart.
void DrawTable(const Unit& me, const char* title, double titleY, double rowsY, double rowShadow,
               const std::function<Value(int)>& name, const std::function<Value(int)>& score) {
    DrawShadowedText(me, 550, titleY, -5, 5, Value(title), 1);
    for (int i = 0; i < 10; ++i) {
        // With the local table at rest, rowsY is 160, so the rows run from 160 to 160 + 450 = 610.
        const double y = rowsY + 50 * i;
        const Value shown = PaddedScore(me, score(i));
        const Value who = name(i);
        const Value dashes(" --- ");
        // All three shadows of a row are drawn in one black pass before the white pass, offset
        // straight down only.
        me.CallNamed("draw_set_colour", c_black);
        me.Call(fn::draw_text_ext_transformed, 450, y + rowShadow, who, 60, 1000, 0.6, 0.6, 0);
        me.Call(fn::draw_text_ext_transformed, 600, y + rowShadow, dashes, 60, 1000, 0.6, 0.6, 0);
        me.Call(fn::draw_text_ext_transformed, 700, y + rowShadow, shown, 60, 1000, 0.6, 0.6, 0);
        me.CallNamed("draw_set_colour", c_white);
        me.Call(fn::draw_text_ext_transformed, 450, y, who, 60, 1000, 0.6, 0.6, 0);
        me.Call(fn::draw_text_ext_transformed, 600, y, dashes, 60, 1000, 0.6, 0.6, 0);
        me.Call(fn::draw_text_ext_transformed, 700, y, shown, 60, 1000, 0.6, 0.6, 0);
    }
}

}  // namespace

void fwl_Object_HighScores_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // Inicio raises this flag to 1 only when a Dedov user is logged on.
    if (Global(global::steamapi) != 1) {
        me.Set(var::alarm, kLeaveWithoutDedov, 1);
    } else if (RequestGlobalScores(me)) {
        me.Set(var::alarm, kShowGlobalTable, 0);
        me.Set(var::alarm, kLeaveWithDedov, 1);
    }
    me[slot::puntuascroll] = kScrollStart;
    const double fader = instance_create_direct(static_cast<float>(me.Get(var::x).Real()),
                                                static_cast<float>(me.Get(var::y).Real()), object::MaderFader);
    SetSlotOf(fader, slot::fade, "out");
    SetSlotOf(fader, slot::velocidad, "rapido");
    me.Set(var::keyboard_string, "");
    instance_create_direct(1, 1, object::ControlMusica);
    me[slot::intro] = 0;
    // First floor of the scroll: the local table stops here and waits for alarm 0.
    me[slot::dist] = 0;
}

void fwl_Object_HighScores_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    // Only the floor moves; Draw then carries the scroll on from 0 to -670 in 335 calls, without a
    // jump.
    Unit(self, other)[slot::dist] = kGlobalScroll;
}

void fwl_Object_HighScores_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double fader = CreateFader(me, me.Get(var::view_xview, 0), me.Get(var::view_yview, 0), "in");
    SetSlotOf(fader, slot::nextroom, room::portada);
}

void fwl_Object_HighScores_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // Both defaults Inicio can give joystick1, -1 and 0, fail this test, so the pad buttons are
    // then not read.
    if (Global(global::joystick1) > 0 &&
        (me.Call(fn::gamepad_button_check_pressed, Global(global::port_num1), gp_face1) > 0.5 ||
         me.Call(fn::gamepad_button_check_pressed, Global(global::port_num1), gp_face2) > 0.5)) {
        me[slot::intro] = 1;
    }
    if (me.Call(fn::keyboard_check_pressed, vk_anykey) > 0.5 ||
        me.Call(fn::device_mouse_check_button_pressed, 0, mb_left) > 0.5 || me[slot::intro] == 1) {
        me[slot::intro] = 0;
        // Overwrites whatever is left of the countdown with a single step.
        me.Set(var::alarm, 1, 1);
    }
}

void fwl_Object_HighScores_Other_69(CLiveInstance* self, CLiveInstance* other) { TakeGlobalScores(Unit(self, other)); }

void fwl_Object_HighScores_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_font", font::menu_FNT);
    me.CallNamed("draw_set_halign", 1);
    // The scroll advances here, once per Draw: from 800 it takes 400 calls to reach 0, then max
    // holds it at dist.
    me[slot::puntuascroll] = me.Call(fn::max, me[slot::dist], me[slot::puntuascroll].Real() - 2);
    const double scroll = me[slot::puntuascroll];
    const bool spanish = Global(global::idioma) == 1;
    const Cell local = Global(global::puntuaciones);
    // In the local table column 0 holds the name and column 1 the score.
    DrawTable(
        me, spanish ? "Puntuaciones Locales" : "Local High Scores", scroll + 50, scroll + 160, 3,
        [&](int i) { return local.At(i, 0); }, [&](int i) { return local.At(i, 1); });
    if (Global(global::steamapi) != 1) return;
    // Inicio fills both lists with ten placeholders, so ten reads find entries even before real
    // scores replace them.
    const Cell names = Global(global::dedov_name);
    const Cell scores = Global(global::dedov_score);
    DrawTable(
        me, spanish ? "Puntuaciones Globales" : "Global High Scores", scroll + 720, scroll + 835, 5,
        [&](int i) { return names.At(i); }, [&](int i) { return scores.At(i); });
}
