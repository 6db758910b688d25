// The physics particle built-ins: single particles, groups, region deletes,
// read-outs into buffers and drawing, over the room world's particle layer.
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsList.h"
#include "graphics/DrawState.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"
#include "physics/PhysicsParticles.h"
#include "physics/PhysicsWorld.h"
#include "resources/Sprite.h"
#include "world/PhysicsFunctions.h"
#include "world/Room.h"
#include "world/WorldBuiltinArgs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Args = CTaggedValue*;

// Group begin turns script degrees into radians with this and negates the starting angle as well,
// so 90 is stored as about -1.5708.
constexpr float kDegToRad = kPhysicsPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPhysicsPi;
// Bits that choose what WriteData puts out for a particle. They combine freely: 3 asks for the
// flags and the position, which makes three values per particle. The order of the values is fixed
// by WriteData.
constexpr uint32_t kDataFlags = 1, kDataPosition = 2, kDataVelocity = 4, kDataColour = 8, kDataCategory = 16;

void SetReal(CTaggedValue& r, double value) { TaggedValue_SetReal(&r, value); }
int32_t Int(int32_t n, Args a, int32_t at) { return WorldArg_Rounded(n, a, at); }
float Num(int32_t n, Args a, int32_t at) { return WorldArg_Float(n, a, at); }
// Reads a bit mask or a packed colour. The value goes through int64_t because converting a
// negative double straight to uint32_t is undefined, and int32_t could not hold the upper half:
// 4294967295 passes unchanged and -1 becomes 0xFFFFFFFF.
uint32_t Bits(int32_t n, Args a, int32_t at) {
    return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(WorldArg_Number(n, a, at))));
}

// The room's world, or null after the built-in's own message.
CRoomPhysicsWorld* WorldFor(const char* prefix) {
    // No current room and a room without a world are treated alike. The macro below takes the
    // particle layer from this pointer, so it has to return on null before it does so.
    CRoomPhysicsWorld* world = Run_Room != nullptr ? Run_Room->physicsWorld : nullptr;
    if (world == nullptr) {
        const std::string message = std::string(prefix) + "() The current room does not have a physics world representation";
        Code_Error_Report(message.c_str(), false);
    }
    return world;
}

// Script colours keep red in the lowest byte, so 0x0000FF gives r 255, g 0 and b 0. Alpha arrives
// as a fraction and is cut to a whole number, not rounded: 0.5 gives 127.
ParticleColour ColourOf(uint32_t colour, float alpha) {
    return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
            static_cast<uint8_t>((colour >> 16) & 0xFF), static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0f) & 0xFF)};
}

// A built-in whose body runs with the world; -1 first when it returns a value.
#define PARTICLE_BUILTIN(fn, prefix, returns, body)                                               \
    RUNNER_BUILTIN(fn) {                                                                          \
        CTaggedValue& r = result;                                                                 \
        [[maybe_unused]] const int32_t n = argc;                                                  \
        [[maybe_unused]] const Args a = args;                                                     \
        if (returns) SetReal(r, -1);                                                              \
        CRoomPhysicsWorld* w = WorldFor(prefix);                                                  \
        if (w == nullptr) return;                                                                 \
        CParticleSystem& ps = w->Particles();                                                     \
        (void)ps;                                                                                 \
        body                                                                                      \
    }

// Position and velocity come in pixels and are stored in metres: with a scale of 0.1, x 50 becomes
// 5. The body is a macro argument, so its commas must stay inside parentheses, as the braced pairs
// do here within the SetReal call; a bare one would split the argument.
PARTICLE_BUILTIN(F_Create, "physics_particle_create", true, {
    const float s = w->Scale();
    SetReal(r, ps.Create(Bits(n, a, 0), {Num(n, a, 1) * s, Num(n, a, 2) * s}, {Num(n, a, 3) * s, Num(n, a, 4) * s},
                         ColourOf(Bits(n, a, 5), Num(n, a, 6)), Int(n, a, 7)));
})
PARTICLE_BUILTIN(F_Delete, "physics_particle_delete", false, { ps.Delete(Int(n, a, 0)); })
PARTICLE_BUILTIN(F_DeleteCircle, "physics_particle_delete_region_circle", true, {
    b2CircleShape circle;
    circle.m_radius = std::fabs(Num(n, a, 2) * w->Scale());
    const b2Transform at(b2Vec2(Num(n, a, 0) * w->Scale(), Num(n, a, 1) * w->Scale()), b2Rot(0));
    SetReal(r, ps.DeleteInShape(circle, at));
})
PARTICLE_BUILTIN(F_DeleteBox, "physics_particle_delete_region_box", true, {
    b2PolygonShape box;
    box.SetAsBox(std::fabs(Num(n, a, 2) * w->Scale()), std::fabs(Num(n, a, 3) * w->Scale()));
    const b2Transform at(b2Vec2(Num(n, a, 0) * w->Scale(), Num(n, a, 1) * w->Scale()), b2Rot(0));
    SetReal(r, ps.DeleteInShape(box, at));
})
PARTICLE_BUILTIN(F_DeletePoly, "physics_particle_delete_region_poly", true, {
    CDS_List* list = DsList_Get(Int(n, a, 0));
    if (list == nullptr) return Code_Error_Report("Data structure with index does not exist.", false);
    std::vector<b2Vec2> points;
    for (int32_t i = 0; i + 1 < list->Size() && points.size() < 8; i += 2) {
        // The list holds x and y in turn. The loop condition drops an odd last value and stops at
        // eight points, Box2D's default limit for a polygon, so a list of 20 values uses only its
        // first 16. An entry that has no number counts as 0, which keeps the later pairs in step.
        const double x = Arg_NumberOf(*list->At(i)).value_or(0.0);
        const double y = Arg_NumberOf(*list->At(i + 1)).value_or(0.0);
        // These corners are absolute room positions in metres, so the polygon is tested with an
        // identity transform. The circle and the box are built about the origin instead and
        // carried to their place by the transform.
        points.emplace_back(static_cast<float>(x) * w->Scale(), static_cast<float>(y) * w->Scale());
    }
    // Fewer than three points enclose nothing.
    if (points.size() < 3) return SetReal(r, 0);
    b2PolygonShape polygon;
    polygon.Set(points.data(), static_cast<int32>(points.size()));
    SetReal(r, ps.DeleteInShape(polygon, b2Transform(b2Vec2(0, 0), b2Rot(0))));
})
PARTICLE_BUILTIN(F_SetFlags, "physics_particle_set_flags", false, { ps.SetFlags(Int(n, a, 0), Bits(n, a, 1)); })
PARTICLE_BUILTIN(F_SetCategoryFlags, "physics_particle_set_category_flags", false,
                 { ps.SetCategoryFlags(Int(n, a, 0), Bits(n, a, 1)); })

bool Selected(const PhysicsParticle& p, uint32_t mask, int32_t category) {
    // A particle without flags passes every mask; otherwise one shared bit is enough: flags 4 pass
    // mask 6 but fail mask 3. Category 0 in the request means all categories, and both conditions
    // must hold.
    return (p.flags == 0 || (p.flags & mask) != 0) && (category == 0 || p.category == category);
}

// A device colour: alpha, red, green, blue from the high byte down.
uint32_t DeviceColourOf(uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
    // For example red 255, green 128, blue 0 and alpha 255 give 0xFFFF8000. Alpha is widened to
    // unsigned before the shift, as a value of 128 or more would otherwise reach the sign bit of
    // an int.
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// Each qualifying particle as a quad of the sprite frame at its place, all in one batch of six vertices each.
void DrawParticles(CRoomPhysicsWorld& w, int32_t n, Args a, bool extended) {
    // Arguments 0 to 3 are mask, category, sprite and frame in both forms; the extended form adds
    // x scale, y scale, angle, colour and alpha at 4 to 8. The sprite checks come first because
    // the smaller of its two frame counts becomes a divisor below and must not be zero.
    CSprite* sprite = Sprite_Get(Int(n, a, 2));
    if (sprite == nullptr || sprite->frameCount <= 0 || sprite->pageEntries.empty()) return;
    // A frame outside the sprite's is wrapped into them.
    const auto frames = std::min(sprite->frameCount, static_cast<int32_t>(sprite->pageEntries.size()));
    int32_t frame = Int(n, a, 3) % frames;
    // The remainder keeps the sign of the frame: with four frames, 9 gives 1, while -1 stays -1
    // and needs this step to become 3.
    if (frame < 0) frame += frames;
    // Const is dropped because a zero source size is raised to 1 further down. That write goes to
    // the sprite's own entry, not to a copy, so it outlasts this draw.
    auto* entry = const_cast<CTextureRegion*>(sprite->pageEntries[static_cast<size_t>(frame)]);
    const CTexture* page = entry != nullptr ? Texture_Get(entry->page) : nullptr;
    // A null entry leaves page null too, so past this test both pointers can be used.
    if (page == nullptr || page->device == nullptr) return;
    const uint32_t mask = Bits(n, a, 0);
    const int32_t category = Int(n, a, 1);
    const CParticleSystem& ps = w.Particles();
    int32_t drawn = 0;
    // Counting first gives the exact size of the reservation. The drawing loop must select with
    // the same mask and category, or it would write more or fewer vertices than were reserved.
    for (int32_t i = 0; i < ps.Count(); ++i) drawn += Selected(ps.At(i), mask, category) ? 1 : 0;
    if (drawn == 0) return;
    if (entry->sourceWidth == 0) entry->sourceWidth = 1;
    if (entry->sourceHeight == 0) entry->sourceHeight = 1;
    const float width = entry->sourceWidth, height = entry->sourceHeight;
    // Texture coordinates are fractions of the page: a frame 32 wide at x 64 on a page 256 wide
    // runs from 0.25 to 0.375.
    const float uL = entry->sourceX * page->reciprocalWidth, vT = entry->sourceY * page->reciprocalHeight;
    const float uR = (entry->sourceX + width) * page->reciprocalWidth;
    const float vB = (entry->sourceY + height) * page->reciprocalHeight;
    // The corners about the particle: its frame's offset, scaled and turned in the extended form.
    const float xs = extended ? Num(n, a, 4) : 1.0f, ys = extended ? Num(n, a, 5) : 1.0f;
    // The offset is taken from the sprite's origin, which is the point that lands on the particle,
    // and scaling spreads out from there. With targetX 2, xorigin 16, width 32 and a scale of 2,
    // left is -28 and the right edge is 36.
    const float left = static_cast<float>(entry->targetX - sprite->xorigin) * xs;
    const float top = static_cast<float>(entry->targetY - sprite->yorigin) * ys;
    // The corners run top left, top right, bottom right, bottom left. The vertices below pick
    // their texture coordinates by this order, so the two arrays and the vertices have to change
    // together.
    float cx[4] = {left, left + width * xs, left + width * xs, left};
    float cy[4] = {top, top, top + height * ys, top + height * ys};
    const float angle = extended ? Num(n, a, 6) : 0.0f;
    // The corners are turned once, about the particle's centre, and reused for all the particles.
    // An angle below 0.001 either way is skipped, which covers the plain form with its angle of 0.
    if (std::fabs(angle) >= 0.001f) {
        const float c = std::cos(angle), s = std::sin(angle);
        for (int32_t k = 0; k < 4; ++k) {
            // The old pair is copied because the new y still needs the old x. With y growing
            // downwards a positive angle turns anticlockwise: at a quarter turn, (10, 0) becomes
            // (0, -10).
            const float x = cx[k], y = cy[k];
            cx[k] = x * c + y * s;
            cy[k] = -x * s + y * c;
        }
    }
    // In the extended form this one colour replaces the colours of the particles themselves; the
    // plain form leaves it unused.
    uint32_t shared = 0;
    if (extended) {
        const uint32_t colour = Bits(n, a, 7);
        const float alpha = Num(n, a, 8) * 255.0f;
        // The limits are applied before the conversion, since turning a float that is out of range
        // into an integer is undefined. A fraction of 0.5 gives 127, a negative one 0, and 2 gives
        // 255.
        const auto alphaByte = static_cast<uint8_t>(alpha < 0 ? 0 : (alpha >= 256 ? 255 : static_cast<int32_t>(alpha)));
        // Red moves from the lowest byte of the script colour to the third byte of the device
        // colour: 0x0000FF with full alpha becomes 0xFFFF0000.
        shared = DeviceColourOf(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, alphaByte);
    }
    // The 24 is the stride in bytes and must match Vertex24: three floats of position, a 32-bit
    // colour and two texture floats. Three particles reserve 18 vertices. After the null test
    // nothing returns early, so the whole reservation gets filled.
    auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, page->device, 24, 6 * drawn));
    if (v == nullptr) return;
    const float z = Draw_State().depth;
    // Particle positions are in metres, while the corners are already in pixels, so only the
    // positions are converted.
    const float inv = w.InverseScale();
    for (int32_t i = 0; i < ps.Count(); ++i) {
        const PhysicsParticle& p = ps.At(i);
        if (!Selected(p, mask, category)) continue;
        const float x = p.position.x * inv, y = p.position.y * inv;
        const uint32_t colour = extended ? shared : DeviceColourOf(p.colour.r, p.colour.g, p.colour.b, p.colour.a);
        // Each corner is the shared offset added to this particle's centre. The quad becomes two
        // triangles, lt rt rb and rb lb lt, which meet along the diagonal from lt to rb.
        const Vertex24 lt{x + cx[0], y + cy[0], z, colour, uL, vT}, rt{x + cx[1], y + cy[1], z, colour, uR, vT};
        const Vertex24 rb{x + cx[2], y + cy[2], z, colour, uR, vB}, lb{x + cx[3], y + cy[3], z, colour, uL, vB};
        *v++ = lt, *v++ = rt, *v++ = rb, *v++ = rb, *v++ = lb, *v++ = lt;
    }
}

// The name given here appears only in the message about a missing world. The name a script calls
// is the one in kParticleRows.
PARTICLE_BUILTIN(F_Draw, "physics_particles_draw", false, { DrawParticles(*w, n, a, false); })
PARTICLE_BUILTIN(F_DrawExt, "physics_particles_draw", false, { DrawParticles(*w, n, a, true); })
PARTICLE_BUILTIN(F_Count, "physics_particle_count", true, { SetReal(r, ps.Count()); })

void WriteData(CRoomPhysicsWorld& w, IBuffer* buffer, uint32_t flags, int32_t first, int32_t end) {
    const CParticleSystem& ps = w.Particles();
    // A range that does not fit is refused whole, not trimmed: with five particles, 3 to 5 is
    // written, while 4 to 6 writes nothing. An empty layer returns here too, since first cannot be
    // below a count of 0.
    if (first < 0 || first >= ps.Count() || end < first || end > ps.Count()) return;
    const int32_t start = buffer->Position();
    // Each field is handed over as a double along with the type to store. A double holds any
    // 32-bit integer exactly, so flags and packed colours lose no bits.
    const auto put = [buffer](int32_t type, double value) { buffer->Write(type, &value); };
    for (int32_t i = first; i < end; ++i) {
        const PhysicsParticle& p = ps.At(i);
        if ((flags & kDataFlags) != 0) put(eType_U32, p.flags);
        if ((flags & kDataPosition) != 0) {
            // Scripts work in pixels, so this undoes the scaling done when the particle was made:
            // with a scale of 0.1, 5 metres is written as 50. Velocity is treated the same way.
            put(eType_F32, p.position.x * w.InverseScale());
            put(eType_F32, p.position.y * w.InverseScale());
        }
        if ((flags & kDataVelocity) != 0) {
            put(eType_F32, p.velocity.x * w.InverseScale());
            put(eType_F32, p.velocity.y * w.InverseScale());
        }
        if ((flags & kDataColour) != 0) {
            // The byte order is that of DeviceColourOf, not that of the script colour given at
            // creation: a particle made with 0x0000FF and full alpha is written as 0xFFFF0000. The
            // cast on alpha makes the whole expression unsigned, so a high alpha does not turn the
            // value negative.
            put(eType_U32, static_cast<double>(static_cast<uint32_t>(p.colour.a) << 24 | p.colour.r << 16 | p.colour.g << 8 | p.colour.b));
        }
        if ((flags & kDataCategory) != 0) put(eType_S32, p.category);
    }
    // Goes back to where writing began, so that the next read starts at the first particle's data.
    buffer->Seek(0, start);
}

// Reporting does not stop the built-in, so the caller still has to test for null before writing.
IBuffer* BufferOrReport(int32_t handle) {
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr) Code_Error_Report("Illegal Buffer Index", false);
    return buffer;
}

// The data built-ins differ in the range they give to WriteData: 0 to Count here, index to index +
// 1 for a single particle, and first to first + count for a group.
PARTICLE_BUILTIN(F_GetData, "physics_particle_data", true, {
    if (IBuffer* buffer = BufferOrReport(Int(n, a, 0))) WriteData(*w, buffer, Bits(n, a, 1), 0, ps.Count());
})
PARTICLE_BUILTIN(F_GetDataParticle, "physics_particle_get_data_particle", true, {
    const int32_t index = Int(n, a, 0);
    if (IBuffer* buffer = BufferOrReport(Int(n, a, 1))) WriteData(*w, buffer, Bits(n, a, 2), index, index + 1);
})
PARTICLE_BUILTIN(F_GroupBegin, "physics_particle_group_begin", false, {
    const float s = w->Scale();
    ParticleGroupDef& d = ps.PendingGroup();
    d.flags = Bits(n, a, 0);
    d.groupFlags = Bits(n, a, 1);
    d.position.Set(Num(n, a, 2) * s, Num(n, a, 3) * s);
    d.angle = -Num(n, a, 4) * kDegToRad;
    d.linearVelocity.Set(Num(n, a, 5) * s, Num(n, a, 6) * s);
    d.angularVelocity = Num(n, a, 7) * kDegToRad;
    d.colour = ColourOf(Bits(n, a, 8), Num(n, a, 9));
    d.strength = Num(n, a, 10);
    d.category = Int(n, a, 11);
})
PARTICLE_BUILTIN(F_GroupCircle, "physics_particle_group_circle", false, { ps.SetGroupCircle(Num(n, a, 0) * w->Scale()); })
PARTICLE_BUILTIN(F_GroupBox, "physics_particle_group_box", false,
                 { ps.SetGroupBox(Num(n, a, 0) * w->Scale(), Num(n, a, 1) * w->Scale()); })
PARTICLE_BUILTIN(F_GroupPolygon, "physics_particle_group_polygon", false, { ps.SetGroupPolygon(); })
PARTICLE_BUILTIN(F_GroupAddPoint, "physics_particle_group_add_point", false,
                 { ps.AddGroupPoint({Num(n, a, 0) * w->Scale(), Num(n, a, 1) * w->Scale()}); })
PARTICLE_BUILTIN(F_GroupEnd, "physics_particle_group_end", true, { SetReal(r, ps.EndGroup()); })
PARTICLE_BUILTIN(F_GroupJoin, "physics_particle_group_join", false, { ps.JoinGroups(Int(n, a, 0), Int(n, a, 1)); })
PARTICLE_BUILTIN(F_GroupDelete, "physics_particle_group_delete", false, { ps.DeleteGroup(Int(n, a, 0)); })
PARTICLE_BUILTIN(F_GroupCount, "physics_particle_group_count", true, {
    const ParticleGroup* g = ps.Group(Int(n, a, 0));
    SetReal(r, g != nullptr ? g->count : 0);
})
PARTICLE_BUILTIN(F_GroupGetData, "physics_particle_group_get_data", true, {
    const ParticleGroup* g = ps.Group(Int(n, a, 0));
    IBuffer* buffer = BufferOrReport(Int(n, a, 1));
    if (g != nullptr && buffer != nullptr) WriteData(*w, buffer, Bits(n, a, 2), g->first, g->first + g->count);
})

template <GroupReading Reading>
void F_GroupValue(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t n, Args a, const char* prefix) {
    // The -1 is what the script gets when there is no world. The group index goes through
    // WorldArg_Truncated, not the rounding helper that the other built-ins use. Nothing is scaled
    // here, so the value keeps the units in which GroupValue returns it.
    SetReal(r, -1);
    CRoomPhysicsWorld* w = WorldFor(prefix);
    if (w != nullptr) SetReal(r, w->Particles().GroupValue(WorldArg_Truncated(n, a, 0), Reading));
}

// A table row needs a handler with the fixed built-in signature, which has no room for the reading
// or the message name. Each use defines such a handler and passes both on to the template.
#define GROUP_VALUE(fn, reading, prefix) \
    void fn(CTaggedValue& r, CLiveInstance* s, CLiveInstance* o, int32_t n, Args a) { F_GroupValue<reading>(r, s, o, n, a, prefix); }
GROUP_VALUE(F_GroupMass, GroupReading::Mass, "physics_particle_group_get_mass")
GROUP_VALUE(F_GroupInertia, GroupReading::Inertia, "physics_particle_group_get_inertia")
GROUP_VALUE(F_GroupCentreX, GroupReading::CentreX, "physics_particle_group_get_centre_x")
GROUP_VALUE(F_GroupCentreY, GroupReading::CentreY, "physics_particle_group_get_centre_y")
GROUP_VALUE(F_GroupVelX, GroupReading::VelocityX, "physics_particle_group_get_vel_x")
GROUP_VALUE(F_GroupVelY, GroupReading::VelocityY, "physics_particle_group_get_vel_y")
GROUP_VALUE(F_GroupAngVel, GroupReading::AngularVelocity, "physics_particle_group_get_ang_vel")
GROUP_VALUE(F_GroupX, GroupReading::X, "physics_particle_group_get_x")
GROUP_VALUE(F_GroupY, GroupReading::Y, "physics_particle_group_get_y")
GROUP_VALUE(F_GroupAngle, GroupReading::Angle, "physics_particle_group_get_angle")
#undef GROUP_VALUE

PARTICLE_BUILTIN(F_SetGroupFlags, "physics_particle_set_group_flags", false, { ps.SetGroupFlags(Int(n, a, 0), Bits(n, a, 1)); })
PARTICLE_BUILTIN(F_GetGroupFlags, "physics_particle_get_group_flags", true, { SetReal(r, ps.GroupFlags(Int(n, a, 0))); })
PARTICLE_BUILTIN(F_GetMaxCount, "physics_particle_max_count", true, { SetReal(r, ps.MaxCount()); })
PARTICLE_BUILTIN(F_GetRadius, "physics_particle_radius", true, { SetReal(r, ps.Radius() * w->InverseScale()); })
PARTICLE_BUILTIN(F_GetDensity, "physics_particle_density", true, { SetReal(r, ps.Density()); })
PARTICLE_BUILTIN(F_GetDamping, "physics_particle_damping", true, { SetReal(r, ps.Damping()); })
PARTICLE_BUILTIN(F_GetGravityScale, "physics_particle_gravity_scale", true, { SetReal(r, ps.GravityScale()); })
PARTICLE_BUILTIN(F_SetMaxCount, "physics_particle_set_max_count", false, { ps.SetMaxCount(Int(n, a, 0)); })
PARTICLE_BUILTIN(F_SetRadius, "physics_particle_set_radius", false, { ps.SetRadius(Num(n, a, 0) * w->Scale()); })
PARTICLE_BUILTIN(F_SetDensity, "physics_particle_set_density", false, { ps.SetDensity(Num(n, a, 0)); })
PARTICLE_BUILTIN(F_SetDamping, "physics_particle_set_damping", false, { ps.SetDamping(Num(n, a, 0)); })
PARTICLE_BUILTIN(F_SetGravityScale, "physics_particle_set_gravity_scale", false, { ps.SetGravityScale(Num(n, a, 0)); })
#undef PARTICLE_BUILTIN

constexpr BuiltinRow kParticleRows[] = {
    {"physics_particle_create", F_Create, 8},
    {"physics_particle_delete", F_Delete, 1},
    {"physics_particle_delete_region_circle", F_DeleteCircle, 3},
    {"physics_particle_delete_region_box", F_DeleteBox, 4},
    {"physics_particle_delete_region_poly", F_DeletePoly, 1},
    {"physics_particle_set_flags", F_SetFlags, 2},
    {"physics_particle_set_category_flags", F_SetCategoryFlags, 2},
    {"physics_particle_draw", F_Draw, 4},
    {"physics_particle_draw_ext", F_DrawExt, 9},
    {"physics_particle_count", F_Count, 0},
    {"physics_particle_get_data", F_GetData, 2},
    {"physics_particle_get_data_particle", F_GetDataParticle, 3},
    {"physics_particle_group_begin", F_GroupBegin, 12},
    {"physics_particle_group_circle", F_GroupCircle, 2},
    {"physics_particle_group_box", F_GroupBox, 3},
    {"physics_particle_group_polygon", F_GroupPolygon, 1},
    {"physics_particle_group_add_point", F_GroupAddPoint, 3},
    {"physics_particle_group_end", F_GroupEnd, 1},
    {"physics_particle_group_join", F_GroupJoin, 2},
    {"physics_particle_group_delete", F_GroupDelete, 1},
    {"physics_particle_group_count", F_GroupCount, 1},
    {"physics_particle_group_get_data", F_GroupGetData, 3},
    {"physics_particle_group_get_mass", F_GroupMass, 1},
    {"physics_particle_group_get_inertia", F_GroupInertia, 1},
    {"physics_particle_group_get_centre_x", F_GroupCentreX, 1},
    {"physics_particle_group_get_centre_y", F_GroupCentreY, 1},
    {"physics_particle_group_get_vel_x", F_GroupVelX, 1},
    {"physics_particle_group_get_vel_y", F_GroupVelY, 1},
    {"physics_particle_group_get_ang_vel", F_GroupAngVel, 1},
    {"physics_particle_group_get_x", F_GroupX, 1},
    {"physics_particle_group_get_y", F_GroupY, 1},
    {"physics_particle_group_get_angle", F_GroupAngle, 1},
    {"physics_particle_set_group_flags", F_SetGroupFlags, 2},
    {"physics_particle_get_group_flags", F_GetGroupFlags, 1},
    {"physics_particle_get_max_count", F_GetMaxCount, 0},
    {"physics_particle_get_radius", F_GetRadius, 0},
    {"physics_particle_get_density", F_GetDensity, 0},
    {"physics_particle_get_damping", F_GetDamping, 0},
    {"physics_particle_get_gravity_scale", F_GetGravityScale, 0},
    {"physics_particle_set_max_count", F_SetMaxCount, 1},
    {"physics_particle_set_radius", F_SetRadius, 1},
    {"physics_particle_set_density", F_SetDensity, 1},
    {"physics_particle_set_damping", F_SetDamping, 1},
    {"physics_particle_set_gravity_scale", F_SetGravityScale, 1},
};

}  // namespace

// Handlers read their arguments by position, so the count in a row has to cover the highest index
// its handler uses: the extended draw has 9 because its alpha is argument 8.
void RegisterPhysicsParticleFunctions() { Code_Function_RegisterRows(kParticleRows); }
