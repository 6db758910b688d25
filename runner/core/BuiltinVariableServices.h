// What the built-in variables read and write in the subsystems around the
// runtime core: small state records that those subsystems keep current (the
// running room's settings, background slots and views; graphics ids; frame
// statistics; the game header), and the services they install (bounding boxes,
// sprite and background sizes, room changes, events on all instances, input,
// dates, paths, physics). A service left null gives the answer of an absent
// subsystem: getters read 0 (or the empty text), setters change nothing.
#pragma once

#include <cstdint>
#include <ctime>

struct CLiveInstance;
struct CTaggedValue;

inline constexpr int32_t kRoomBackgroundSlots = 8;
inline constexpr int32_t kRoomViewCount = 8;

// One background slot of the running room (the defaults of a reset room).
struct CRoomBackdrop {
    uint8_t visible = 0;
    uint8_t foreground = 0;
    int32_t index = -1;  // background resource
    float x = 0, y = 0;
    uint8_t htiled = 1, vtiled = 1;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
};

// One view of the running room (the defaults of a reset room).
struct CRoomView {
    uint8_t visible = 0;
    float xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
    int32_t surface_id = -1;
};

// The settings of the running room that built-in variables read and write.
// Room entry fills them; before the first room they hold a reset room's values.
struct CurrentRoomSettings {
    int32_t index = -1;       // the current room index, -1 before the first room
    char* caption = nullptr;  // owned (memory manager) or null
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    uint8_t persistent = 0;
    uint32_t colour = 0xC0C0C0;
    uint8_t showColour = 1;
    CRoomBackdrop backgrounds[kRoomBackgroundSlots];
    uint8_t viewsEnabled = 0;
    CRoomView views[kRoomViewCount];
};
extern CurrentRoomSettings g_CurrentRoom;
// Frees the caption and puts the reset room's values back.
void CurrentRoom_Reset();

// Kept by the graphics subsystem.
struct GraphicsVariableState {
    int32_t applicationSurface = -1;  // id of the surface the game draws into
    int32_t viewCurrent = 0;          // index of the view being drawn
    uint32_t multisampleLevels = 0;   // 2, 4, 8, 16 or-ed in for each supported level
};
extern GraphicsVariableState g_GraphicsVariables;

// Kept by the frame loop and the frame statistics.
struct FrameStatistics {
    int32_t fps = 0;                     // frames counted in the last second
    float fpsReal = 0;                   // measured real frame rate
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

    // Rooms and events.
    void (*requestRoomGoto)(int32_t room);
    int32_t (*roomFirst)();
    int32_t (*roomLast)();
    void (*runEventOnAll)(int32_t type, int32_t number);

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
