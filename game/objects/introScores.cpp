// introScores: the score entry after a game. A name of up to 12 characters is
// typed on a 4 x 10 grid with keys, pointer or pad; on "ok" the score goes up
// to the Dedov leaderboard, replaces the lowest row of the local table when it
// beats it, and the screen fades to the score tables. A score of 0 skips the
// entry.
#include "common/ScoreText.h"
#include "common/PointerCog.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

// Runs a name entry screen around three instance slots: opcion is the chosen cell, seleccion the
// press of the current step, intro the confirmed state. Create fills the grid of character codes
// and starts the alarms. While the score is above zero and intro is 0, Step passes pointer, key
// and pad input through EnterName, whose PressCell edits nombre or sets intro. The following step
// runs StoreScore, which zeroes the score, and a score of zero makes Step create the fader to the
// score tables. Draw reads the same slots.
constexpr int kCells = 40;
constexpr int kColumns = 10;
constexpr int kDeleteCell = 38;
constexpr int kOkCell = 39;
constexpr int kMaxNameLength = 12;
constexpr int kTableRows = 10;
constexpr double kStickThreshold = 0.8;
constexpr int kPadRescanSteps = 120;


// The character code of grid cell k: A..Z, 0..9, ".", space, "<", space.
constexpr int CellCode(int k) {
    // Cell 0 gives 65, the code of "A", and cell 25 gives 90, "Z". The argument must lie in 0..39,
    // since the last branch indexes a four-entry array with k - 36.
    if (k < 26) return 65 + k;
    // The digits start at cell 26: 22 + 26 is 48, the code of "0", and 22 + 35 is 57, the code of
    // "9".
    if (k < 36) return 22 + k;
    constexpr int kLast[] = {46, 32, 60, 32};
    return kLast[k - 36];
}

// The pointer's row bands, strictly inside.
constexpr double kBandTop[] = {295, 395, 495, 595};
// The bands match the key rectangles of DrawKeyboard, whose tops are 295 + 100 * row and whose
// height is 75, so row 1 spans 395 to 470. Change both together.
constexpr double kBandBottom[] = {370, 470, 570, 670};

// The common result of keyboard and pad, so that Apply alone holds the rules for moving through
// the grid.
enum class Move { None, Up, Down, Right, Left, Press };

bool KeyPressed(const Unit& me, const ValueView& key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }
bool KeyPressed(const Unit& me, int key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }

// The first match wins, so up and right pressed in the same step move the choice up and not
// sideways.
Move KeyMove(const Unit& me) {
    if (KeyPressed(me, Global(global::teclaArriba1)) || KeyPressed(me, vk_up)) return Move::Up;
    if (KeyPressed(me, Global(global::teclaAbajo1)) || KeyPressed(me, vk_down)) return Move::Down;
    if (KeyPressed(me, Global(global::teclaDerecha1)) || KeyPressed(me, vk_right)) return Move::Right;
    if (KeyPressed(me, Global(global::teclaIzquierda1)) || KeyPressed(me, vk_left)) return Move::Left;
    if (KeyPressed(me, vk_enter) || KeyPressed(me, Global(global::teclaDisparo1)) || KeyPressed(me, vk_space)) {
        return Move::Press;
    }
    return Move::None;
}

// Without a bound pad the result is None. Buttons count at the step they go down, whereas the
// stick counts as long as it is tilted past the threshold.
Move PadMove(const Unit& me) {
    if (!(Global(global::joystick1) > 0)) return Move::None;
    const Value device = Global(global::port_num1);
    const auto pressed = [&](int button) { return me.Call(fn::gamepad_button_check_pressed, device, button) > 0.5; };
    const double vertical = me.Call(fn::gamepad_axis_value, device, gp_axislv);
    const double horizontal = me.Call(fn::gamepad_axis_value, device, gp_axislh);
    if (pressed(gp_padu) || RealLess(vertical, -kStickThreshold)) return Move::Up;
    if (pressed(gp_padd) || RealGreater(vertical, kStickThreshold)) return Move::Down;
    if (pressed(gp_padr) || RealGreater(horizontal, kStickThreshold)) return Move::Right;
    if (pressed(gp_padl) || RealLess(horizontal, -kStickThreshold)) return Move::Left;
    if (pressed(gp_face1) || pressed(gp_face2)) return Move::Press;
    return Move::None;
}

// Moves wrap round the grid. Up from cell 3 gives -7, then 33, the same column in the bottom row;
// down from 33 gives 43, then 3. Right and left run on across row ends and join cell 39 to cell 0.
void Apply(const Unit& me, Move move) {
    Cell option = me[slot::opcion];
    switch (move) {
        case Move::Up:
            option -= 10;
            if (option < 0) option += kCells;
            break;
        case Move::Down:
            option += 10;
            if (option > kCells - 1) option -= kCells;
            break;
        case Move::Right:
            option += 1;
            if (option > kCells - 1) option = 0;
            break;
        case Move::Left:
            option -= 1;
            if (option < 0) option = kCells - 1;
            break;
        case Move::Press: me[slot::seleccion] = 1; break;
        case Move::None: break;
    }
}

// Turns the pointer's place in the view into a cell; outside the bands opcion is left to the keys
// and the pad. At mx 400, 250 * 10 / 880 is 2.84, which rounds to column 3, and row 2 adds 20 for
// cell 23.
void PointAtCell(const Unit& me) {
    const double mx = me.Call(fn::device_mouse_x, 0).Real() - me.Get(var::view_xview, 0).Real();
    const double my = me.Call(fn::device_mouse_y, 0).Real() - me.Get(var::view_yview, 0).Real();
    if (!(mx > 100 && mx < 980)) return;
    for (int row = 0; row < 4; ++row) {
        if (my > kBandTop[row] && my < kBandBottom[row]) {
            me[slot::opcion] = me.Call(fn::round, (mx - 150) * 10 / 880).Real() + 10 * row;
            return;
        }
    }
}

// The ok and delete cells are tested before the append, so their own codes, a space and "<", do
// not end up in the name. An empty name is confirmed as p_name, and delete on an empty name does
// nothing.
void PressCell(const Unit& me) {
    Cell name = me[slot::nombre];
    const int cell = me[slot::opcion].Int();
    if (cell == kOkCell) {
        if (name == "") name = Global(global::p_name);
        me[slot::intro] = 1;
    } else if (cell == kDeleteCell) {
        const Value length = me.Call(fn::string_length, name);
        if (length > 0) name = me.Call(fn::string_delete, name, length, 1);
    } else if (me.Call(fn::string_length, name) < kMaxNameLength) {
        name = Concat(name, me.Call(fn::chr, me[slot::teclado].At(cell)));
    }
}

void EnterName(const Unit& me) {
    // Clearing the press first makes one press act for one step; otherwise the same character
    // would be added again in the next.
    me[slot::seleccion] = 0;
    PointAtCell(me);
    if (me.Call(fn::device_mouse_check_button_pressed, 0, mb_left) > 0.5) me[slot::seleccion] = 1;
    Apply(me, KeyMove(me));
    Apply(me, PadMove(me));
    // The pointer formula can leave the grid: mx 101 in the top row gives -0.56, which rounds to
    // -1. The clamp to 0..39 has to come before PressCell indexes the grid.
    me[slot::opcion] = me.Call(fn::min, me.Call(fn::max, 0, me[slot::opcion]), kCells - 1);
    if (me[slot::seleccion] == 1) PressCell(me);
}

// The new score replaces the uppermost of the lowest rows, and only when it
// is strictly higher than that row's score.
void StoreScore(const Unit& me) {
    const Value score = me.Get(var::score);
    if (Global(global::steamapi) == 1 && me.Call(fn::dedov_is_user_logged_on) > 0.5) {
        me.Call(fn::dedov_upload_score, "trvscores", me.Call(fn::real, score));
    }
    Cell table = Global(global::puntuaciones);
    bool beatsOne = false;
    for (int i = 0; i < kTableRows; ++i) beatsOne = beatsOne || table.At(i, 1) < score.Real();
    if (beatsOne) {
        double best = score;
        int lowest = -1;
        for (int k = 0; k < kTableRows; ++k) {
            if (RealGreater(best, table.At(k, 1))) {
                best = table.At(k, 1);
                lowest = k;
            }
        }
        if (lowest >= 0) {
            table.Element(lowest, 0) = me[slot::nombre];
            table.Element(lowest, 1) = score;
            // Alarm 0 sorts the changed table, and since intro is already set it also saves it.
            me.Set(var::alarm, 1, 0);
        }
    }
    // A zero score sends the next Step to the fade branch, which is tested before intro, so the
    // score is not stored twice. The table row must be written before this.
    me.Set(var::score, 0);
}

// A text over its black shadow, the shadow (dx, dy) away.
void DrawShadowedText(const Unit& me, double x, double y, double dx, double dy, const ValueView& text,
                      double separation) {
    // The shadow is drawn first so that the white copy covers it. The colour stays white
    // afterwards, which is why DrawKeyboard sets yellow again for each cell.
    me.CallNamed("draw_set_colour", c_black);
    me.Call(fn::draw_text_ext_transformed, x + dx, y + dy, text, separation, 1000, 1, 1, 0);
    me.CallNamed("draw_set_colour", c_white);
    me.Call(fn::draw_text_ext_transformed, x, y, text, separation, 1000, 1, 1, 0);
}

Value Message(const Unit& me) {
    const Value score = PaddedScore(me, me.Get(var::score));
    const bool spanish = Global(global::idioma) == 1;
    const bool onePlayer = Global(global::jugadores) == 1;
    const char* head = onePlayer ? (spanish ? "tu puntuacion: " : "your score ")
                                 : (spanish ? "vuestra puntuacion: " : "your score ");
    const char* prompt = onePlayer ? (spanish ? "#introduce tu nombre:#" : "#insert your name:#")
                                   : (spanish ? "#nombra a tu equipo:#" : "#name your team:#");
    Value text = Concat(Concat(Concat(Value(head), score), prompt), me[slot::nombre]);
    // The closing character is the cursor: Alarm 1 flips parpadeo between 1 and -1 every 10 steps,
    // which switches between the two glyphs.
    return Concat(text, me[slot::parpadeo] > 0 ? "}" : "{");
}

void DrawKeyboard(const Unit& me) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int k = kColumns * row + col;
            const double left = 100 + 90 * col;
            const double top = 295 + 100 * row;
            me.CallNamed("draw_set_colour", c_yellow);
            me.CallNamed("draw_set_alpha", 0.2);
            me.Call(fn::draw_roundrect_ext, left, top, left + 70, top + 75, 15, 15, false);
            me.CallNamed("draw_set_alpha", 0.4);
            me.Call(fn::draw_roundrect_ext, left, top, left + 70, top + 75, 15, 15, true);
            me.CallNamed("draw_set_alpha", 1);
            const Value label = me.Call(fn::chr, me[slot::teclado].At(k));
            DrawShadowedText(me, 135 + 90 * col, 290 + 100 * row, -5, -5, label, 60);
            // The character of the ok cell is a space, so the label drawn just before leaves the
            // key empty for this text.
            if (k == kOkCell) DrawShadowedText(me, 135 + 90 * col, 290 + 100 * row, -5, -5, Value("ok"), 60);
        }
    }
}

// Splits the cell number by repeated subtraction: 27 becomes column 7 and row 2, which puts the
// highlight at 730, 495, exactly over the key drawn there.
void DrawSelection(const Unit& me) {
    int col = me[slot::opcion].Int();
    int row = 0;
    while (col > 9) {
        col -= 10;
        row += 1;
    }
    me.CallNamed("draw_set_colour", c_yellow);
    me.CallNamed("draw_set_alpha", 0.4);
    // A random choice between additive and normal blending at each draw makes the highlight
    // flicker. The normal mode is restored below because the setting would carry over to later
    // drawing.
    me.CallNamed("draw_set_blend_mode", me.CallNamed("choose", bm_add, bm_normal));
    const double left = 100 + 90 * col;
    const double top = 295 + 100 * row;
    me.Call(fn::draw_roundrect_ext, left, top, left + 70, top + 75, 15, 15, false);
    me.CallNamed("draw_set_alpha", 1);
    me.CallNamed("draw_set_blend_mode", bm_normal);
}


}  // namespace

void fwl_Object_introScores_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double fader = instance_create_direct(static_cast<float>(me.Get(var::x).Real()),
                                                static_cast<float>(me.Get(var::y).Real()), object::MaderFader);
    SetSlotOf(fader, slot::fade, "out");
    SetSlotOf(fader, slot::velocidad, "rapido");
    me.Set(var::keyboard_string, "");
    instance_create_direct(1, 1, object::ControlMusica);
    // This first sort runs with intro still 0, so it orders the table without saving it.
    me.Set(var::alarm, 1, 0);
    me.Set(var::alarm, 10, 1);
    // Pads plugged in on this screen are found as on the title menu.
    me.Set(var::alarm, kPadRescanSteps, 2);
    me[slot::parpadeo] = 1;
    me[slot::rotamouse] = 0;
    // The remembered name is offered again, reduced to its letters; the placeholder name starts
    // the entry empty.
    if (Global(global::p_name) != "mr.nobody") me[slot::nombre] = me.Call(fn::string_letters, Global(global::p_name));
    else me[slot::nombre] = "";
    me[slot::intro] = 0;
    me[slot::seleccion] = 0;
    me[slot::opcion] = 0;
    Cell grid = me[slot::teclado];
    for (int k = 0; k < kCells; ++k) grid.Element(k) = CellCode(k);
}

// Sorts the local table by descending score; equal scores keep their order.
// Once a name has been confirmed the sorted table is saved at once, so that a
// player who closes the program at the score tables keeps the new row.
void fwl_Object_introScores_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    Cell table = Global(global::puntuaciones);
    const int rows = me.Call(fn::array_height_2d, table).Int();
    for (int i = 0; i < rows; ++i) {
        // Each pass sinks the lowest remaining score to the end, so the next can stop one row
        // earlier: with 10 rows the first pass runs j from 1 to 9, the second to 8.
        for (me[slot::j] = 1; me[slot::j] < rows - i; me[slot::j] += 1) {
            const int j = me[slot::j].Int();
            if (table.At(j - 1, 1) < table.At(j, 1)) {
                const Value name = table.At(j - 1, 0);
                const Value score = table.At(j - 1, 1);
                table.Element(j - 1, 0) = table.At(j, 0);
                table.Element(j - 1, 1) = table.At(j, 1);
                table.Element(j, 0) = name;
                table.Element(j, 1) = score;
            }
        }
    }
    if (me[slot::intro] != 0) me.Script(script::PlindoEncrypt_save);
}

void fwl_Object_introScores_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::alarm, 10, 1);
    me[slot::parpadeo] *= -1;
}

// Rescans the pads every 120 steps.
void fwl_Object_introScores_Alarm_2(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Script(script::joyset);
    me.Set(var::alarm, kPadRescanSteps, 2);
}

void fwl_Object_introScores_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (!RealGreater(me.Get(var::score), 0)) {
        const double fader = instance_create_direct(static_cast<float>(me.Get(var::view_xview, 0).Real()),
                                                    static_cast<float>(me.Get(var::view_yview, 0).Real()),
                                                    object::MaderFader);
        SetSlotOf(fader, slot::fade, "in");
        SetSlotOf(fader, slot::nextroom, room::scorex);
        SetSlotOf(fader, slot::velocidad, "rapido");
    } else if (me[slot::intro] != 0) {
        StoreScore(me);
    } else {
        EnterName(me);
    }
}

void fwl_Object_introScores_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_font", font::menu_FNT);
    // Alignment 1 centres text on x, so a label at 135 + 90 * col sits in the middle of a key that
    // starts at 100 + 90 * col and is 70 wide.
    me.CallNamed("draw_set_halign", 1);
    DrawShadowedText(me, 550, 40, -5, 5, Message(me), 80);
    DrawKeyboard(me);
    DrawSelection(me);
    DrawPointerCog(me);
}
