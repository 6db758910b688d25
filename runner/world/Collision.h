// Whether instances touch points, shapes and each other: bounding boxes, the
// box tests, the hand-off to the sprites' pixel tests, and the queries built on
// them. Instance arguments of the queries: -3 every instance, an id (100000 or
// more) that instance, an object index the object and its descendants.
#pragma once

#include <cstdint>

#include "world/LiveInstance.h"

class CSprite;

// The instance's collision sprite (its mask, else its sprite) when that exists
// and has frames; else null.
CSprite* Instance_CollisionSprite(const CLiveInstance* instance);
void Compute_BoundingBox(CLiveInstance* instance);
// Recomputes the box only when it is dirty.
void Instance_UpdateBoundingBox(CLiveInstance* instance);

// The box rejections of the tests, on a box's four inclusive edges: the
// point outside it; the rectangle, ellipse or line (by its bounding rectangle)
// clear of it; two boxes apart.
bool EdgesMissPoint(int32_t left, int32_t top, int32_t right, int32_t bottom, float px, float py);
bool EdgesMissShape(int32_t left, int32_t top, int32_t right, int32_t bottom, float x1, float y1, float x2, float y2);
bool EdgesApart(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom, int32_t bLeft, int32_t bTop,
                int32_t bRight, int32_t bBottom);

bool Instance_ContainsPoint(CLiveInstance* instance, float px, float py, bool precise);
bool Instance_CollideRectangle(CLiveInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollideEllipse(CLiveInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollideLine(CLiveInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Collision_Instance(CLiveInstance* a, CLiveInstance* b, bool precise);

// The shape queries: the first alive candidate in walk order that the shape
// touches; null when none. With notMe, self is skipped.
enum class CollisionShape { Point, Rectangle, Ellipse, Line };
CLiveInstance* FindCollision(CollisionShape shape, CLiveInstance* self, float x1, float y1, float x2, float y2,
                             int32_t value, bool precise, bool notMe);
CLiveInstance* FindInstanceAtPosition(float x, float y, int32_t value);
bool PositionEmpty(float x, float y);
bool PlaceEmpty(CLiveInstance* instance, float x, float y);
bool PlaceFree(CLiveInstance* instance, float x, float y);
CLiveInstance* FindInstanceAtPlace(CLiveInstance* instance, float x, float y, int32_t value);
CLiveInstance* FindNearestInstance(float x, float y, int32_t value);
CLiveInstance* FindFurthestInstance(float x, float y, int32_t value);
double DistanceToPoint(CLiveInstance* self, float x, float y);
float InstanceDistance(CLiveInstance* a, CLiveInstance* b);
double DistanceToObject(CLiveInstance* self, CLiveInstance* other, int32_t value);

