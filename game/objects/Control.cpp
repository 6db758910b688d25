// Control: the level controller in every level room. It skips drawing while
// the real frame rate is low, wakes the instances around the view, counts down
// to the boss music, and owns the pause: the pause menu (resume, options, end
// the game) and the game-over menu (retry, give up). While paused it shows the
// frozen level, blurred once when the pause begins and drawn in gray with film
// grain under the highlighted entry and a cog cursor. The frozen picture is the
// second blur surface itself, kept until the pause ends: nothing is copied or
// made while the pause lasts.
#include "common/PointerCog.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kStickThreshold = 0.8;
constexpr double kSmoothFrameRate = 50;
constexpr int kLevelBackgrounds = 7;  // the level rooms' background layers 0..6

constexpr int kPauseEntries = 3;
constexpr int kGameOverEntries = 2;
constexpr int kResume = 1;
constexpr int kOptions = 2;
constexpr int kEndGame = 3;
constexpr int kRetry = 1;
constexpr int kGiveUp = 2;

constexpr double kBossCountdown = 9900;
// Put into musicaboss once the boss music is asked for. It is a number, not a flag: the countdown
// goes on from here, so the request would come again after another 100001 unpaused steps.
constexpr double kBossMusicPlayed = 100000;
constexpr double kMusicScores = 8;
constexpr double kMusicBossFinal = 6;
constexpr double kMusicBoss = 9;

// The menus' texts: Spanish and English.
struct Words {
    const char* spanish;
    const char* english;
};
constexpr Words kPauseTitle = {"PAUSA", "PAUSE"};
constexpr Words kPauseEntry[kPauseEntries] = {
    {"CONTINUAR", "RESUME"}, {"OPCIONES", "OPTIONS"}, {"FINALIZAR JUEGO", "END GAME"}};
constexpr char kGameOverTitle[] = "GAME OVER";
constexpr Words kGameOverEntry[kGameOverEntries] = {{"REINTENTAR", "RETRY"}, {"ABANDONAR", "GIVE UP"}};
// Heights at which the entries are drawn. ReadPauseMenu and ReadGameOverMenu repeat these numbers
// in their kTops tables, so moving an entry means changing both, or the mouse would pick by the
// old places.
constexpr double kPauseEntryY[kPauseEntries] = {250, 400, 550};
constexpr double kGameOverEntryY[kGameOverEntries] = {300, 500};

const char* InLanguage(const Words& words) { return Global(global::idioma) == 1 ? words.spanish : words.english; }

// The view 0 rectangle the controller works in.
struct ViewBox {
    double x, y, w, h;
    double CentreX() const { return x + w * 0.5; }
};
ViewBox ViewOf(const Unit& me) {
    return {me.Get(var::view_xview, 0), me.Get(var::view_yview, 0), me.Get(var::view_wview, 0),
            me.Get(var::view_hview, 0)};
}

bool KeyPressed(const Unit& me, const ValueView& key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }
bool KeyPressed(const Unit& me, int key) { return me.Call(fn::keyboard_check_pressed, key) > 0.5; }
bool PadPressed(const Unit& me, const ValueView& port, int button) {
    return me.Call(fn::gamepad_button_check_pressed, port, button) > 0.5;
}

// Each call flips the state, so two triggers in one step, such as Start on both pads, cancel out.
void TogglePause(const Unit& me) { me[slot::pausa] = me[slot::pausa] == 1 ? 0 : 1; }

// Wakes what lies within 100 pixels to the sides of the view and 1000 above or below it: with
// view.x 500 and view.w 1000 the region runs from 400 to 1600. The final true selects the inside.
void ActivateViewRegion(const Unit& me, const ViewBox& view) {
    me.Call(fn::instance_activate_region, view.x - 100, view.y - 1000, view.w + 200, view.h + 2000, true);
}

void SetLevelBackgroundsVisible(const Unit& me, bool visible) {
    for (int layer = 0; layer < kLevelBackgrounds; ++layer) me.Set(var::background_visible, visible, layer);
}

void DeleteScreenshot(const Unit& me) {
    if (me.Call(fn::sprite_exists, me[slot::screenshot]) > 0.5) me.Call(fn::sprite_delete, me[slot::screenshot]);
}

// A freed surface's id is forgotten: the runner may give it to another surface later.
void FreeSurface(const Unit& me, int32_t surface) {
    // The argument is a slot index, not a surface id. Surfaces are volatile and can vanish by
    // themselves, so existence is checked before freeing.
    if (me.Call(fn::surface_exists, me[surface]) > 0.5) me.Call(fn::surface_free, me[surface]);
    me[surface] = -1;
}

void FreeSurfaces(const Unit& me) {
    FreeSurface(me, slot::surface1);
    FreeSurface(me, slot::surface2);
}

// Surfaces and duplicated sprites outlive the instance that made them, so this runs when the pause
// ends and also on destroy, room end and game end. After the first run the surface slots hold -1,
// and later runs find nothing to free there.
void FreePicture(const Unit& me) {
    DeleteScreenshot(me);
    FreeSurfaces(me);
}

// A fader made during the pause is active although the level sleeps: FreezePicture's deactivation
// touched just the instances existing then.
void CreateFader(const Unit& me, const ViewBox& view, double nextRoom) {
    const double fader =
        instance_create_direct(static_cast<float>(view.x), static_cast<float>(view.y), object::MaderFader);
    SetSlotOf(fader, slot::fade, "in");
    SetSlotOf(fader, slot::nextroom, nextRoom);
}

void SetMusicFades(const char* speed) {
    Global(global::fadeMusicaIN) = speed;
    Global(global::fadeMusicaOUT) = speed;
}

// The region around the view wakes every fourth step; the boss music starts when the countdown runs out.
void RunLevel(const Unit& me, const ViewBox& view) {
    me[slot::contaActiva] += 1;
    if (me[slot::contaActiva] > 3) {
        me[slot::contaActiva] = 0;
        ActivateViewRegion(me, view);
        // The boss can be well outside the woken region, so it is woken by id. Create clears
        // jefeactivado, which keeps a jefeID left from an earlier level from being used here.
        if (Global(global::jefeactivado) == 1) me.Call(fn::instance_activate_object, Global(global::jefeID));
    }
    me[slot::musicaboss] -= 1;
    if (me[slot::musicaboss] < 0) {
        me[slot::musicaboss] = kBossMusicPlayed;
        SetMusicFades("lento");
        Global(global::musicaSiguiente) = Global(global::fase) == "final" ? kMusicBossFinal : kMusicBoss;
    }
}

// Gathers the step's reasons to pause or resume into pausa; Step then acts on the result. The
// pausaSincronizada test must stay last: its 0 overrides the triggers above and forces the game to
// run, once, since it goes straight back to 1.
void ReadPauseTriggers(const Unit& me) {
    if (me[slot::pausame] == 1 && me[slot::pausa] == 0) {
        me[slot::pausa] = 1;
        me[slot::pausame] = 0;
        me[slot::endgame] = 0;
    }
    if (me.Call(fn::os_is_paused) > 0.5) me[slot::pausa] = 1;
    if (Global(global::joystick1) > 0 && PadPressed(me, Global(global::port_num1), gp_start)) TogglePause(me);
    if (Global(global::joystick2) > 0 && Global(global::jugadores) == 2 &&
        PadPressed(me, Global(global::port_num2), gp_start)) {
        TogglePause(me);
    }
    // opciones is 4 while the options screen is closed, so the pause key does not end the pause
    // underneath that screen.
    if (KeyPressed(me, Global(global::teclaPausa)) && me[slot::opciones] == 4) TogglePause(me);
    if (Global(global::pausaSincronizada) == 0) {
        me[slot::pausa] = 0;
        Global(global::pausaSincronizada) = 1;
    }
}

// io_clear drops the input that opened the pause, so it does not carry over into the menu, and
// permisoPulsar keeps the menu from being read until alarm 2, 90 steps on. This repeats on each
// paused step until FreezePicture sets contaPausa, and the wait counts from the last repeat.
void EnterPause(const Unit& me) {
    me[slot::pausame] = 0;
    me.Call(fn::io_clear);
    me[slot::opcionPausa] = 1;
    me[slot::permisoPulsar] = 0;
    me.Set(var::alarm, 90, 2);
}

// Undoes FreezePicture. JugadorId is woken by id because the region may not hold it. contaPausa
// must return to 0, or Step would come here again on the next step and the next pause would freeze
// no new picture.
void LeavePause(const Unit& me, const ViewBox& view) {
    me[slot::pausame] = 0;
    FreePicture(me);
    ActivateViewRegion(me, view);
    me.Call(fn::instance_activate_object, Global(global::JugadorId));
    With(me, object::FondoMar1, [](const Unit& sea) { sea.Call(fn::instance_activate_object, object::FondoMar1); });
    me[slot::contaPausa] = 0;
    SetLevelBackgroundsVisible(me, true);
}

// intro carries a pad's confirm from ReadMenuPad, which runs after this test, so a pad press acts
// one step later than a key. The mouse counts on release, wherever the pointer is, and confirms
// the current highlight.
bool ConfirmPressed(const Unit& me) {
    return KeyPressed(me, Global(global::teclaDisparo1)) || KeyPressed(me, vk_enter) || KeyPressed(me, vk_space) ||
           me.Call(fn::device_mouse_check_button_released, 0, mb_left) > 0.5 || me[slot::intro] == 1;
}

// One entry up or down, wrapping over `entries` when asked.
void MoveEntry(const Unit& me, int by, int entries, bool wrap) {
    // Without wrap the entry may leave 1..entries for a moment; WrapEntry brings it back at the
    // end of ReadMenuMoves. With two entries and both pads pressing up from 1, unwrapped moves
    // reach -1, which ends as 2, while wrapping each move gives 2 and then 1.
    Cell entry = me[slot::opcionPausa];
    entry += by;
    if (!wrap) return;
    if (entry < 1) entry = entries;
    if (entry > entries) entry = 1;
}

void WrapEntry(const Unit& me, int entries) {
    Cell entry = me[slot::opcionPausa];
    if (entry < 1) entry = entries;
    if (entry > entries) entry = 1;
}

// A pad moves the highlight (the stick every step it is held) and a face button asks to confirm.
void ReadMenuPad(const Unit& me, const ValueView& port, int entries, bool wrap) {
    // The vertical axis is negative when the stick is pushed up. Up is tested first, so it wins
    // when both directions are reported.
    const double stick = me.Call(fn::gamepad_axis_value, port, gp_axislv);
    if (PadPressed(me, port, gp_padu) || stick < -kStickThreshold) {
        MoveEntry(me, -1, entries, wrap);
    } else if (PadPressed(me, port, gp_padd) || stick > kStickThreshold) {
        MoveEntry(me, 1, entries, wrap);
    }
    if (PadPressed(me, port, gp_face1) || PadPressed(me, port, gp_face2)) me[slot::intro] = 1;
}

// The second pad counts in two-player games alone. Keys move without wrapping, since the final
// WrapEntry turns 0 into the last entry and entries + 1 into the first.
void ReadMenuMoves(const Unit& me, int entries, bool wrapPads) {
    if (Global(global::joystick1) > 0) ReadMenuPad(me, Global(global::port_num1), entries, wrapPads);
    if (Global(global::joystick2) > 0 && Global(global::jugadores) == 2) {
        ReadMenuPad(me, Global(global::port_num2), entries, wrapPads);
    }
    if (KeyPressed(me, Global(global::teclaAbajo1)) || KeyPressed(me, vk_down)) {
        MoveEntry(me, 1, entries, false);
    } else if (KeyPressed(me, Global(global::teclaArriba1)) || KeyPressed(me, vk_up)) {
        MoveEntry(me, -1, entries, false);
    }
    WrapEntry(me, entries);
}

// Entries count from 1, the table from 0: with tops 250, 400 and 550 a pointer at 420 gives entry
// 2. The bands are 100 high with open ends, so in the gap from 350 to 400 the highlight stays as
// it was.
void HoverEntry(const Unit& me, double my, const double* entryTops, int entries) {
    for (int entry = 0; entry < entries; ++entry) {
        if (my > entryTops[entry] && my < entryTops[entry] + 100) me[slot::opcionPausa] = entry + 1;
    }
}

// Resume just clears pausa; LeavePause follows in the next step, because Step tests for it before
// reading the menu.
void ConfirmPauseEntry(const Unit& me, const ViewBox& view) {
    switch (me[slot::opcionPausa].Int()) {
        case kResume:
            me[slot::pausa] = 0;
            break;
        case kOptions: {
            const double options = instance_create_direct(static_cast<float>(view.CentreX()),
                                                          static_cast<float>(view.y), object::Opciones);
            SetSlotOf(options, slot::padre, me.Id());
            // A value other than 4 stops Step from reading this menu, so input meant for the
            // options screen does not also move the highlight here. The menu returns when opciones
            // is 4 again.
            me[slot::opciones] = 0;
            break;
        }
        case kEndGame:
            // Ending takes two confirms: the first sets endgame, which turns the entry red in
            // DrawHighlight, and the second leaves. Moving to another entry clears endgame in
            // ReadPauseMenu, so the question starts over.
            if (me[slot::endgame] == 0) {
                me[slot::endgame] = 1;
            } else {
                Global(global::musicaSiguiente) = 0;
                SetMusicFades("normal");
                CreateFader(me, view, room::portada);
            }
            break;
        default:
            break;
    }
}

void ConfirmGameOverEntry(const Unit& me, const ViewBox& view) {
    switch (me[slot::opcionPausa].Int()) {
        case kRetry: {
            // A retry costs half the score, rounded down (1501 becomes 750), and zeroes the
            // globals listed below before the fader leads back into the same room.
            me.Set(var::score, me.Call(fn::floor, me.Get(var::score).Real() * 0.5));
            for (const int32_t weapon : {global::superDisparo, global::triShoot, global::minas, global::vortex,
                                         global::cobete, global::sbombas, global::teslaRay, global::teslaDrone1,
                                         global::teslaDrone2}) {
                Global(weapon) = 0;
            }
            const Value room = me.Get(var::room);
            CreateFader(me, view, room);
            me.Script(script::cambiaMusica, room);
            SetMusicFades("normal");
            break;
        }
        case kGiveUp:
            CreateFader(me, view, room::enterScores);
            Global(global::musicaSiguiente) = kMusicScores;
            SetMusicFades("rapido");
            break;
        default:
            break;
    }
}

void ReadPauseMenu(const Unit& me, const ViewBox& view, double mx, double my) {
    // Confirm comes before the moves, so it acts on the entry highlighted up to now. intro is
    // cleared before acting, or a single pad press would confirm again on the next step.
    if (ConfirmPressed(me)) {
        me[slot::intro] = 0;
        ConfirmPauseEntry(me, view);
    }
    if (mx > 300 && mx < 800) {
        constexpr double kTops[kPauseEntries] = {250, 400, 550};
        HoverEntry(me, my, kTops, kPauseEntries);
    }
    ReadMenuMoves(me, kPauseEntries, true);
    if (me[slot::opcionPausa] != kEndGame) me[slot::endgame] = 0;
}

void ReadGameOverMenu(const Unit& me, const ViewBox& view, double mx, double my) {
    if (ConfirmPressed(me)) {
        me[slot::intro] = 0;
        ConfirmGameOverEntry(me, view);
    }
    if (mx > 500 && mx < 900) {
        constexpr double kTops[kGameOverEntries] = {300, 500};
        HoverEntry(me, my, kTops, kGameOverEntries);
    }
    ReadMenuMoves(me, kGameOverEntries, false);
}

void ReadMenu(const Unit& me, const ViewBox& view) {
    // The pointer comes in room coordinates, while the menu columns are relative to the view: with
    // view.x 1000 a pointer at 1450 gives 450, inside the pause menu's 300 to 800.
    const double mx = me.Call(fn::device_mouse_x, 0).Real() - view.x;
    const double my = me.Call(fn::device_mouse_y, 0).Real() - view.y;
    if (me[slot::gameover] == 0) {
        ReadPauseMenu(me, view, mx, my);
    } else {
        ReadGameOverMenu(me, view, mx, my);
    }
}

// One blur pass: `source` drawn through `shader` into a new surface of w x h.
double BlurPass(const Unit& me, const ValueView& source, int32_t shader, double w, double h, double blurSize) {
    // The caller owns the returned surface. Uniforms go to the active shader, so shader_set must
    // come before they are set. Shader and target are both reset, or later drawing would be
    // blurred or land in this surface.
    const Value target = me.Call(fn::surface_create, w, h);
    me.CallNamed("surface_set_target", target);
    me.Call(fn::draw_clear_alpha, c_gray, 1);
    const Value sigma = me.Call(fn::shader_get_uniform, shader, "sigma");
    const Value size = me.Call(fn::shader_get_uniform, shader, "blurSize");
    me.Call(fn::shader_set, shader);
    me.Call(fn::shader_set_uniform_f, sigma, 2.001);
    me.Call(fn::shader_set_uniform_f, size, blurSize);
    me.Call(fn::draw_surface, source, 0, 0);
    me.Call(fn::shader_reset);
    me.CallNamed("surface_reset_target");
    return target;
}

// The frame the pause begins: the finished picture, blurred both ways, is kept
// in the second surface and the level sleeps.
void FreezePicture(const Unit& me, const ViewBox& view) {
    // This runs in the Draw GUI End event, when the application surface already holds the frame
    // with the plain menu from Draw_0, so title and entries are blurred into the picture too.
    const Value application = me.Get(var::application_surface);
    const double w = me.Call(fn::surface_get_width, application);
    const double h = me.Call(fn::surface_get_height, application);
    me[slot::surface1] = BlurPass(me, application, shader::shd_hoz_blur, w, h, 0.5 / view.h);
    me[slot::surface2] = BlurPass(me, me[slot::surface1], shader::shd_vert_blur, w, h, 0.5 / view.w);
    FreeSurface(me, slot::surface1);
    // true spares the controller itself, and KontrolMusica is woken again so that it goes on
    // running during the pause. The room draws its backgrounds without any instance, so they have
    // to be hidden separately below.
    me.Call(fn::instance_deactivate_all, true);
    me.Call(fn::instance_activate_object, Global(global::KontrolMusica));
    me[slot::contaPausa] = 1;
    SetLevelBackgroundsVisible(me, false);
}

// Leaves the menu font, centred alignment, full alpha and black colour set; the entries that
// DrawPlainMenu draws next rely on that.
void DrawTitleAndRule(const Unit& me, const ViewBox& view, const char* title) {
    me.CallNamed("draw_set_font", font::titulo_FNT);
    me.CallNamed("draw_set_halign", fa_center);
    me.CallNamed("draw_set_colour", c_white);
    me.CallNamed("draw_set_alpha", 1);
    me.Call(fn::draw_text, view.CentreX(), 30, title);
    me.Call(fn::draw_line_width, view.CentreX() - 200, 180, view.CentreX() + 200, 180, 4);
    me.CallNamed("draw_set_font", font::menu_FNT);
    me.CallNamed("draw_set_colour", c_black);
}

void DrawGameOverEntry(const Unit& me, const ViewBox& view, int entry) {
    me.Call(fn::draw_text_ext_transformed, view.CentreX() + 200, kGameOverEntryY[entry - 1],
            InLanguage(kGameOverEntry[entry - 1]), 50, 500, 1.4, 1.4, 0);
}

void DrawPauseEntry(const Unit& me, const ViewBox& view, int entry) {
    me.Call(fn::draw_text, view.CentreX(), kPauseEntryY[entry - 1], InLanguage(kPauseEntry[entry - 1]));
}

// The menu as it is captured into the frozen picture.
void DrawPlainMenu(const Unit& me, const ViewBox& view) {
    if (me[slot::gameover] == 0) {
        DrawTitleAndRule(me, view, InLanguage(kPauseTitle));
        for (int entry = 1; entry <= kPauseEntries; ++entry) DrawPauseEntry(me, view, entry);
        return;
    }
    DrawTitleAndRule(me, view, kGameOverTitle);
    for (int entry = 1; entry <= kGameOverEntries; ++entry) DrawGameOverEntry(me, view, entry);
}

void DrawSprite(const Unit& me, int32_t sprite, double x, double y) {
    me.CallNamed("draw_sprite_ext", sprite, -1, x, y, 1, 1, 0, c_white, 1);
}

void DrawFrozenPicture(const Unit& me, const ViewBox& view) {
    const Value noise = me.Call(fn::shader_get_uniform, shader::shd_grayscale, "randoxxx");
    me.Call(fn::shader_set, shader::shd_grayscale);
    me.Call(fn::shader_set_uniform_f, noise, me.CallNamed("random_range", 2, 3));
    if (me.Call(fn::surface_exists, me[slot::surface2]) > 0.5) {
        me.Call(fn::draw_surface_ext, me[slot::surface2], view.x, view.y, Global(global::escalaX),
                Global(global::escalaY), 0, c_white, 1);
    }
    me.Call(fn::shader_reset);
    const double grain = me.CallNamed("random_range", 1.5, 3);
    const double flipX = me.CallNamed("choose", 1, -1);
    const double flipY = me.CallNamed("choose", 1, -1);
    me.CallNamed("draw_sprite_ext", sprite::old_movie, -1, view.CentreX(), view.y + view.h * 0.5, flipX * grain,
                 flipY * grain, 0, c_white, me.CallNamed("random", 1));
}

void DrawPanel(const Unit& me, const ViewBox& view) {
    const double cx = view.CentreX();
    me.CallNamed("draw_set_colour", c_black);
    me.CallNamed("draw_set_alpha", 0.4);
    me.Call(fn::draw_roundrect_ext, cx - 65, 280, cx + 465, 650, 40, 40, false);
    me.CallNamed("draw_set_alpha", 1);
    // Offsets from -3 to 2 both ways draw 36 shifted outlines, which add up to a border about six
    // pixels thick.
    for (int i = -3; i <= 2; ++i) {
        for (int j = -3; j <= 2; ++j) {
            me.Call(fn::draw_roundrect_ext, cx - 65 + i, 280 + j, cx + 465 + i, 650 + j, 40, 40, true);
        }
    }
}

// Draws just the chosen entry, sharp over its blurred copy in the frozen picture, at a random
// alpha from 0.5 to 1 that makes it flicker. Font and alignment are set again because drawing
// state is shared with whatever drew before.
void DrawHighlight(const Unit& me, const ViewBox& view) {
    me.CallNamed("draw_set_font", font::menu_FNT);
    me.CallNamed("draw_set_halign", fa_center);
    me.CallNamed("draw_set_colour", c_white);
    me.CallNamed("draw_set_alpha", me.CallNamed("random", 0.5).Real() + 0.5);
    const bool gameOver = me[slot::gameover] != 0;
    switch (me[slot::opcionPausa].Int()) {
        case 3:
            if (me[slot::endgame] == 1) me.CallNamed("draw_set_colour", c_red);
            DrawPauseEntry(me, view, kEndGame);
            break;
        case 2:
            if (!gameOver) {
                DrawPauseEntry(me, view, kOptions);
                break;
            }
            // The counter runs up to 10 and restarts at -10: in a full round general2 shows for
            // the 10 draws above 0 and general3 for the 11 from -10 to 0.
            me[slot::risaGeneral] += 1;
            if (me[slot::risaGeneral] > 10) me[slot::risaGeneral] = -10;
            DrawSprite(me, me[slot::risaGeneral] > 0 ? sprite::general2_SPR : sprite::general3_SPR, view.x + 300,
                       view.y + 450);
            DrawGameOverEntry(me, view, kGiveUp);
            break;
        case 1:
            if (!gameOver) {
                DrawPauseEntry(me, view, kResume);
                break;
            }
            DrawGameOverEntry(me, view, kRetry);
            DrawSprite(me, sprite::general1_SPR, view.x + 300, view.y + 450);
            break;
        default:
            break;
    }
}


}  // namespace

void fwl_Object_Control_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::cursor_sprite, -1);
    Global(global::DibujaDebug) = 0;
    Global(global::Kontrol) = me.Id();
    Global(global::jefeactivado) = 0;
    for (const int32_t zeroed : {slot::permisoPulsar, slot::pausa, slot::pausame, slot::gameover, slot::contaPausa,
                                 slot::contaActiva, slot::rotamouse, slot::endgame, slot::intro, slot::risaGeneral}) {
        me[zeroed] = 0;
    }
    me[slot::opcionPausa] = 1;
    me[slot::opciones] = 4;
    me[slot::musicaboss] = kBossCountdown;
    me.Set(var::alarm, 60, 2);
    me.Set(var::alarm, 120, 0);
    me[slot::screenshot] = me.Call(fn::sprite_duplicate, sprite::chispa_SPR);
    const double viewW = me.Get(var::view_wview, 0);
    const double viewH = me.Get(var::view_hview, 0);
    me[slot::surface1] = me.Call(fn::surface_create, viewW, viewH);
    me[slot::surface2] = me.Call(fn::surface_create, viewW, viewH);
    // Freeing the pair at once leaves both slots at -1, the empty state in which FreezePicture
    // expects to find them.
    FreeSurfaces(me);
    // Puts the other instances to sleep; RunLevel first wakes those around the view on its fourth
    // step.
    me.Call(fn::instance_deactivate_all, true);
}

void fwl_Object_Control_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other).Script(script::joyset);
}

void fwl_Object_Control_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other).Call(fn::draw_enable_drawevent, true);
}

void fwl_Object_Control_Alarm_2(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::permisoPulsar] = 1;
}

// pausa is the wanted state, contaPausa tells whether the picture is frozen. While they differ the
// pause is starting or ending; once they agree neither branch runs, and a paused menu is read when
// options are closed and alarm 2 has allowed input.
void fwl_Object_Control_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const ViewBox view = ViewOf(me);
    // Below the threshold the drawing is dropped while the steps go on, so a slow machine gives up
    // frames before game speed.
    me.Call(fn::draw_enable_drawevent, me.Get(var::fps_real) >= kSmoothFrameRate);
    if (me[slot::pausa] == 0) RunLevel(me, view);
    ReadPauseTriggers(me);
    if (me[slot::pausa] == 1 && me[slot::contaPausa] == 0) {
        EnterPause(me);
    } else if (me[slot::pausa] == 0 && me[slot::contaPausa] == 1) {
        LeavePause(me, view);
    }
    if (me[slot::pausa] == 1 && me[slot::opciones] == 4 && me[slot::permisoPulsar] == 1) ReadMenu(me, view);
}

void fwl_Object_Control_Destroy_0(CLiveInstance* self, CLiveInstance* other) { FreePicture(Unit(self, other)); }

void fwl_Object_Control_Other_5(CLiveInstance* self, CLiveInstance* other) { FreePicture(Unit(self, other)); }

void fwl_Object_Control_Other_3(CLiveInstance* self, CLiveInstance* other) { FreePicture(Unit(self, other)); }

void fwl_Object_Control_Draw_75(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me[slot::pausa] == 1 && me[slot::contaPausa] == 0) FreezePicture(me, ViewOf(me));
}

void fwl_Object_Control_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me[slot::pausa] != 1) return;
    const ViewBox view = ViewOf(me);
    // The first paused frame: contaPausa turns 1 in Draw_75, which comes after this event, so the
    // plain menu is drawn here for the picture to capture.
    if (me[slot::contaPausa] != 1) {
        DrawPlainMenu(me, view);
        return;
    }
    DrawFrozenPicture(me, view);
    if (me[slot::gameover] == 0) DrawPanel(me, view);
    DrawHighlight(me, view);
    DrawPointerCog(me);
    // The flickering alpha and the highlight's colour are not left to whoever draws next.
    me.CallNamed("draw_set_alpha", 1);
    me.CallNamed("draw_set_colour", c_white);
}
