// The numeric built-in functions of the scripting language (rounding, powers
// and logarithms, trigonometry, aggregates, plane and space geometry, the
// equality epsilon) and the native-argument entries through which compiled
// game code calls the hottest of them with plain numbers.
#pragma once

// Registers the math, random, type-test, array and string built-ins (103 names)
// in their fixed order.
void InitMathFunctions();

// Native-argument entries. They share their implementation with the built-ins
// of the same stem and never allocate.
double abs_direct(double x);  // double precision, unlike the built-in abs
double sign_direct(double x);
double cos_direct(double radians);  // double cosine, snapped to 0 below 1e-5 in magnitude
double degtorad_direct(double degrees);
// The single nearest to the double quotient `dividend / divisor` (the quotient
// rounded to double, then to single), given the double nearest 1 / divisor:
// through a multiplication wherever it rounds to the same single, else the
// division. The dividend must be exact (a product of two singles is).
float Math_SingleQuotient(double dividend, double divisor, double reciprocal);

float point_direction_direct(float x1, float y1, float x2, float y2);
float lengthdir_x_direct(float length, float direction);
float lengthdir_y_direct(float length, float direction);
