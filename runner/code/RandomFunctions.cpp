/*
 * Gives game code its random functions on top of one shared generator, so each draw or reseed
 * changes what later calls return. The F_ functions read tagged arguments and write a tagged
 * result, while the _direct ones do the same work on native values. F_Random and F_RandomRange
 * call their _direct counterparts; the two choose functions each make their own selection, because
 * one gets an array of pointers and the other an array of values.
 */
#include "code/RandomFunctions.h"

#include "code/internal/MathArguments.h"
#include "core/Random.h"
#include "core/TaggedValue.h"

// Scales a draw made with limit 1: a draw of 0.25 with x = 8 gives 2. The draw is made even when x
// is 0, so the call still uses the generator.
double random_direct(double x) { return Random_Real(1.0) * x; }

double random_range_direct(double a, double b) { return Random_RandomRange(a, b); }

void choose_direct(CTaggedValue* result, int32_t argc, CTaggedValue** args) {
    const int32_t chosen = Random_ChooseIndex(argc);
    // A negative index means that there was nothing to choose from, so args must not be indexed.
    if (chosen < 0) {
        TaggedValue_SetReal(result, 0.0);
        return;
    }
    TaggedValue_Copy(result, args[chosen]);
}

namespace {

// The built-ins of a range: the bounds are read in order, the result a real.
template <typename Fn>
void SetOfRange(CTaggedValue& result, Fn fn, int32_t argc, const CTaggedValue* args) {
    // C++ leaves the evaluation order of call arguments open, so separate statements fix it here.
    const double a = Arg_ReadRealOrZero(argc, args, 0);
    const double b = Arg_ReadRealOrZero(argc, args, 1);
    Math_SetReal(result, fn(a, b));
}

}  // namespace

void F_Random(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, random_direct(Arg_ReadRealOrZero(argc, args, 0)));
}

void F_RandomRange(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetOfRange(result, random_range_direct, argc, args);
}

void F_IRandom(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Math_SetReal(result, Random_IRandom(Arg_ReadRealOrZero(argc, args, 0)));
}

void F_IRandomRange(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetOfRange(result, Random_IRandomRange, argc, args);
}

void F_RandomSetSeed(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Random_SetSeedFromReal(Arg_ReadRealOrZero(argc, args, 0));
    Math_SetReal(result, 0.0);
}

void F_RandomGetSeed(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    Math_SetReal(result, static_cast<double>(Random_GetSeed()));
}

void F_Randomize(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    Math_SetReal(result, static_cast<double>(Random_Randomize()));
}

void F_Choose(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t chosen = Random_ChooseIndex(argc);
    if (chosen < 0) {
        Math_SetReal(result, 0.0);
        return;
    }
    TaggedValue_Copy(&result, &args[chosen]);
}
