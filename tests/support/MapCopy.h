// A ds_map's string-keyed entries copied out as plain values, so a test can
// look at a result map after the runner has freed it.
#pragma once

#include "ds/DsMap.h"

#include <map>
#include <string>

namespace testsupport {

// One value of a map: a real or a text.
struct MapValue {
    bool isText = false;
    double real = 0;
    std::string text;
};
using MapCopy = std::map<std::string, MapValue>;

// The entries with text keys of the map with this handle; empty when there is
// no such map.
inline MapCopy CopyMap(int32_t handle) {
    MapCopy copy;
    const CDS_Dictionary* map = DsMap_Get(handle);
    if (map == nullptr) return copy;
    map->ForEachPair([&](const KeyValuePair& pair) {
        if (pair.key.Kind() != KIND_STRING || pair.key.str == nullptr) return;
        MapValue value;
        value.isText = pair.value.Kind() == KIND_STRING;
        if (value.isText) value.text = pair.value.str != nullptr ? pair.value.str : "";
        if (pair.value.Kind() == KIND_REAL) value.real = pair.value.real;
        copy[pair.key.str] = value;
    });
    return copy;
}

}  // namespace testsupport
