// Checks shared by the container tests: a value is exactly a plain real, or a
// string with the given text, with a message that shows what it was instead.
#pragma once

#include "core/TaggedValue.h"

#include "gtest/gtest.h"

#include <cstring>

inline ::testing::AssertionResult DsTest_IsReal(const CTaggedValue* value, double expected) {
    if (value == nullptr) return ::testing::AssertionFailure() << "no value";
    if (value->kind != KIND_REAL) return ::testing::AssertionFailure() << "kind word 0x" << std::hex << value->kind;
    if (value->real != expected) return ::testing::AssertionFailure() << "real " << value->real;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult DsTest_IsText(const CTaggedValue* value, const char* expected) {
    if (value == nullptr) return ::testing::AssertionFailure() << "no value";
    if (value->kind != KIND_STRING) return ::testing::AssertionFailure() << "kind word 0x" << std::hex << value->kind;
    if (value->str == nullptr) return ::testing::AssertionFailure() << "absent text";
    if (std::strcmp(value->str, expected) != 0) return ::testing::AssertionFailure() << "text \"" << value->str << '"';
    return ::testing::AssertionSuccess();
}
