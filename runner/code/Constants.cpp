/*
 * Stores named constants in two parallel arrays and looks them up by name. Both arrays grow
 * together, because an index found among the names is used directly to fetch the value. Searching
 * backwards lets a later entry hide an earlier one without removing it. Full resolution also asks
 * a set of resource resolvers before the table, so a resource name wins over a constant of the
 * same name.
 */
#include "code/Constants.h"

#include "code/ConstantTables.h"
#include "code/Script.h"
#include "code/internal/ServiceConstants.h"
#include "core/Console.h"
#include "core/GrowableArray.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// Two parallel arrays in registration order: owned names (null allowed) and values.
constinit cARRAY_MEMORY<char> g_names;
constinit cARRAY_STRUCTURE<CTaggedValue> g_values;

// Slots follow the enum values, which therefore also fix the order of precedence. The script
// resolver is part of the constant initialisation, so it is present before any wiring runs.
constinit std::array<ResourceNameResolver, kResourceNameKindCount> g_resolvers = [] {
    std::array<ResourceNameResolver, kResourceNameKindCount> resolvers{};
    resolvers[static_cast<size_t>(ResourceNameKind::Script)] = &Script_FindByName;
    return resolvers;
}();

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    // The loop stops at the end of the shorter text, so this holds just when both end together:
    // "red" and "RED" match, "red" and "red2" do not.
    return *a == *b;
}

// Bytes below 33 (read unsigned) are removed at both ends.
std::string TrimmedName(const char* text) {
    if (text == nullptr) return {};
    // Without the unsigned reading, bytes from 128 up would be negative where char is signed, and
    // UTF-8 letters at either end would be trimmed away.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) < 33; };
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    return std::string(begin, end);
}

// The message box of an invalid constant name; until message boxes exist it
// goes to the error console.
void ShowInvalidNameMessage(const std::string& name) {
    const std::string message = "Constant name " + name + "  is not valid.";
    g_ErrorConsole->Output("%s\n", message.c_str());
}

// Entries without a name are skipped but keep their index. The first hit from the end is the
// newest one.
template <class Matches>
int32_t FindNewest(Matches matches) {
    for (int32_t index = g_names.Count() - 1; index >= 0; --index) {
        const char* entryName = g_names.Get(index);
        if (entryName != nullptr && matches(entryName)) return index;
    }
    return -1;
}

int32_t ResolveResourceIndex(const char* name) {
    for (ResourceNameResolver resolver : g_resolvers) {
        if (resolver == nullptr) continue;
        const int32_t index = resolver(name);
        // Index 0 is a valid resource, so just negative answers pass the question on to the next
        // resolver.
        if (index >= 0) return index;
    }
    return -1;
}

}  // namespace

void Code_Constant_Add(const char* name, const CTaggedValue* value) {
    // Copied before the arrays grow: the value may be an entry of the table.
    CTaggedValue copy = TaggedValue_Real(0);
    TaggedValue_Copy(&copy, value);
    g_names.Add(VM_CopyString(name));
    // The local copy is not released afterwards: the table entry takes over the text or array
    // reference it holds.
    g_values.Add(copy);
}

void Code_Constant_AddReal(const char* name, double value) {
    const CTaggedValue real = TaggedValue_Real(value);
    Code_Constant_Add(name, &real);
}

void Code_Constant_AddReals(std::span<const RealConstant> constants) {
    // Both arrays grow once for the whole table: growing them a slot at a time
    // copied the table over again for every constant, a fifth of the start.
    const int32_t first = g_values.Count();
    // With 100 entries present and 3 rows to add, the length becomes 103 and slots 100 to 102 are
    // filled from rows 0 to 2.
    const int32_t count = first + static_cast<int32_t>(constants.size());
    g_names.SetLength(count);
    g_values.SetLength(count);
    for (int32_t index = first; index < count; ++index) {
        const RealConstant& constant = constants[static_cast<size_t>(index - first)];
        g_names.Set(index, VM_CopyString(constant.name));
        g_values.Set(index, TaggedValue_Real(constant.value));
    }
}

bool Code_Constant_IsValidName(const char* name) {
    if (name == nullptr || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
    for (const char* at = name + 1; *at != '\0'; ++at)
        if (!(IsAsciiLetter(*at) || IsAsciiDigit(*at) || *at == '_')) return false;
    return true;
}

// Answers the table's own entry and not a copy, so the pointer should not be kept across later
// additions, which may move the table.
CTaggedValue* Code_Constant_Lookup(const char* name) {
    if (name == nullptr) return nullptr;
    const int32_t index = FindNewest([name](const char* entry) { return EqualIgnoringAsciiCase(entry, name); });
    return index >= 0 ? g_values.Get(index) : nullptr;
}

bool Code_Constant_Resolve(const char* name, CTaggedValue* out) {
    // Set at the start, so that every failing path leaves a defined value behind.
    TaggedValue_SetReal(out, 0);
    if (name == nullptr) return false;
    const int32_t resource = ResolveResourceIndex(name);
    if (resource >= 0) {
        TaggedValue_SetReal(out, resource);
        return true;
    }
    // An exact comparison, unlike Code_Constant_Lookup: a name that differs in case is found there
    // but not here.
    const int32_t index = FindNewest([name](const char* entry) { return std::strcmp(entry, name) == 0; });
    if (index < 0) return false;
    TaggedValue_Copy(out, g_values.Get(index));
    return true;
}

bool Code_Constant_DefineFromText(const char* nameText, const char* valueText) {
    const std::string name = TrimmedName(nameText);
    if (!Code_Constant_IsValidName(name.c_str())) {
        ShowInvalidNameMessage(name);
        return false;
    }
    // The value text is not evaluated: a game constant is 0.
    Code_Constant_AddReal(name.c_str(), 0);
    return true;
}

bool Code_Constant_Prepare(std::span<const GameConstantText> constants) {
    // Constants defined before the failing one stay in the table.
    for (const GameConstantText& constant : constants)
        if (!Code_Constant_DefineFromText(constant.name, constant.valueText)) return false;
    return true;
}

// The order matters: built-in constants take the first indices of an empty table, and the ones
// registered after them win a search for the same name.
void Code_Constant_RegisterAll() {
    Code_Constant_AddReals(kBuiltinConstants);
    InitServiceConstants();
}

void Code_Constant_FreeAll() {
    // Payloads are released while the entries can still be reached; shortening the array comes
    // after.
    for (int32_t index = 0; index < g_values.Count(); ++index) TaggedValue_Release(g_values.Get(index));
    g_values.SetLength(0);
    g_names.SetLength(0);
}

int32_t Code_Constant_Count() { return g_values.Count(); }

const char* Code_Constant_NameAt(int32_t index) { return g_names.Get(index); }

const CTaggedValue* Code_Constant_ValueAt(int32_t index) { return g_values.Get(index); }

int32_t Code_Constant_BuiltinCount() { return static_cast<int32_t>(std::size(kBuiltinConstants)); }

void Code_Constant_SetResolver(ResourceNameKind kind, ResourceNameResolver resolver) {
    const auto slot = static_cast<size_t>(kind);
    // A kind outside the table is ignored instead of writing past the array.
    if (slot < g_resolvers.size()) g_resolvers[slot] = resolver;
}

bool Code_Constant_HasResolver(ResourceNameKind kind) {
    const auto slot = static_cast<size_t>(kind);
    return slot < g_resolvers.size() && g_resolvers[slot] != nullptr;
}
