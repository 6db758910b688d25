// Score tables show every score with at least six digits.
#pragma once

#include "layer/GameLayer.h"

namespace fwl {

// `string`(score) with "0" put in front until it is six characters long.
inline Value PaddedScore(const Unit& me, const ValueView& score) {
    Value text = me.Call(fn::string, score);
    while (me.Call(fn::string_length, text) < 6) text = Concat(Value("0"), text);
    return text;
}

}  // namespace fwl
