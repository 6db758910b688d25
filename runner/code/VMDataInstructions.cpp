// The data instructions of the bytecode interpreter: push and pop of values
// and variables, drop and duplicate, conversions, arithmetic and comparisons.
#include "code/internal/CodeTokens.h"
#include "code/internal/InterpreterVariables.h"
#include "code/RuntimeError.h"
#include "code/internal/VMInstructions.h"
#include "code/internal/VMLocalsPool.h"
#include "code/VMStrings.h"
#include "code/VariableList.h"
#include "code/VariableNames.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

// An operand as the arithmetic sees it.
enum class Cls : uint8_t { kDouble, kLong, kInt, kBool, kString, kUndefined, kPointer, kArray, kMalformed };

// One numeric or text value taken off the stack, whatever its stack type. ReadOperand zeroes it
// first, then fills cls and the one payload field that cls calls for, so read d, l, i or s only
// after looking at cls. An array or a malformed value has no payload at all.
struct Operand {
    Cls cls;
    // Set when the value sat in a tagged variable and not in a typed stack slot. VM_Arithmetic and
    // VM_Unary use it to decide whether the result is pushed as a variable again.
    bool fromVariable;
    int32_t size;  // bytes on the stack
    double d;
    // Holds floats too: a 32-bit real is widened on reading, so arithmetic on two floats pushes a
    // double.
    int64_t l;
    // Holds kInt and kBool; a bool is already reduced to 0 or 1.
    int32_t i;
    // Borrowed from the stack item, and it may be null. It must not be used once the item has been
    // dropped.
    const char* s;
};

// Only reads: the stack pointer stays where it is and nothing changes owner, so the caller still
// has to drop the item or take over what it owns. The returned size tells the caller where the
// next operand begins.
Operand ReadOperand(int32_t type, const uint8_t* at) {
    Operand o{};
    o.size = VM_StackItemSize(type);
    switch (type) {
        case kTypeDouble: o.cls = Cls::kDouble; o.d = VM_Load<double>(at); break;
        case kTypeFloat: o.cls = Cls::kDouble; o.d = VM_Load<float>(at); break;
        case kTypeInt: o.cls = Cls::kInt; o.i = VM_Load<int32_t>(at); break;
        case kTypeError: o.cls = Cls::kInt; o.i = VM_Load<int32_t>(at); break;
        case kTypeLong: o.cls = Cls::kLong; o.l = VM_Load<int64_t>(at); break;
        // Any nonzero pattern becomes 1, so that later bitwise work on two bools sees only 0 and
        // 1.
        case kTypeBool: o.cls = Cls::kBool; o.i = VM_Load<int32_t>(at) != 0; break;
        case kTypeString:
        case kTypeDebugString: o.cls = Cls::kString; o.s = VM_Load<const char*>(at); break;
        case kTypeVariable: {
            const CTaggedValue v = VM_Load<CTaggedValue>(at);
            o.fromVariable = true;
            switch (v.Kind()) {
                case KIND_REAL: o.cls = Cls::kDouble; o.d = v.real; break;
                case KIND_STRING: o.cls = Cls::kString; o.s = v.str; break;
                case KIND_INT64: o.cls = Cls::kLong; o.l = v.i64; break;
                case KIND_INT32: o.cls = Cls::kInt; o.i = v.i32; break;
                // The payload of an undefined value is kept because VM_Compare orders two
                // undefined values by it.
                case KIND_UNDEFINED: o.cls = Cls::kUndefined; o.l = v.i64; break;
                case KIND_POINTER: o.cls = Cls::kPointer; o.l = v.i32; break;
                case KIND_ARRAY: o.cls = Cls::kArray; break;
                default: o.cls = Cls::kMalformed; break;
            }
            break;
        }
        // A stack type outside the list ends in the same class as a variable with an unknown kind,
        // so callers need one check for both.
        default: o.cls = Cls::kMalformed; break;
    }
    return o;
}

bool IsNumber(Cls c) { return c == Cls::kDouble || c == Cls::kLong || c == Cls::kInt || c == Cls::kBool; }
double AsDouble(const Operand& o) {
    switch (o.cls) {
        case Cls::kDouble: return o.d;
        case Cls::kLong:
        case Cls::kPointer:
        case Cls::kUndefined: return static_cast<double>(o.l);
        // Int and bool land here. Text and arrays would too and give 0, so callers test the class
        // before they ask for a number.
        default: return static_cast<double>(o.i);
    }
}
// An int is sign-extended, so -1 stays -1 in 64 bits. As with AsDouble, the caller must have ruled
// out text and arrays.
int64_t AsLong(const Operand& o) {
    switch (o.cls) {
        case Cls::kDouble: return DoubleToInt64(o.d);
        case Cls::kLong:
        case Cls::kPointer:
        case Cls::kUndefined: return o.l;
        default: return o.i;
    }
}

// A 64-bit integer outside the 32-bit range gives the most negative integer,
// as a real does: a whole number beyond 32 bits converts alike whether the
// compiler typed it as a 64-bit integer or a real.
int32_t LongToInt32(int64_t v) {
    // For example 2147483648 is one past the range and gives -2147483648. That is also the result
    // for a genuine -2147483648, so the two cannot be told apart afterwards.
    return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : INT32_MIN;
}

// Stops the run after an error (the error routine may return when errors are
// caught or when a test replaced the process exit).
uint8_t* Failed(VM_Context* context, uint8_t* sp) {
    VM_StopContext(context);
    return sp;
}

// The message of a .v operand kind that arithmetic cannot use, or null.
const char* KindMessage(Cls c, bool isMul) {
    switch (c) {
        case Cls::kArray: return "illegal array use";
        case Cls::kUndefined: return "undefined value";
        case Cls::kPointer: return "illegal pointer use";
        case Cls::kMalformed: return isMul ? "Variable is malformed" : "Malformed variable";
        default: return nullptr;
    }
}

// The error texts of one operation. Where stringMessage is null the operation accepts some text
// operands, and a combination it does not accept, such as text plus a number, is reported with
// otherMessage.
struct OpTexts {
    const char* stringMessage;  // null: strings allowed
    const char* otherMessage;
};

OpTexts TextsOf(uint8_t opcode) {
    switch (opcode) {
        case kOpAdd: return {nullptr, "DoAdd :: Execution Error"};
        case kOpSub: return {"DoSub :: Execution Engine - Cannot operate on string type", "DoSub:: Execution Error"};
        case kOpMul: return {nullptr, "DoMul :: Execution Error"};
        case kOpDiv: return {"DoDiv :: Execution Engine - Cannot operate on string type", "DoDiv :: Execution Error"};
        case kOpRem: return {"DoRem :: Execution Engine - Cannot operate on string type", "DoRem :: Execution Error"};
        case kOpMod: return {"DoMod :: Execution Engine - Cannot operate on string type", "DoMod :: Execution Error"};
        case kOpAnd: return {"DoAnd :: Execution Engine - Cannot operate on string type", "DoAnd :: Execution Error"};
        case kOpOr: return {"DoOr :: Execution Engine - Cannot operate on string type", "DoOr :: Execution Error"};
        case kOpXor: return {"DoXor :: Execution Engine - Cannot operate on string type", "DoXor :: Execution Error"};
        case kOpShl: return {"DoShl :: Execution Engine - Cannot operate on string type", "DoShl :: Execution Error"};
        default: return {"DoShr :: Execution Engine - Cannot operate on string type", "DoShr :: Execution Error"};
    }
}

// A result of arithmetic before it is pushed.
struct Result {
    Cls cls;
    double d;
    int64_t l;
    int32_t i;
    char* s;
};

// Each class has its own width on the stack, so the pushed form must follow r.cls exactly. With
// asVariable the value is wrapped in a tagged value of the matching kind instead.
uint8_t* PushResult(uint8_t* sp, const Result& r, bool asVariable) {
    if (asVariable) {
        CTaggedValue v{};
        switch (r.cls) {
            case Cls::kDouble: v.kind = KIND_REAL; v.real = r.d; break;
            case Cls::kLong: v.kind = KIND_INT64; v.i64 = r.l; break;
            case Cls::kInt: v.kind = KIND_INT32; v.i32 = r.i; break;
            // A bool is stored in a variable as the real 1.0 or 0.0.
            case Cls::kBool: v.kind = KIND_REAL; v.real = r.i != 0 ? 1.0 : 0.0; break;
            default: v.kind = KIND_STRING; v.str = r.s; break;
        }
        return VM_Push(sp, v);
    }
    switch (r.cls) {
        case Cls::kDouble: return VM_Push(sp, r.d);
        case Cls::kLong: return VM_Push(sp, r.l);
        case Cls::kInt: return VM_Push(sp, r.i);
        // The integer behind a bool result need not be 0 or 1: false minus true computes -1, and
        // this pushes it as 1.
        case Cls::kBool: return VM_Push(sp, int32_t{r.i != 0});
        default: return VM_Push(sp, r.s);
    }
}

constexpr const char* kRepeatTooLong = "DoMul :: Execution Error - the repeated text would be too long";

// Numbers: the promoted class of two operands.
Cls Promote(const Operand& a, const Operand& b) {
    if (a.cls == Cls::kDouble || b.cls == Cls::kDouble) return Cls::kDouble;
    if (a.cls == Cls::kLong || b.cls == Cls::kLong) return Cls::kLong;
    if (a.cls == Cls::kBool && b.cls == Cls::kBool) return Cls::kBool;
    return Cls::kInt;
}

// Integer arithmetic in the width of S: wrapping like the machine's unsigned
// arithmetic, shifts by the low bits of the count, and the divide-by-zero
// message of the operation (nullptr when it succeeded).
template <typename S>
const char* IntegerOperation(int32_t opcode, S x, S y, S* out) {
    using U = std::make_unsigned_t<S>;
    // The mask is 31 for 32-bit operands and 63 for 64-bit ones. A 32-bit shift by 33 therefore
    // shifts by 1, and a count of -1 shifts by 31; without the mask such counts would be undefined
    // in C++.
    constexpr U kShiftMask = sizeof(S) * 8 - 1;
    // Add, subtract, multiply and shift left run on the unsigned copies, because signed overflow
    // is undefined in C++ while unsigned arithmetic wraps.
    const U ux = static_cast<U>(x);
    const U uy = static_cast<U>(y);
    switch (opcode) {
        case kOpAdd: *out = static_cast<S>(ux + uy); return nullptr;
        case kOpSub: *out = static_cast<S>(ux - uy); return nullptr;
        case kOpMul: *out = static_cast<S>(ux * uy); return nullptr;
        case kOpDiv:
        case kOpRem:
        case kOpMod:
            if (y == 0) return opcode == kOpDiv ? "DoDiv :: Divide by zero"
                               : opcode == kOpRem ? "DoRem :: Divide by zero"
                                                  : "DoMod :: Divide by zero";
            // The most negative integer divided by -1 does not fit its type and can trap the
            // processor, in the remainder form as well. Negating in unsigned arithmetic wraps
            // instead, and the remainder by -1 is 0 for every dividend.
            if (y == -1) {  // the one quotient that overflows
                *out = opcode == kOpMod ? 0 : static_cast<S>(U{0} - ux);
                return nullptr;
            }
            *out = opcode == kOpMod ? x % y : x / y;
            return nullptr;
        case kOpAnd: *out = static_cast<S>(ux & uy); return nullptr;
        case kOpOr: *out = static_cast<S>(ux | uy); return nullptr;
        case kOpXor: *out = static_cast<S>(ux ^ uy); return nullptr;
        case kOpShl: *out = static_cast<S>(ux << (uy & kShiftMask)); return nullptr;
        // Shifts the signed x and not ux, so the sign is kept: -8 shifted right by 1 is -4.
        default: *out = static_cast<S>(x >> (uy & kShiftMask)); return nullptr;
    }
}


// The arithmetic proper; a message when it cannot be done.
const char* Compute(uint8_t opcode, const Operand& a, const Operand& b, Result* r) {
    const OpTexts texts = TextsOf(opcode);
    const bool aString = a.cls == Cls::kString;
    const bool bString = b.cls == Cls::kString;
    if (aString || bString) {
        // Only text with text is joined. A number on either side falls through to the error below,
        // as nothing is converted silently.
        if (opcode == kOpAdd && aString && bString) {
            r->cls = Cls::kString;
            r->s = VM_ConcatStrings(a.s != nullptr ? a.s : "", b.s);
            return nullptr;
        }
        // The count has to be the left operand: 3 * "ab" repeats the text, while "ab" * 3 is an
        // error.
        if (opcode == kOpMul && bString && IsNumber(a.cls)) {
            r->cls = Cls::kString;
            const int64_t count = a.cls == Cls::kDouble ? DoubleToInt64(a.d) : AsLong(a);
            if (!VM_RepeatString(b.s, count, &r->s)) return kRepeatTooLong;
            return nullptr;
        }
        return texts.stringMessage != nullptr ? texts.stringMessage : texts.otherMessage;
    }
    // Past this point both operands are numbers, which Promote, AsDouble and AsLong rely on.
    if (!IsNumber(a.cls) || !IsNumber(b.cls)) return texts.otherMessage;
    const Cls cls = Promote(a, b);
    r->cls = cls;
    if (cls == Cls::kDouble) {
        const double x = AsDouble(a);
        const double y = AsDouble(b);
        switch (opcode) {
            case kOpAdd: r->d = x + y; return nullptr;
            case kOpSub: r->d = x - y; return nullptr;
            case kOpMul: r->d = x * y; return nullptr;
            case kOpDiv:
                // A divisor closer to zero than 1e-10 counts as zero, so dividing by 1e-11 is an
                // error and not a huge result. Mod below uses the same limit.
                if (std::fabs(y) < 1e-10) return "DoDiv :: Divide by zero";
                r->d = x / y;
                return nullptr;
            case kOpRem: {
                // Rem on reals is a whole-number division: both sides become 64-bit integers first
                // and the quotient goes back to a real, so 7.0 rem 2.0 gives 3.0. The zero test
                // comes after the conversion, since the converted divisor is what divides.
                const int64_t divisor = DoubleToInt64(y);
                if (divisor == 0) return "DoRem :: Divide by zero";
                const int64_t dividend = DoubleToInt64(x);
                // Dividing by -1 is done as a wrapping negation for the same reason as in
                // IntegerOperation: the most negative dividend has no positive counterpart.
                r->d = static_cast<double>(divisor == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(dividend))
                                                         : dividend / divisor);
                return nullptr;
            }
            case kOpMod:
                if (std::fabs(y) < 1e-10) return "DoMod :: Divide by zero";
                // The remainder takes the sign of x: -7.0 mod 3.0 is -1.0.
                r->d = std::fmod(x, y);
                return nullptr;
            default: break;
        }
        // Bitwise operations on doubles work on 64-bit integers.
        const uint64_t ux = static_cast<uint64_t>(DoubleToInt64(x));
        const uint64_t uy = static_cast<uint64_t>(DoubleToInt64(y));
        switch (opcode) {
            case kOpAnd: r->d = static_cast<double>(static_cast<int64_t>(ux & uy)); return nullptr;
            case kOpOr: r->d = static_cast<double>(static_cast<int64_t>(ux | uy)); return nullptr;
            case kOpXor: r->d = static_cast<double>(static_cast<int64_t>(ux ^ uy)); return nullptr;
            case kOpShl: r->d = static_cast<double>(static_cast<int64_t>(ux << (uy & 63))); return nullptr;
            default: r->d = static_cast<double>(static_cast<int64_t>(ux) >> (uy & 63)); return nullptr;
        }
    }
    // An int or bool paired with a 64-bit value is widened by AsLong before the operation, so
    // wrapping happens at 64 bits and not at 32.
    if (cls == Cls::kLong) return IntegerOperation<int64_t>(opcode, AsLong(a), AsLong(b), &r->l);
    // Two 32-bit integers (or booleans): the sum and the product are index
    // arithmetic (the code generator forms nothing else with them), which keeps
    // the no-index mark; the rest wrap in 32 bits.
    if (opcode == kOpAdd) {
        r->i = ArrayIndex_Sum(a.i, b.i);
        return nullptr;
    }
    if (opcode == kOpMul) {
        r->i = ArrayIndex_Product(a.i, b.i);
        return nullptr;
    }
    // Two bools arrive here as 0 and 1, so and, or and xor act as logic on them. Their class stays
    // bool, and PushResult brings other results back to 0 or 1.
    return IntegerOperation<int32_t>(opcode, a.i, b.i, &r->i);
}

// ---- variables

struct VariableAddress {
    // An object index, an instance id (from kInstanceIdBase up) or a special target such as
    // kTargetLocal.
    int32_t instance;
    int32_t id;
    // Equal to kNoIndex when the whole variable is meant, and also when unaddressable is set.
    // Check that flag before using this as "no index".
    int32_t index;
    // An index was popped but holds the no-index mark: what the conversion of
    // a NaN, an infinity or a real beyond 32 bits gives. It names no cell and
    // must not address the whole variable either.
    bool unaddressable;
};

// Takes the index and the instance from the stack or the word.
uint8_t* TakeAddress(uint32_t word, uint32_t reference, uint8_t* sp, VariableAddress* address) {
    address->id = static_cast<int32_t>(reference & kVarRefIdMask);
    address->index = kNoIndex;
    address->unaddressable = false;
    if (!(reference & kVarRefNoIndex)) {
        address->index = VM_Load<int32_t>(sp);
        // A real index equal to kNoIndex would look just like "no index given" from here on, so
        // the difference is recorded while it can still be seen.
        address->unaddressable = address->index == kNoIndex;
        sp += 4;
    }
    if (reference & kVarRefInstanceInWord) {
        address->instance = VM_Field16(word);
        // The word has only 16 bits for the instance, so an instance id is stored as its distance
        // from kInstanceIdBase.
        if (reference & kVarRefInstanceId) address->instance += kInstanceIdBase;
    } else {
        address->instance = VM_Load<int32_t>(sp);
        sp += 4;
    }
    return sp;
}

VariableScope ScopeOf(const VM_Context* context) { return {context->self, context->other, VM_Locals(context)}; }

int32_t ReportedInstance(const VM_Context*, int32_t instance) { return instance; }

// Prints the global ArrayIndexError record, so it has to run before another variable access can
// change that record. Callers check its failed member first.
void ReportIndexError(VM_Context* context, const char* prefix, const VariableAddress& a) {
    VM_ErrorInContext(context, "%s :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", prefix,
                      ArrayIndexError.row, ArrayIndexError.column, ArrayIndexError.rowCount, ArrayIndexError.rowLength,
                      ReportedInstance(context, a.instance), Code_Variable_GetName(a.id), a.id, a.index);
}

// An unaddressable index fails as a cell outside the array does: the error
// record gets the index's row and column (both negative) and the extent of the
// variable, which is read whole for it. The outcome is that of that read when
// it finds no instance, else a failure with the record filled.
VarAccess FailUnaddressableIndex(const VM_Context* context, const VariableAddress& address) {
    CTaggedValue whole = TaggedValue_Real(0.0);
    const VarAccess access = Interp_GetVariable(ScopeOf(context), address.instance, address.id, kNoIndex, &whole);
    const bool isArray = access == VarAccess::kDone && whole.Kind() == KIND_ARRAY && whole.arr != nullptr;
    // The row count is taken before the release below, after which the array may no longer be
    // read.
    const int32_t rowCount = isArray ? whole.arr->rowCount : 0;
    TaggedValue_Release(&whole);
    // These two outcomes leave the error record untouched, which is why VM_Pop tests for them
    // before it looks at the record.
    if (access == VarAccess::kNoInstance || access == VarAccess::kBadTarget) return access;
    ArrayIndexError = {1, ArrayIndex_Row(address.index), ArrayIndex_Column(address.index), rowCount, -1};
    return VarAccess::kFailed;
}

}  // namespace

// Frees what the item owns and returns the stack pointer above it; the stack grows downward, so
// dropping adds the size. The bytes stay as they were, so a pointer read from the item earlier
// dangles afterwards for text.
uint8_t* VM_DropItem(uint8_t* sp, int32_t type) {
    if (type == kTypeString || type == kTypeDebugString) {
        MemoryManager_FreeBlock(VM_Load<char*>(sp));
    } else if (type == kTypeVariable) {
        CTaggedValue v = VM_Load<CTaggedValue>(sp);
        if (TaggedValue_Owns(v)) TaggedValue_ReleaseOwned(&v);
    }
    return sp + VM_StackItemSize(type);
}

// Constants come from the operand that follows the word, or from the word itself for the 16-bit
// form. For a variable the operand is a reference, and its index and instance are first taken off
// the stack, so sp moves up before the value moves it down again.
uint8_t* VM_Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VM_Context* context) {
    const uint8_t type = VM_Type1(word);
    switch (type) {
        case kTypeDouble: return VM_Push(sp, VM_Load<double>(operand));
        case kTypeLong: return VM_Push(sp, VM_Load<int64_t>(operand));
        case kTypeFloat: return VM_Push(sp, VM_Load<float>(operand));
        case kTypeInt:
        case kTypeBool: return VM_Push(sp, VM_Load<int32_t>(operand));
        case kTypeError: return VM_Push(sp, int32_t{VM_Field16(word)});
        // The operand is an index into the string table. The stack gets its own copy because
        // VM_DropItem frees each text it drops.
        case kTypeString: return VM_Push(sp, VM_CopyString(VMStrings_Get(VM_Load<int32_t>(operand))));
        // A watch string outside the table pushes the null text, as a missing
        // string of the game's table does: the stack keeps its shape.
        case kTypeDebugString: return VM_Push(sp, VM_CopyString(VMStrings_GetWatch(VM_Load<int32_t>(operand))));
        case kTypeVariable: break;
        default:
            VM_ErrorInContext(context, "Push :: Execution Error - Instruction malformed");
            return Failed(context, sp);
    }
    VariableAddress address{};
    sp = TakeAddress(word, VM_Load<uint32_t>(operand), sp, &address);
    CTaggedValue value = TaggedValue_Real(0.0);
    const VarAccess access = address.unaddressable ? FailUnaddressableIndex(context, address)
                                                   : Interp_GetVariable(ScopeOf(context), address.instance, address.id,
                                                                        address.index, &value);
    if (access != VarAccess::kDone) {
        // A failed read is released too, in case the value was already touched.
        TaggedValue_Release(&value);
        if (access == VarAccess::kNoInstance)
            VM_ErrorInContext(context, "Unable to find any instance for object index '%d' name '%s'", address.instance,
                              Interp_ObjectName(address.instance));
        else if (ArrayIndexError.failed)
            ReportIndexError(context, "Push", address);
        else
            VM_ErrorInContext(context, "Push :: Execution Error - Variable Get %d.%s(%d, %d)",
                              ReportedInstance(context, address.instance), Code_Variable_GetName(address.id),
                              address.id, address.index);
        return Failed(context, sp);
    }
    // The value is not released here: what it owns now belongs to the stack item.
    return VM_Push(sp, value);
}

// Stores the top of the stack in a variable, or in the kTypeError form only rearranges the stack.
// The value is picked up first as a CTaggedValue that owns its content; every path after that
// either hands it over or releases it.
uint8_t* VM_Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VM_Context* context) {
    const uint8_t type1 = VM_Type1(word);
    const uint8_t type2 = VM_Type2(word);
    if (type1 == kTypeError) {
        // Moves the top item down by the word's distance, shifting the items between up.
        const int32_t size = VM_StackItemSize(type2);
        // The distance is the low byte as a signed count of 4-byte slots; zero or less leaves the
        // stack unchanged.
        const int32_t distance = static_cast<int8_t>(word & 0xFF) * 4;
        if (distance <= 0) return sp;
        uint8_t item[16];
        // The item is saved first because the items beneath slide over its place, and memmove is
        // needed as the ranges can overlap. With an 8-byte item and a count of 3, bytes 8 to 19
        // move to 0 to 11 and the item lands at 12 to 19. The total size is unchanged, so sp is
        // too.
        std::memcpy(item, sp, static_cast<size_t>(size));
        std::memmove(sp, sp + size, static_cast<size_t>(distance));
        std::memcpy(sp + distance, item, static_cast<size_t>(size));
        return sp;
    }
    if (type1 != kTypeVariable && type1 != kTypeInt) {
        VM_ErrorInContext(context, "Pop :: Execution Error - Instruction malformed");
        return Failed(context, sp);
    }
    const uint32_t reference = VM_Load<uint32_t>(operand);
    VariableAddress address{};
    CTaggedValue value = TaggedValue_Real(0.0);
    const uint8_t* valueAt = nullptr;
    // Type 1 tells the order on the stack. For a variable the index and instance lie above the
    // value; for an int the value is on top and the address beneath it. Reading them in the wrong
    // order would take part of the value as an address.
    if (type1 == kTypeVariable) {
        sp = TakeAddress(word, reference, sp, &address);
        valueAt = sp;
        sp += VM_StackItemSize(type2);
    } else {
        valueAt = sp;
        sp = TakeAddress(word, reference, sp + VM_StackItemSize(type2), &address);
    }
    // The value starts as a real, so the numeric cases only set its number: typed ints, 64-bit
    // integers and bools are all stored as reals. A tagged variable is taken as it is and keeps
    // its kind.
    switch (type2) {
        case kTypeDouble: value.real = VM_Load<double>(valueAt); break;
        case kTypeFloat: value.real = VM_Load<float>(valueAt); break;
        case kTypeInt:
        case kTypeError: value.real = VM_Load<int32_t>(valueAt); break;
        case kTypeLong: value.real = static_cast<double>(VM_Load<int64_t>(valueAt)); break;
        case kTypeBool: value.real = VM_Load<int32_t>(valueAt) != 0 ? 1.0 : 0.0; break;
        case kTypeString:
            value.kind = KIND_STRING;
            value.str = VM_Load<char*>(valueAt);
            break;
        case kTypeVariable: value = VM_Load<CTaggedValue>(valueAt); break;
        default:
            VM_ErrorInContext(context, "Pop :: Execution Engine");
            return Failed(context, sp);
    }
    // A text popped for a plain local moves into it instead of being copied.
    if (value.Kind() == KIND_STRING && address.index == kNoIndex && !address.unaddressable &&
        (address.instance == kTargetLocal ||
         (address.instance == kTargetLocalOrSelf && VM_Locals(context)->Contains(address.id)))) {
        CVariableEntry* entry = VM_Locals(context)->Find(address.id);
        // A local that does not exist yet or holds an array takes the general path below.
        if (entry != nullptr && entry->value.Kind() != KIND_ARRAY) {
            // The old content is released before it is overwritten, or it would leak. The local
            // then owns the text, so this path returns without releasing value.
            TaggedValue_Release(&entry->value);
            entry->value.str = value.str;
            entry->value.kind = value.kind;
            return sp;
        }
    }
    VariableScope scope = ScopeOf(context);
    const VarAccess access = address.unaddressable
                                 ? FailUnaddressableIndex(context, address)
                                 : Interp_SetVariable(scope, address.instance, address.id, address.index, &value);
    // Runs on success and failure alike, and before any error is raised, since the error routine
    // might not come back.
    TaggedValue_Release(&value);
    if (access == VarAccess::kDone) return sp;
    if (access == VarAccess::kBadTarget || access == VarAccess::kNoInstance)
        VM_ErrorInContext(context, "Pop :: Execution Error - Variable references invalid object (%d).%s",
                          address.instance, Code_Variable_GetName(address.id));
    else if (ArrayIndexError.failed)
        ReportIndexError(context, "Pop", address);
    else
        VM_ErrorInContext(context, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                          Code_Variable_GetName(address.id));
    return Failed(context, sp);
}

// Discards the top item, for instance the result of a call nobody uses, together with what it
// owns.
uint8_t* VM_Popz(uint32_t word, uint8_t* sp, VM_Context*) { return VM_DropItem(sp, VM_Type1(word)); }

uint8_t* VM_Dup(uint32_t word, uint8_t* sp, VM_Context* context) {
    const uint8_t type = VM_Type1(word);
    // The low half of the word is one less than the number of items: 0 duplicates one item, 1
    // duplicates two.
    const int32_t count = static_cast<int32_t>(word & 0xFFFF) + 1;
    const int32_t size = VM_StackItemSize(type);
    // Room is made before anything is read, and sp is taken from the result, so the reads below
    // use the pointer handed back.
    sp = VM_EnsureRoom(context, sp, count * size);
    if (type == kTypeVariable) {
        const CTaggedValue top = VM_Load<CTaggedValue>(sp);
        for (int32_t n = 0; n < count; ++n) {
            CTaggedValue copy{};
            // Each duplicate must hold its own claim on the content, because each will be dropped
            // separately. A plain byte copy would release the same content twice.
            TaggedValue_CopyInto(&copy, &top);
            sp = VM_Push(sp, copy);
        }
        return sp;
    }
    if (type == kTypeString || type == kTypeDebugString) {
        const char* top = VM_Load<const char*>(sp);
        for (int32_t n = 0; n < count; ++n) sp = VM_Push(sp, VM_CopyString(top));
        return sp;
    }
    const int32_t block = count * size;
    // Plain numbers own nothing, so the whole block is copied at once and the items keep their
    // order: two 8-byte items at sp are repeated in the 16 bytes below it.
    std::memmove(sp - block, sp, static_cast<size_t>(block));
    return sp - block;
}

// Replaces the top item, of type 1, by its value as type 2. The item is read into o, and its
// ownership into ownedText or popped, before the push at base can overwrite its bytes.
uint8_t* VM_Conv(uint32_t word, uint8_t* sp, VM_Context* context) {
    const uint8_t from = VM_Type1(word);
    const uint8_t to = VM_Type2(word);
    Operand o = ReadOperand(from, sp);
    uint8_t* base = sp + o.size;
    char* ownedText = nullptr;  // the popped text, freed after the conversion
    if (from == kTypeString) ownedText = const_cast<char*>(o.s);
    CTaggedValue popped{};
    if (from == kTypeVariable) {
        popped = VM_Load<CTaggedValue>(sp);
        // An undefined variable converts as false: 0 as a number, 0.0 in a variable and "false" as
        // text.
        if (o.cls == Cls::kUndefined) {
            o.cls = Cls::kBool;
            o.i = 0;
        }
    }
    // The converted value is pushed while the argument of finish is evaluated, so o.s is still
    // valid then; only afterwards is the popped content freed. Each way out must pass through here
    // exactly once.
    auto finish = [&](uint8_t* newSp) {
        MemoryManager_FreeBlock(ownedText);
        TaggedValue_Release(&popped);
        return newSp;
    };
    if (o.cls == Cls::kArray || o.cls == Cls::kMalformed || o.cls == Cls::kPointer) {
        finish(base);
        VM_ErrorInContext(context, "DoConv :: Execution Error");
        return Failed(context, base);
    }
    const bool number = IsNumber(o.cls);
    switch (to) {
        case kTypeDouble:
            if (number) return finish(VM_Push(base, AsDouble(o)));
            // strtod reads the leading number and ignores the rest: "12abc" gives 12, and text
            // that does not start with a number gives 0. The float, int and 64-bit targets do not
            // parse text and report an error.
            return finish(VM_Push(base, o.s != nullptr ? std::strtod(o.s, nullptr) : 0.0));
        case kTypeFloat:
            if (number) return finish(VM_Push(base, static_cast<float>(AsDouble(o))));
            break;
        case kTypeInt:
            if (o.cls == Cls::kDouble) return finish(VM_Push(base, DoubleToInt32(o.d)));
            if (number) return finish(VM_Push(base, LongToInt32(AsLong(o))));
            break;
        case kTypeLong:
            if (number) return finish(VM_Push(base, AsLong(o)));
            break;
        case kTypeBool:
            // 0.5 itself is false, and so is NaN, as no comparison with it holds.
            if (o.cls == Cls::kDouble) return finish(VM_Push(base, int32_t{o.d > 0.5}));
            // A whole number is true from 1 on, as a real is above 0.5: -1 is
            // false whether the compiler typed it as an integer or a real.
            if (number) return finish(VM_Push(base, int32_t{AsLong(o) > 0}));
            // Only the exact text "true" is true; "True" and "1" are false.
            return finish(VM_Push(base, int32_t{o.s != nullptr && std::strcmp(o.s, "true") == 0}));
        case kTypeVariable: {
            CTaggedValue v{};
            if (number) {
                // Numbers of every class enter the variable as reals, so an int 7 becomes 7.0, and
                // a 64-bit integer beyond 2^53 can lose its low digits.
                v.kind = KIND_REAL;
                v.real = o.cls == Cls::kBool ? (o.i != 0 ? 1.0 : 0.0) : AsDouble(o);
            } else {
                v.kind = KIND_STRING;
                // A copy is needed even when the source is text already, because finish frees the
                // original.
                v.str = VM_CopyString(o.s);
            }
            return finish(VM_Push(base, v));
        }
        case kTypeString: {
            // Ample for each format below: the longest 64-bit integer takes 20 characters with its
            // sign. %g keeps six significant digits, so 1234567.0 becomes 1.23457e+06.
            char text[64];
            if (o.cls == Cls::kDouble)
                std::snprintf(text, sizeof text, "%g", o.d);
            else if (o.cls == Cls::kInt)
                std::snprintf(text, sizeof text, "%d", o.i);
            else if (o.cls == Cls::kLong)
                std::snprintf(text, sizeof text, "%" PRId64, o.l);
            else if (o.cls == Cls::kBool)
                std::snprintf(text, sizeof text, "%s", o.i != 0 ? "true" : "false");
            else
                return finish(VM_Push(base, VM_CopyString(o.s != nullptr ? o.s : "")));
            return finish(VM_Push(base, VM_CopyString(text)));
        }
        default: break;
    }
    // Reached when the target type does not take this source, such as text to int, or is not
    // known. The item is released first, and the stack is left without it.
    finish(base);
    VM_ErrorInContext(context, "DoConv :: Execution Error");
    return Failed(context, base);
}

// The right operand b is on top and the left operand a beneath it, so pushing 7 and then 2 before
// a subtraction gives 7 - 2. Both operands are consumed whether or not the operation succeeds.
uint8_t* VM_Arithmetic(uint32_t word, uint8_t* sp, VM_Context* context) {
    const uint8_t opcode = VM_Opcode(word);
    const uint8_t typeB = VM_Type1(word);
    const uint8_t typeA = VM_Type2(word);
    // The fast path of the hot loops: two doubles, or a real variable and a number.
    const Operand b = ReadOperand(typeB, sp);
    const Operand a = ReadOperand(typeA, sp + b.size);
    uint8_t* base = sp + b.size + a.size;
    const char* kindMessage = KindMessage(b.cls, opcode == kOpMul);
    // If both operands are unusable, the message is about the top one.
    if (kindMessage == nullptr) kindMessage = KindMessage(a.cls, opcode == kOpMul);
    Result r{};
    const char* message = kindMessage != nullptr ? kindMessage : Compute(opcode, a, b, &r);
    // The drops come after Compute, which reads the operands' texts, and before the push, which
    // reuses their stack bytes. They also precede the error, so nothing leaks if the error routine
    // does not return.
    VM_DropItem(sp, typeB);
    VM_DropItem(sp + b.size, typeA);
    if (message != nullptr) {
        VM_ErrorInContext(context, "%s", message);
        return Failed(context, base);
    }
    // One variable among the operands is enough to make the result a variable, whatever the type
    // of the other.
    return PushResult(base, r, a.fromVariable || b.fromVariable);
}

// Negation, or "not" for the other opcode. Once text and the unusable kinds are turned away only
// numbers remain; these own nothing, so the success path overwrites the item without dropping it.
uint8_t* VM_Unary(uint32_t word, uint8_t* sp, VM_Context* context) {
    const uint8_t opcode = VM_Opcode(word);
    const uint8_t type = VM_Type1(word);
    const Operand o = ReadOperand(type, sp);
    uint8_t* base = sp + o.size;
    const char* message = KindMessage(o.cls, false);
    if (message == nullptr && o.cls == Cls::kString)
        message = opcode == kOpNeg ? "DoNeg :: Execution Engine - Cannot operate on string type"
                                   : "DoNot :: Execution Engine - Cannot operate on string type";
    if (message != nullptr) {
        VM_DropItem(sp, type);
        VM_ErrorInContext(context, "%s", message);
        return Failed(context, base);
    }
    Result r{};
    r.cls = o.cls;
    switch (o.cls) {
        case Cls::kDouble:
            // Not on a real flips the bits of its 64-bit integer form: 5.0 gives -6.0.
            r.d = opcode == kOpNeg ? -o.d : static_cast<double>(~DoubleToInt64(o.d));
            break;
        // Negating through unsigned arithmetic makes the most negative integer wrap to itself
        // instead of overflowing; the 32-bit case does the same.
        case Cls::kLong: r.l = opcode == kOpNeg ? static_cast<int64_t>(0 - static_cast<uint64_t>(o.l)) : ~o.l; break;
        // Not on a bool is logical, 0 and 1 swapped, not bitwise. Negating true gives -1, which
        // PushResult pushes as 1, so it stays true.
        case Cls::kBool: r.i = opcode == kOpNeg ? -o.i : (o.i == 0 ? 1 : 0); break;
        default: r.i = opcode == kOpNeg ? static_cast<int32_t>(0u - static_cast<uint32_t>(o.i)) : ~o.i; break;
    }
    return PushResult(base, r, o.fromVariable);
}

// Reduces the two operands to an order of -1, 0 or 1, which the opcode then reads as its
// condition. Pairs without an order set result directly and mark it decided. The order of the
// tests matters: arrays are refused before undefined values are considered.
uint8_t* VM_Compare(uint32_t word, uint8_t* sp, VM_Context* context) {
    const uint8_t opcode = VM_Opcode(word);
    const uint8_t typeB = VM_Type1(word);
    const uint8_t typeA = VM_Type2(word);
    const Operand b = ReadOperand(typeB, sp);
    const Operand a = ReadOperand(typeA, sp + b.size);
    uint8_t* base = sp + b.size + a.size;
    int32_t order = 0;  // -1, 0, 1
    bool decided = false;
    bool result = false;
    const char* message = nullptr;
    auto numeric = [](Cls c) { return IsNumber(c) || c == Cls::kPointer; };
    if (a.cls == Cls::kArray || b.cls == Cls::kArray) {
        message = "illegal array use";
    } else if (a.cls == Cls::kUndefined || b.cls == Cls::kUndefined) {
        // Two undefined values are ordered by their payloads. An undefined value against anything
        // else but an array is simply different: only "not equal" is true, and no error is raised.
        if (a.cls == b.cls) {
            order = a.l < b.l ? -1 : (a.l > b.l ? 1 : 0);
        } else {
            result = opcode == kOpSne;
            decided = true;
        }
    } else if (numeric(a.cls) && numeric(b.cls)) {
        const double d = AsDouble(a) - AsDouble(b);
        // Differences within g_MathEpsilon count as equal for every opcode, so for two such values
        // "less" is false and "less or equal" is true. Integers are compared as reals as well, so
        // 2^53 and 2^53 + 1 come out equal.
        order = d < -g_MathEpsilon ? -1 : (d > g_MathEpsilon ? 1 : 0);
        // Both tests above fail for NaN and would leave order at 0, meaning equal. Deciding here
        // makes every comparison false except "not equal".
        if (std::isnan(d)) {
            result = opcode == kOpSne;
            decided = true;
        }
    } else if (a.cls == Cls::kString && b.cls == Cls::kString) {
        // A null text compares as the empty text; strcmp must not be given null.
        const int c = std::strcmp(a.s != nullptr ? a.s : "", b.s != nullptr ? b.s : "");
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        // What is left are mixed pairs such as text with a number, and malformed values.
        message = "DoSet :: Invalid comparison type";
    }
    // Only now may the texts go, as strcmp above read them in place.
    VM_DropItem(sp, typeB);
    VM_DropItem(sp + b.size, typeA);
    if (message != nullptr) {
        VM_ErrorInContext(context, "%s", message);
        return Failed(context, base);
    }
    if (!decided) {
        switch (opcode) {
            case kOpSlt: result = order < 0; break;
            case kOpSle: result = order <= 0; break;
            case kOpSeq: result = order == 0; break;
            case kOpSne: result = order != 0; break;
            case kOpSge: result = order >= 0; break;
            default: result = order > 0; break;
        }
    }
    // The result is a 32-bit 0 or 1, the same form in which a bool lies on the stack.
    return VM_Push(base, int32_t{result});
}
