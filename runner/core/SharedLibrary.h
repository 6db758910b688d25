// Libraries opened at their first use instead of at start. Each one linked to
// a program costs every process start its mapping and symbol relocation
// (libzip with the crypto library it brings, OpenAL with its sound backends),
// whether the run uses it or not; opened late, only a run that uses it pays.
//
// A library's functions are listed once, in an X-macro, which gives both the
// table's fields (named as the functions, typed from the library's header)
// and their resolution:
//   #define TRV2_ZIP_FUNCTIONS(X) X(zip_open) X(zip_discard)
//   struct ZipLibrary { TRV2_ZIP_FUNCTIONS(TRV2_LIBRARY_FUNCTION) };
//   SharedLibraryLoader loader(file, why);
//   TRV2_ZIP_FUNCTIONS(TRV2_LIBRARY_RESOLVE)   // with `loader` and `out` in scope
// and SharedLibrary_Once gives the table loaded at the first call.
#pragma once

#include <string>

#define TRV2_LIBRARY_FUNCTION(name) decltype(&::name) name;
#define TRV2_LIBRARY_RESOLVE(name) loader.Resolve(#name, &out->name);

// Where a library's own calls between its functions are bound. Shared: by the
// process's usual lookup, where a library loaded earlier that defines the same
// names wins. Own: in a namespace of its own (with its own copies of what it
// needs), so its calls always reach its own functions, whatever else the
// process has loaded; it must then be handed no C library objects (FILE*) of
// ours, only plain memory and callbacks.
enum class SharedLibraryScope { Shared, Own };

// Opens a library (kept open for the rest of the process: what it hands out
// lives as long as the process) and resolves functions by name; the first
// failure is kept as the reason.
class SharedLibraryLoader {
public:
    SharedLibraryLoader(const char* file, std::string* why, SharedLibraryScope scope = SharedLibraryScope::Shared);

    template <class Function>
    void Resolve(const char* name, Function* out) {
        *out = reinterpret_cast<Function>(Find(name));
    }

    // True when the library opened and had every function asked for.
    bool Done() const { return failed_.empty(); }

private:
    void* Find(const char* name);

    const char* file_;
    void* library_;
    std::string* why_;
    std::string failed_;
};

// The table Load fills from the file, made once by whichever thread asks
// first; null when the library cannot be loaded, with the reason in `why`
// when given ("<what> cannot be loaded: <the loader's reason>", `what` saying
// which library it is to the player). Every call passes the same file.
template <class Table, bool (*Load)(const char*, Table*, std::string*)>
const Table* SharedLibrary_Once(const char* file, const char* what, std::string* why) {
    struct Loaded {
        Table functions{};
        bool ready = false;
        std::string why;
    };
    static const Loaded loaded = [file] {
        Loaded result;
        result.ready = Load(file, &result.functions, &result.why);
        return result;
    }();
    if (!loaded.ready && why != nullptr) *why = std::string(what) + " cannot be loaded: " + loaded.why;
    return loaded.ready ? &loaded.functions : nullptr;
}
