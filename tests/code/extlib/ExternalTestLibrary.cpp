// A small shared library that the external call tests load from the game
// folder: functions of every argument and result kind, and the callbacks the
// runner hands over. Each result depends on the order of the arguments, so a
// swapped or shifted argument shows.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int g_Calls = 0;
int g_Registrations = 0;
char g_Buffer[256];

using PostFn = void* (*)(int32_t map, int32_t sub);
using CreateFn = int32_t (*)(int32_t count, ...);
using InsertRealFn = bool (*)(int32_t map, const char* key, double value);
using InsertTextFn = bool (*)(int32_t map, const char* key, const char* value);

PostFn g_Post = nullptr;
CreateFn g_Create = nullptr;
InsertRealFn g_InsertReal = nullptr;
InsertTextFn g_InsertText = nullptr;

}  // namespace

extern "C" {

double ext_constant() {
    ++g_Calls;
    return 42.0;
}

double ext_calls() { return g_Calls; }

double ext_subtract(double a, double b) {
    ++g_Calls;
    return a - b;
}

const char* ext_greet(const char* who) {
    ++g_Calls;
    std::snprintf(g_Buffer, sizeof g_Buffer, "hello, %s", who);
    return g_Buffer;
}

const char* ext_no_text() {
    ++g_Calls;
    return nullptr;
}

// Reals and texts interleaved: a*1000 + len(s)*100 + b*10 + len(t).
double ext_mixed(double a, const char* s, double b, const char* t) {
    ++g_Calls;
    return a * 1000 + static_cast<double>(std::strlen(s)) * 100 + b * 10 + static_cast<double>(std::strlen(t));
}

const char* ext_join(const char* a, double n, const char* b, double m) {
    ++g_Calls;
    std::snprintf(g_Buffer, sizeof g_Buffer, "%s|%g|%s|%g", a, n, b, m);
    return g_Buffer;
}

// Each argument weighted by its place: sum of (i + 1) * x_i.
double ext_weighted5(double a, double b, double c, double d, double e) {
    ++g_Calls;
    return a + 2 * b + 3 * c + 4 * d + 5 * e;
}

double ext_weighted9(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    ++g_Calls;
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i;
}

double ext_weighted16(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                      double j, double k, double l, double m, double n, double o, double p) {
    ++g_Calls;
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j + 11 * k + 12 * l + 13 * m +
           14 * n + 15 * o + 16 * p;
}

const char* ext_describe8(double a, double b, double c, double d, double e, double f, double g, double h) {
    ++g_Calls;
    std::snprintf(g_Buffer, sizeof g_Buffer, "%g %g %g %g %g %g %g %g", a, b, c, d, e, f, g, h);
    return g_Buffer;
}

double ext_RegisterCallbacks(void* post, void* create, void* insertReal, void* insertText) {
    ++g_Registrations;
    g_Post = reinterpret_cast<PostFn>(post);
    g_Create = reinterpret_cast<CreateFn>(create);
    g_InsertReal = reinterpret_cast<InsertRealFn>(insertReal);
    g_InsertText = reinterpret_cast<InsertTextFn>(insertText);
    return 0;
}

double ext_registrations() { return g_Registrations; }

// A map of {"a": 1.5, "b": "bee", "c": 3, "d": "dee"} built through the callbacks.
double ext_make_map() {
    if (g_Create == nullptr || g_InsertReal == nullptr || g_InsertText == nullptr) return -1;
    const int32_t map = g_Create(2, "a", 1.5, static_cast<const char*>(nullptr), "b", 0.0, "bee");
    g_InsertReal(map, "c", 3.0);
    g_InsertText(map, "d", "dee");
    return map;
}

double ext_post(double map, double sub) {
    if (g_Post == nullptr) return -1;
    g_Post(static_cast<int32_t>(map), static_cast<int32_t>(sub));
    return 1;
}

}  // extern "C"
