// What the built-ins of the stack, queue, list and priority queue share: the
// handle checks, the results they set, and the create, destroy, clear, copy,
// size, empty, write and read built-ins, which differ only in the table.
#pragma once

#include "code/ArgReaders.h"
#include "code/StringResult.h"
#include "core/TaggedValue.h"
#include "ds/DsHandles.h"

#include <cstdint>

// A built-in called with fewer arguments than it reads names no structure:
// the missing-structure error, and the caller returns.
inline bool DsArgs_Enough(int32_t argc, int32_t needed) {
    if (argc >= needed) return true;
    DsHandle_ReportMissing();
    return false;
}

// The result becomes a copy of the slot (kind word whole), or the real 0 for none.
inline void DsResult_CopyOrZero(CTaggedValue& result, const CTaggedValue* slot) {
    if (slot != nullptr) {
        TaggedValue_Copy(&result, slot);
    } else {
        TaggedValue_SetReal(&result, 0.0);
    }
}

// As DsResult_CopyOrZero, undefined for none.
inline void DsResult_CopyOrUndefined(CTaggedValue& result, const CTaggedValue* slot) {
    if (slot != nullptr) {
        TaggedValue_Copy(&result, slot);
    } else {
        TaggedValue_Release(&result);
    }
}

inline void DsResult_SetBool(CTaggedValue& result, bool value) { TaggedValue_SetReal(&result, value ? 1.0 : 0.0); }

// The container named by the first argument (rounded), or null after the
// missing-structure report.
template <class T>
T* DsArgs_Container(DsHandleTable<T>& table, int32_t argc, CTaggedValue* args, int32_t needed) {
    if (!DsArgs_Enough(argc, needed)) return nullptr;
    return table.FindOrReport(DsHandle_Read(args[0]));
}

// The built-ins a container kind shares, bound to the table of that kind.
// Each has the signature of a built-in routine, so the family registers it
// directly.
template <class T, DsHandleTable<T>& (*Table)()>
struct DsCommonBuiltins {
    static void Create(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
        TaggedValue_SetReal(&result, Table().Add(new T()));
    }

    // Reports an empty slot like any other invalid handle.
    static void Destroy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        if (!DsArgs_Enough(argc, 1)) return;
        const int32_t handle = DsHandle_Read(args[0]);
        if (!Table().IsValid(handle)) {
            DsHandle_ReportMissing();
            return;
        }
        delete Table().Take(handle);
    }

    static void Clear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        if (T* container = DsArgs_Container(Table(), argc, args, 1)) container->Clear();
    }

    // The destination is checked first, then the source.
    static void Copy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        T* destination = DsArgs_Container(Table(), argc, args, 2);
        if (destination == nullptr) return;
        T* source = Table().FindOrReport(DsHandle_Read(args[1]));
        if (source == nullptr) return;
        destination->Assign(source);
    }

    static void Size(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        if (T* container = DsArgs_Container(Table(), argc, args, 1)) TaggedValue_SetReal(&result, container->Size());
    }

    static void Empty(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        if (T* container = DsArgs_Container(Table(), argc, args, 1)) DsResult_SetBool(result, container->Empty());
    }

    static void Write(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        if (T* container = DsArgs_Container(Table(), argc, args, 1)) {
            StringResult_Take(result, container->WriteText());
        }
    }

    // Handle and legacy flag are read as integers (truncated); a text argument
    // that is not a string raises the argument error and nothing is read. No
    // result.
    static void Read(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        if (!DsArgs_Enough(argc, 2)) return;
        T* container = Table().FindOrReport(Arg_ReadInt(args, 0));
        if (container == nullptr) return;
        if (args[1].Kind() != KIND_STRING) {
            Arg_ReadString(args, 1);
            return;
        }
        const bool legacy = argc == 3 && Arg_ReadInt(args, 2) > 0;
        container->ReadText(args[1].str, legacy);
    }

    // The result becomes a copy of the slot the container hands out (Pop, Top,
    // Head...), or the real 0 when it hands out none.
    template <CTaggedValue* (T::*Slot)()>
    static void SlotOrZero(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
        if (T* container = DsArgs_Container(Table(), argc, args, 1)) DsResult_CopyOrZero(result, (container->*Slot)());
    }
};
