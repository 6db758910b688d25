// The rows of the "Game.." family's parts, in their registration order;
// InitMotionFunctions registers them (InstanceFunctions.cpp).
#pragma once

#include <cstdint>
#include <span>

#include "code/BuiltinFunctions.h"

std::span<const BuiltinRow> MotionFunctionRows();
std::span<const BuiltinRow> MotionPlanningFunctionRows();
std::span<const BuiltinRow> MotionGridFunctionRows();
std::span<const BuiltinRow> CollisionFunctionRows();
std::span<const BuiltinRow> GeometricTestFunctionRows();
