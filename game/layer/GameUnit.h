// The context a compiled unit runs in (its self and other instances) and the
// ways a unit reaches the runner: own and global variables by slot, built-in
// variables and built-in functions by their position in the descriptor's
// reference tables, scripts by index, other instances by target, and the
// with-statement.
#pragma once

#include <cstdint>
#include <cstddef>
#include <utility>

#include "GameValue.h"
#include "code/CompiledGame.h"
#include "code/InterpreterWorld.h"
#include "world/CompiledCodeBridge.h"

struct CLiveInstance;

namespace fwl {

// The array index of a plain (non-array) built-in variable access.
inline constexpr int32_t kPlain = kNoIndex;

// Instance targets besides object indices and instance ids.
inline constexpr int32_t kSelf = -1;
inline constexpr int32_t kOther = -2;
inline constexpr int32_t kAll = -3;
inline constexpr int32_t kNoone = -4;

// The id and row bound at load for a reference position (read at each use).
int32_t VariableId(int32_t variablePosition);
int32_t FunctionIndex(int32_t functionPosition);

// One argument of a call: a number or text made here, or a value of the unit's
// (borrowed: the runner copies what it keeps).
class Arg {
public:
    Arg(double real) : m_owned(real), m_value(m_owned.Raw()) {}             // NOLINT: implicit on purpose
    Arg(int real) : m_owned(real), m_value(m_owned.Raw()) {}                // NOLINT
    Arg(bool flag) : m_owned(flag ? 1.0 : 0.0), m_value(m_owned.Raw()) {}   // NOLINT
    Arg(const char* text) : m_owned(text), m_value(m_owned.Raw()) {}        // NOLINT
    Arg(const ValueView& value) : m_value(const_cast<CTaggedValue*>(value.Raw())) {}  // NOLINT
    Arg(const Value& value) : Arg(static_cast<const ValueView&>(value)) {}  // NOLINT
    Arg(const Cell& value) : Arg(static_cast<const ValueView&>(value)) {}   // NOLINT
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;

    CTaggedValue* Raw() const { return m_value; }

private:
    Value m_owned;
    CTaggedValue* m_value;
};

// Calls with arguments already made: the shared ends of the templates below.
Value CallBuiltin(CLiveInstance* self, CLiveInstance* other, int32_t functionPosition, int argc, CTaggedValue** argv);
Value CallBuiltinNamed(CLiveInstance* self, CLiveInstance* other, const char* name, int argc, CTaggedValue** argv);
Value CallScriptIndex(CLiveInstance* self, CLiveInstance* other, int32_t scriptIndex, int argc, CTaggedValue** argv);
Value CallScriptDirect(CLiveInstance* self, CLiveInstance* other, ScriptFn script, int argc, CTaggedValue** argv);

// A global variable's cell (global.<name>).
Cell Global(int32_t globalSlot);

// Own variables of other instances (target: an instance id, an object index or
// kAll): the first match is read; every match is written; no match is silent.
Value SlotOf(double target, int32_t slot, int32_t index = kPlain);
void SetSlotOf(double target, int32_t slot, const Arg& value, int32_t index = kPlain);
// Built-in variables of other instances, the same targets.
Value VarOf(double target, int32_t variablePosition, int32_t index = kPlain);
void SetVarOf(double target, int32_t variablePosition, const Arg& value, int32_t index = kPlain);

class Unit {
public:
    Unit(CLiveInstance* self, CLiveInstance* other) : self(self), other(other) {}

    // An own variable of self.
    Cell operator[](int32_t slot) const;

    // Built-in variables of self by reference position.
    Value Get(int32_t variablePosition, int32_t index = kPlain) const;
    void Set(int32_t variablePosition, const Arg& value, int32_t index = kPlain) const;
    // The instance's id.
    double Id() const;

    // A built-in by its reference position.
    template <class... Args>
    Value Call(int32_t functionPosition, const Args&... args) const {
        return Pack(args...)([&](int argc, CTaggedValue** argv) {
            return CallBuiltin(self, other, functionPosition, argc, argv);
        });
    }
    // A built-in the units reach by name (one without a reference entry); a
    // name the runner does not have is skipped with a line on the error console.
    template <class... Args>
    Value CallNamed(const char* name, const Args&... args) const {
        return Pack(args...)([&](int argc, CTaggedValue** argv) {
            return CallBuiltinNamed(self, other, name, argc, argv);
        });
    }
    // A script by its index, as the runner binds it.
    template <class... Args>
    Value Script(int32_t scriptIndex, const Args&... args) const {
        return Pack(args...)([&](int argc, CTaggedValue** argv) {
            return CallScriptIndex(self, other, scriptIndex, argc, argv);
        });
    }
    // A script called directly.
    template <class... Args>
    Value Run(ScriptFn script, const Args&... args) const {
        return Pack(args...)([&](int argc, CTaggedValue** argv) {
            return CallScriptDirect(self, other, script, argc, argv);
        });
    }

    CLiveInstance* self;
    CLiveInstance* other;

private:
    // The arguments as the array of pointers the entry points take.
    template <class... Args>
    static auto Pack(const Args&... args) {
        return [&args...](auto&& call) {
            if constexpr (sizeof...(Args) == 0) {
                return call(0, nullptr);
            } else {
                const Arg made[] = {Arg(args)...};
                CTaggedValue* argv[sizeof...(Args)];
                for (std::size_t i = 0; i != sizeof...(Args); ++i) argv[i] = made[i].Raw();
                return call(static_cast<int>(sizeof...(Args)), argv);
            }
        };
    }
};

// with (target) { body }: the body runs once for every instance the target
// names, as self, with the caller's self as other.
template <class Body>
void With(const Unit& unit, double target, Body&& body) {
    WithCursor cursor{};
    CLiveInstance* self = unit.self;
    CLiveInstance* other = unit.other;
    if (With_Begin(&cursor, &self, &other, static_cast<int>(target)) > 0) {
        do {
            body(Unit(self, other));
        } while (With_Next(&cursor, &self));
    }
    With_End(&cursor, &self, &other);
}

}  // namespace fwl
