// What the built-in variables read and write in the subsystems around the
// runtime core: small state records that those subsystems keep current (the
// running room's settings, background slots and views; graphics ids; frame
// statistics; the game header), and the services they install (bounding boxes,
// sprite and background sizes, input,
// dates, paths, physics). A service left null gives the answer of an absent
// subsystem: getters read 0 (or the empty text), setters change nothing.
#pragma once

#include <cstdint>
#include <ctime>

#include "world/Room.h"

struct CLiveInstance;
struct CTaggedValue;

// The room the room, background and view variables act on: the live room
// (Run_Room) while one runs; without one a stand-in record with a reset room's
// values, so that game code running before the first room reads and writes
// harmlessly. Nothing but those variables uses the stand-in: the frame, the
// step and its stages act on the live room alone.
extern CRoomData g_CurrentRoom;
// Frees what the stand-in holds and puts the reset room's values back.
void CurrentRoom_Reset();
// Run_Room, or the stand-in when no room runs.
CRoomData& Room_Current();

// Kept by the graphics subsystem.
struct GraphicsVariableState {
    int32_t viewCurrent = 0;          // index of the view being drawn
    uint32_t multisampleLevels = 0;   // 2, 4, 8, 16 or-ed in for each supported level
};
extern GraphicsVariableState g_GraphicsVariables;

// Kept by the frame loop and the frame statistics.
struct FrameStatistics {
    int32_t fps = 0;                     // frames counted in the last second
    int64_t deltaTimeMicroseconds = 0;   // what the last frame took
};
extern FrameStatistics g_FrameStatistics;

// Taken from the container header when the game loads (texts point into the
// container; they are not owned).
struct GameHeaderInfo {
    uint8_t firstByte = 1;  // bit 0 clear: the game was built for debugging
    int32_t gameId = 0;
    const char* displayName = nullptr;
    const char* projectName = nullptr;
};
extern GameHeaderInfo g_GameHeaderInfo;

struct SpriteSize {
    int32_t width, height, xorigin, yorigin;
};

// The physics variables, in registration order.
enum class PhysicsVariable : int32_t {
    Rotation, PositionX, PositionY, AngularVelocity, LinearVelocityX, LinearVelocityY, SpeedX, SpeedY,
    AngularDamping, LinearDamping, Bullet, FixedRotation, Active, Mass, Inertia, ComX, ComY, Speed, Dynamic,
    Kinematic, Sleeping, PositionXPrevious, PositionYPrevious, CollisionPoints, CollisionX, CollisionY,
    ColNormalX, ColNormalY,
};

struct BuiltinVariableServices {
    // Collision: recomputes the instance's bounding box and clears bbox_dirty.
    void (*computeBoundingBox)(CLiveInstance* instance);
    // Resources: false when the sprite or background does not exist.
    bool (*spriteSize)(int32_t sprite, SpriteSize* out);
    bool (*backgroundSize)(int32_t background, int32_t* width, int32_t* height);


    // Input (device 0 of the mouse).
    int32_t (*mouseRoomX)(int32_t device);
    int32_t (*mouseRoomY)(int32_t device);
    int32_t (*getMouseButton)(int32_t device);
    int32_t (*getMouseLastButton)(int32_t device);
    void (*setMouseButton)(int32_t button, int32_t device);
    void (*setMouseLastButton)(int32_t button, int32_t device);
    int32_t (*getCurrentKey)();
    int32_t (*getLastKey)();
    void (*setCurrentKey)(int32_t key);
    void (*setLastKey)(int32_t key);
    uint16_t (*getLastChar)();
    void (*setLastChar)(uint16_t character);
    const char* (*getKeyboardString)();
    void (*setKeyboardString)(const char* text);

    // Files and dates. currentTime follows the date functions' time-zone
    // setting; without it the local time is read.
    bool (*currentTime)(std::tm* out);
    char* (*tempDirectory)();  // a new text the caller frees, or null
    const char* (*executablePath)();
    const char* (*savePrePend)();

    // Physics: called only for an instance that has a body.
    bool (*physicsGet)(CLiveInstance* instance, PhysicsVariable variable, int32_t flatIndex, CTaggedValue* out);
    bool (*physicsSet)(CLiveInstance* instance, PhysicsVariable variable, const CTaggedValue* value);
};
extern BuiltinVariableServices g_BuiltinVariableServices;
