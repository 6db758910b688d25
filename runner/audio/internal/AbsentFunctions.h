// What a sound library's table answers when the library cannot be loaded:
// every function does nothing and returns zero (no device, no context, no
// error, no buffer), so that code running with audio off after a failed start
// goes on as it does without a device, and the start itself reports why.
#pragma once

template <class Function>
struct AbsentFunction;

template <class Result, class... Arguments>
struct AbsentFunction<Result (*)(Arguments...)> {
    static Result Call(Arguments...) { return Result(); }
};

template <class Result, class... Arguments>
struct AbsentFunction<Result (*)(Arguments...) noexcept> {
    static Result Call(Arguments...) noexcept { return Result(); }
};

// Fills a table field with its do-nothing function (with `table` in scope).
#define TRV2_LIBRARY_ABSENT(name) table.name = &AbsentFunction<decltype(table.name)>::Call;
