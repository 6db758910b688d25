/*
 * Formats a failed check into a fixed buffer of 512 bytes, end mark included, and reports it; a
 * passing check returns before any text is built.
 */
#include "physics/PhysicsAssert.h"

#include "code/RuntimeError.h"

#include <cstdio>
#include <string>

namespace {

// The second text of a report; always empty.
std::string& SecondText() {
    static std::string text;
    return text;
}

}  // namespace

void PhysicsAssert_Install() { SecondText().clear(); }

void PhysicsAssert_Handler(bool ok, const wchar_t* expression) {
    if (ok) return;
    char text[512];
    // A null expression is printed as empty text.
    std::snprintf(text, sizeof text, "%ls %s", expression != nullptr ? expression : L"", SecondText().c_str());
    Code_Error_Report(text, false);
}

bool PhysicsAssert_Check(bool ok, const wchar_t* expression) {
    PhysicsAssert_Handler(ok, expression);
    return ok;
}
