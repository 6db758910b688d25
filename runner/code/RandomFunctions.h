// The random-number built-ins over the runner's one generator (core/Random.h),
// and their native-argument entries for compiled game code.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

void F_Random(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_RandomRange(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_IRandom(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_IRandomRange(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                    CTaggedValue* args);
void F_RandomSetSeed(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args);
void F_RandomGetSeed(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                     CTaggedValue* args);
void F_Randomize(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
// A copy of one argument drawn at random; with no argument the real 0 and no draw.
void F_Choose(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

double random_direct(double x);
double random_range_direct(double a, double b);
// As choose over an array of pointers to the arguments; the result's old
// content is released first.
void choose_direct(CTaggedValue* result, int32_t argc, CTaggedValue** args);
