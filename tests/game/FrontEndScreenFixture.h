// The game's unit fixture with what the title menu and the score screens need
// besides: the real data-structure and JSON built-ins (the leaderboard reply
// is decoded for real), recording stand-ins for the drawing calls the units
// reach by name, and the objects these screens create.
#pragma once

#include "GameUnitFixture.h"
#include "ds/DsFunctions.h"
#include "ds/DsResultMaps.h"
#include "files/JsonFunctions.h"
#include "world/GameGlobals.h"

#include <string>
#include <utility>
#include <vector>

inline constexpr std::array<const char*, 2> kFrontEndNamedDrawing = {"draw_set_halign", "draw_set_blend_mode"};

template <size_t N>
void FrontEndDrawingStandIn(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall(kFrontEndNamedDrawing[N], result, argc, args);
}

class FrontEndScreenTest : public GameUnitTest {
protected:
    void SetUp() override {
        // The real routines first, to put them back over the stand-ins.
        Code_Function_FreeTable();
        RegisterDsFunctions();
        RegisterJsonFunctions();
        std::vector<std::pair<std::string, BuiltinFn>> real;
        for (const char* name : {"ds_map_find_value", "ds_map_exists", "ds_map_destroy", "ds_list_size",
                                 "ds_list_find_value", "ds_list_destroy", "json_decode"}) {
            int32_t id = -1;
            ASSERT_TRUE(Code_Function_Lookup(name, &id)) << name;
            real.emplace_back(name, Code_Function_Row(id)->routine);
        }
        GameUnitTest::SetUp();
        for (const auto& [name, routine] : real) Code_Function_Replace(name.c_str(), routine);
        Code_Function_Register(kFrontEndNamedDrawing[0], &FrontEndDrawingStandIn<0>, -1);
        Code_Function_Register(kFrontEndNamedDrawing[1], &FrontEndDrawingStandIn<1>, -1);
        for (const auto& [index, name] : std::initializer_list<std::pair<int32_t, const char*>>{
                 {fwl::object::MaderFader, "MaderFader"}, {fwl::object::ControlMusica, "ControlMusica"},
                 {fwl::object::MainMenu, "MainMenu"}, {fwl::object::Opciones, "Opciones"},
                 {fwl::object::HighScores, "HighScores"}, {fwl::object::introScores, "introScores"}}) {
            AddGameObject(index, name);
        }
        SetStartUpTables();
        m_savedAsyncLoad = g_AsyncLoad;
        m_savedScore = g_Score;
    }
    void TearDown() override {
        g_AsyncLoad = m_savedAsyncLoad;
        g_Score = m_savedScore;
        GameUnitTest::TearDown();
    }

    // The tables as the start screen leaves them.
    static void SetStartUpTables() {
        fwl::Cell table = Global(fwl::global::puntuaciones);
        fwl::Cell names = Global(fwl::global::dedov_name);
        fwl::Cell scores = Global(fwl::global::dedov_score);
        for (int row = 0; row < 10; ++row) {
            table.Element(row, 0) = "mr.nobody";
            table.Element(row, 1) = 0;
            names.Element(row) = "mr.nobody";
            scores.Element(row) = "0";
        }
        Global(fwl::global::p_name) = "Mr.Nobody";
    }

    // Keys pressed in the coming step (by code); everything else is up.
    void PressKeys(std::vector<double> keys) {
        g_StandIns.answers["keyboard_check_pressed"] = [keys](CTaggedValue& result, const std::vector<double>& args) {
            bool down = false;
            for (double key : keys) down = down || (!args.empty() && args[0] == key);
            TaggedValue_SetReal(&result, down ? 1 : 0);
        };
    }
    void ReleaseKeys() { g_StandIns.answers.erase("keyboard_check_pressed"); }

    // The pointer at (x, y), the left button pressed in this step or not.
    void PointerAt(double x, double y, bool pressed) {
        g_StandIns.AnswerReal("device_mouse_x", x);
        g_StandIns.AnswerReal("device_mouse_y", y);
        g_StandIns.AnswerReal("device_mouse_check_button_pressed", pressed ? 1 : 0);
    }

    // Dedov up and logged on; downloads answer the request id.
    void DedovLoggedOn(double requestId, const char* persona = "Ada Lovelace 2") {
        Global(fwl::global::steamapi) = 1;
        g_StandIns.AnswerReal("dedov_is_user_logged_on", 1);
        g_StandIns.AnswerReal("dedov_download_scores", requestId);
        const std::string name = persona;
        g_StandIns.answers["dedov_get_persona_name"] = [name](CTaggedValue& result, const std::vector<double>&) {
            fwl::Cell cell(&result);
            cell = name.c_str();
        };
    }

    // Delivers a Dedov event map {"id": id, "entries": text} to the handler.
    template <class Handler>
    void DeliverDedovReply(Handler handler, CLiveInstance* to, double id, const char* entries) {
        g_AsyncLoad = DsMap_CreateFromPairs(2, "id", id, nullptr, "entries", 0.0, entries);
        handler(to, to);
        DsMap_DestroyIndex(g_AsyncLoad);
        g_AsyncLoad = -1;
    }

    // The faders alive, with their fade, next room and speed.
    struct Fader {
        std::string fade;
        double nextroom;
        std::string velocidad;
    };
    std::vector<Fader> Faders() const {
        std::vector<Fader> found;
        for (CLiveInstance* fader : InstancesOf(fwl::object::MaderFader)) {
            found.push_back({Slot(fader, fwl::slot::fade).Text(), Slot(fader, fwl::slot::nextroom).Real(),
                             Slot(fader, fwl::slot::velocidad).Text()});
        }
        return found;
    }

    // The texts drawn with draw_text_ext_transformed, in order.
    static std::vector<StandInCall> TextsDrawn() { return g_StandIns.Named("draw_text_ext_transformed"); }

private:
    int32_t m_savedAsyncLoad = -1;
    int32_t m_savedScore = 0;
};
