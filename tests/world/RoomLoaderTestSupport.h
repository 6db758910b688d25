// Helpers of the tests that load rooms through the game loader: a named room
// record, and a fixture that keeps the fixture game and frees the live copies
// of rooms a test made.
#pragma once

#include "world/FormTestSupport.h"

#include "world/Room.h"
#include "world/RoomList.h"

#include <string>
#include <vector>

inline packer::RoomRecord NamedRoom(const std::string& name) {
    packer::RoomRecord room;
    room.name = name;
    return room;
}

class RoomLoaderTest : public FormLoaderTest {
protected:
    // Loads `game` as built so far.
    void LoadGame() {
        Use(game);
        ASSERT_TRUE(Load()) << errors.text;
    }

    // A live copy of definition `room`, freed by FreeLiveRooms.
    CRoomData* LiveCopyOf(int32_t room) {
        auto* live = new CRoomData();
        liveRooms.push_back(live);
        live->CopyFrom(Room_Get(room), true);
        return live;
    }

    // Called first in TearDown: the live copies may point into the definitions.
    void FreeLiveRooms() {
        for (CRoomData* live : liveRooms) {
            live->Free();
            delete live;
        }
        liveRooms.clear();
    }

    packer::FixtureGame game;
    std::vector<CRoomData*> liveRooms;
};
