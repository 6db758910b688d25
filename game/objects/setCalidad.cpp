// setCalidad: the quality and language screen. Three lines (high quality, fast
// quality, language) chosen with keys, pads or the mouse; the language line
// toggles Spanish and English in place, a quality line stores the choice,
// applies it and fades to the title menu. Escape quits at any time.
#include "common/PointerCog.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

// Runs a three-line menu as a small per-step state machine held in instance slots. The mouse,
// keyboard and pad readers only move opcion, the 1-based highlighted line, or raise intro; Step
// then calls Confirm once, after all of them have run. permisoPulsar gates that input: it starts
// at 0, alarm 0 opens it, and choosing a quality closes it again for the fade. Draw reads opcion
// and the language global afresh each frame, so a language change shows without a reload.
constexpr double kStickThreshold = 0.8;
constexpr int kLineCount = 3;

constexpr int kHighQuality = 1;
constexpr int kFastQuality = 2;
constexpr int kLanguageLine = 3;

// A line's place and its texts ("#" breaks a line).
struct ScreenLine {
    double top;  // the line is under the pointer between top and top + 100
    double y;
    const char* spanish;
    const char* english;
};
constexpr ScreenLine kLines[kLineCount] = {
    {120, 120, "Alta calidad#(para dispositivos mas rapidos)", "High quality#(for faster devices)"},
    {320, 320, "Calidad rapida#(Para dispositivos mas lentos)", "Fast quality#(For slower devices)"},
    {520, 520, "Idioma: Espanol", "Language: English"},
};
constexpr char kNoticeSpanish[] =
    "por favor, apoya a los creadores indie, no uses software ilegal. ten en cuenta que por cada copia pirata, el "
    "gran cthulhu mata a un gatito...";
constexpr char kNoticeEnglish[] =
    "please, support indie developers, don't use illegal software. be aware that for every pirated copy, the great "
    "cthulhu kills a kitten...";

// Language 1 selects Spanish; any other value falls through to English.
bool Spanish() { return Global(global::idioma) == 1; }

// True only in the step the key goes down, so holding a key moves the highlight once. The runtime
// answers with a number, hence the comparison with 0.5.
bool Pressed(const Unit& me, const ValueView& key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }
bool Pressed(const Unit& me, int key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }

// Writes through the Cell into opcion and wraps at both ends: 1 moved by -1 gives 0 and becomes 3,
// while 3 moved by 1 gives 4 and becomes 1.
void MoveHighlight(const Unit& me, int by) {
    Cell line = me[slot::opcion];
    line += by;
    if (line < 1) line = kLineCount;
    if (line > kLineCount) line = 1;
}

// The pointer over a line highlights it; a release of the left button anywhere confirms.
void ReadMouse(const Unit& me) {
    // Subtracting the view's origin turns room coordinates into view coordinates, the space the
    // fixed limits below are written in.
    const double mx = me.Call(fn::device_mouse_x, 0).Real() - me.Get(var::view_xview, 0).Real();
    const double my = me.Call(fn::device_mouse_y, 0).Real() - me.Get(var::view_yview, 0).Real();
    if (mx > 400 && mx < 700) {
        for (int line = 0; line < kLineCount; ++line) {
            // Both limits are exclusive and the stored line is 1-based: my = 350 lies between 320
            // and 420, so index 1 stores 2. Between lines nothing matches and the old highlight
            // stays.
            if (my > kLines[line].top && my < kLines[line].top + 100) me[slot::opcion] = line + 1;
        }
    }
    if (me.Call(fn::device_mouse_check_button_released, 0, mb_left) > 0.5) me[slot::intro] = 1;
}

void ReadKeyboard(const Unit& me) {
    // The else-if chain allows one action per step, with up taking precedence over down, and
    // either over confirm.
    if (Pressed(me, Global(global::teclaArriba1)) || Pressed(me, vk_up)) {
        MoveHighlight(me, -1);
    } else if (Pressed(me, Global(global::teclaAbajo1)) || Pressed(me, vk_down)) {
        MoveHighlight(me, 1);
    } else if (Pressed(me, Global(global::teclaDisparo1)) || Pressed(me, vk_space) || Pressed(me, vk_enter)) {
        me[slot::intro] = 1;
    }
}

// One pad: the d-pad or the left stick moves (the stick every step it is held), a face button confirms.
void ReadPad(const Unit& me, const ValueView& port) {
    const auto pressed = [&](int button) { return me.Call(fn::gamepad_button_check_pressed, port, button) > 0.5; };
    const double stick = me.Call(fn::gamepad_axis_value, port, gp_axislv);
    if (pressed(gp_padu) || stick < -kStickThreshold) {
        MoveHighlight(me, -1);
    } else if (pressed(gp_padd) || stick > kStickThreshold) {
        MoveHighlight(me, 1);
    } else if (pressed(gp_face1) || pressed(gp_face2)) {
        me[slot::intro] = 1;
    }
}

void CreateFader(const Unit& me, const char* fade, double nextRoom) {
    const double fader = instance_create_direct(static_cast<float>(me.Get(var::x).Real()),
                                                static_cast<float>(me.Get(var::y).Real()), object::MaderFader);
    SetSlotOf(fader, slot::fade, fade);
    // A negative nextRoom leaves the fader's nextroom slot unwritten; Create passes -1 because its
    // opening fade leads nowhere. Zero still counts as a room.
    if (nextRoom >= 0) SetSlotOf(fader, slot::nextroom, nextRoom);
}

void Confirm(const Unit& me) {
    // Consume the request first; if intro stayed 1, the language line would toggle again on every
    // step.
    me[slot::intro] = 0;
    const int line = me[slot::opcion].Int();
    if (line == kLanguageLine) {
        Global(global::idioma) = Spanish() ? 0 : 1;
        return;
    }
    if (line != kHighQuality && line != kFastQuality) return;
    // Closing the gate keeps Step from confirming again and creating a second fader while the
    // first one runs.
    me[slot::permisoPulsar] = 0;
    Global(global::hq) = line == kHighQuality ? 1 : 0;
    me.Script(script::setHQ);
    CreateFader(me, "in", room::portada);
}

void DrawLine(const Unit& me, const ScreenLine& line) {
    // Text wraps at width 900 with 70 between lines, both before the 0.8 scaling.
    me.Call(fn::draw_text_ext_transformed, 540, line.y, Spanish() ? line.spanish : line.english, 70, 900, 0.8, 0.8,
            0);
}


}  // namespace

void fwl_Object_setCalidad_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::opcion] = 1;
    me[slot::rotamouse] = 0;
    me[slot::permisoPulsar] = 0;
    // Input opens after 90 steps, while the opening fade has time to play.
    me.Set(var::alarm, 90, 0);
    CreateFader(me, "out", -1);
    me.Set(var::alarm, 120, 1);
    me[slot::intro] = 0;
    me[slot::contahowto] = 1200;
}

void fwl_Object_setCalidad_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::permisoPulsar] = 1;
}

void fwl_Object_setCalidad_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Script(script::joyset);
    // An alarm fires once, so it is set again here to repeat joyset every 120 steps.
    me.Set(var::alarm, 120, 1);
}

void fwl_Object_setCalidad_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // Tested before the gate, so quitting also works during the fades.
    if (Pressed(me, vk_escape)) game_end_direct();
    if (me[slot::permisoPulsar] != 1) return;
    ReadMouse(me);
    ReadKeyboard(me);
    if (Global(global::joystick1) > 0) ReadPad(me, Global(global::port_num1));
    if (Global(global::joystick2) > 0) ReadPad(me, Global(global::port_num2));
    if (me[slot::intro] == 1) Confirm(me);
}

void fwl_Object_setCalidad_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_alpha", 1);
    me.CallNamed("draw_set_colour", c_dkgray);
    me.CallNamed("draw_set_font", font::menu_FNT);
    me.CallNamed("draw_set_halign", fa_center);
    for (const ScreenLine& line : kLines) DrawLine(me, line);
    me.CallNamed("draw_set_colour", c_white);
    // The chosen line is drawn a second time in white over its grey copy; the range check keeps
    // the index inside kLines.
    const int highlighted = me[slot::opcion].Int();
    if (highlighted >= 1 && highlighted <= kLineCount) DrawLine(me, kLines[highlighted - 1]);
    DrawPointerCog(me);
    me[slot::contahowto] -= 2;
    // The notice's x is its left edge, so the centring set above must be undone. It moves 2 pixels
    // left per draw: 1200, then 1198, reaching 0 after 600 draws.
    me.CallNamed("draw_set_halign", fa_left);
    me.Call(fn::draw_text_ext_transformed, me[slot::contahowto], 600, Spanish() ? kNoticeSpanish : kNoticeEnglish,
            100, 100000, 0.5, 0.5, 0);
}
