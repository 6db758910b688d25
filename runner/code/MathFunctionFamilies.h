// The built-in routines of the math families, grouped as InitMathFunctions
// registers them.
#pragma once

#include <cstdint>

// Math built-ins share one signature, so a registration row can pair a script name with a function
// pointer and an argument count. A routine reads its numbers from args, bounded by argc, and
// writes a real into result; self and other affect no outcome here. F_Sqrt, F_ArcSin, F_DArcSin
// and F_AngleDifference return without touching result when they reject an argument, so the caller
// must prepare it beforehand. F_MathSetEpsilon is the one that changes shared state,
// g_MathEpsilon, instead of giving a result.
struct CTaggedValue;
struct CLiveInstance;

// Rounding and sign.
void F_Abs(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Round(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Floor(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Ceil(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// NaN gives -1, the same as a negative number, and either zero gives 0.
void F_Sign(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Frac(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Powers and logarithms.
void F_Sqrt(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Sqr(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Exp(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Ln(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Log2(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Log10(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Power(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// The base comes first, the reverse of F_Power's order: (2, 8) divides ln 8 by ln 2, about 3. Base
// 1 divides by zero.
void F_LogN(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Trigonometry.
void F_Sin(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Cos(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Tan(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// The domain test runs on the value rounded to single, so 1.00000001 counts as 1 and is accepted.
void F_ArcSin(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_ArcCos(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_ArcTan(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_ArcTan2(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_DSin(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// For 90 the single-precision radians lie just past a quarter turn, the cosine is about -4.4e-8,
// and the snap turns it into 0.
void F_DCos(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// Only tiny results snap, so 90 gives a large finite value, about -2.29e7.
void F_DTan(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_DArcSin(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_DArcCos(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_DArcTan(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_DArcTan2(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// Computed in double with no rounding or snap of the result, unlike the conversion inside F_DSin.
void F_DegToRad(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_RadToDeg(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Aggregates over the arguments.
void F_Min(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Max(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// Caps the count at three and hands over to F_Min, so further arguments are neither checked nor
// compared.
void F_Min3(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Max3(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Mean(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// For 4, 1, 3, 2 the sorted index 2 holds 3. NaN arguments sort last but still count towards the
// middle position.
void F_Median(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Clamp(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// The amount is not limited to 0..1: (10, 20, 1.5) gives 25.
void F_Lerp(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Plane and space geometry.
void F_PointDistance(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args);
// Equal x is settled before the arctangent. From (0, 0) to (1, 1) the angle is 45, returned as 315
// because y points down; coinciding points give 0.
void F_PointDirection(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args);
void F_LengthDirX(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// Length 10 at direction 90 gives -10, which is up the screen.
void F_LengthDirY(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_PointDistance3D(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args);
void F_DotProduct(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_DotProductNormalised(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                            CTaggedValue* args);
void F_DotProduct3D(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                    CTaggedValue* args);
void F_DotProduct3DNormalised(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                              CTaggedValue* args);
// For 350 and 10 the difference 340 becomes 880, then 160, then -20. Adding 540 keeps the second
// remainder's input positive, since the first lies above -360.
void F_AngleDifference(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args);

// The equality epsilon.
void F_MathSetEpsilon(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args);
