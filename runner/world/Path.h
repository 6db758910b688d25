// Paths: control points drawn as straight segments or a smoothed curve, open
// or closed, with the followed polyline and its lengths rebuilt on every edit;
// and the game's table of paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PathPoint {
    float x = 0, y = 0, speed = 0;
};

struct PathComputedPoint {
    float x = 0, y = 0, speed = 0, length = 0;
};

inline constexpr int32_t kPathKindStraight = 0;
inline constexpr int32_t kPathKindSmooth = 1;
inline constexpr int32_t kPathMaxPrecision = 8;

struct PathPosition {
    float x = 0, y = 0, speed = 100;
};

class CMotionPath {
public:
    void Assign(const CMotionPath& other);
    void Clear();
    int32_t AddPoint(float x, float y, float speed);
    // Replaces every point at once (one rebuild, however many points).
    void SetPoints(std::vector<PathPoint> points);
    void InsertPoint(int32_t index, float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    const PathPoint& GetPoint(int32_t index) const;
    int32_t GetCount() const { return static_cast<int32_t>(m_points.size()); }
    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    float GetLength() const { return m_length; }
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);
    PathPosition GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
    float GetSpeed(float t) const { return GetPosition(t).speed; }
    void GetCentre(float* x, float* y) const;
    void Shift(float dx, float dy);
    void Reverse();
    void Append(const CMotionPath& other);
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Scale(float xfactor, float yfactor);

    const std::vector<PathComputedPoint>& Computed() const { return m_computed; }

private:
    void Rebuild();
    void RebuildStraight();
    void RebuildSmooth();
    void Subdivide(const PathComputedPoint& s, const PathComputedPoint& q, const PathComputedPoint& e, int32_t depth);
    void ComputeLengths();
    template <class Transform>
    void AboutCentre(Transform transform);

    std::vector<PathPoint> m_points;
    std::vector<PathComputedPoint> m_computed;
    int32_t m_kind = kPathKindStraight;
    bool m_closed = true;
    int32_t m_precision = 4;
    float m_length = 0;
};

// The path table ---------------------------------------------------------------

void Path_Init();
// Loading: the table is emptied and given `count` empty slots, then each path
// read is put into its slot (an index outside the slots is ignored).
void Path_ResetSlots(int32_t count);
void Path_Put(int32_t index, CMotionPath&& path, const char* name);
bool Path_IsValid(int32_t index);
CMotionPath* Path_Get(int32_t index);
// The stored name; "<undefined>" for an invalid index.
std::string Path_GetName(int32_t index);
int32_t Path_IndexOfName(const char* name);
int32_t Path_Count();
int32_t Path_Add();
bool Path_Delete(int32_t index);
int32_t Path_Duplicate(int32_t index);
bool Path_Assign(int32_t target, int32_t source);
void Path_FreeAll();
