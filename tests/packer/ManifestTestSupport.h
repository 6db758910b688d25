// What the manifest tests share: a unit list parsed from its text, and the
// check that manifests are refused with a message naming the field.
#pragma once

#include "packer/Manifest.h"

#include "gtest/gtest.h"

#include <span>
#include <string>

inline packer::UnitList ParsedUnits(const char* text) {
    packer::UnitList units;
    std::string error;
    EXPECT_TRUE(units.Parse(text, &error)) << error;
    return units;
}

// A manifest the parser refuses, and a part of the message it gives.
struct ManifestRefusal {
    const char* json;
    const char* message;
};

inline void ExpectManifestsRefused(std::span<const ManifestRefusal> cases, const packer::UnitList& units) {
    for (const ManifestRefusal& c : cases) {
        SCOPED_TRACE(c.json);
        packer::Manifest manifest;
        std::string error;
        EXPECT_FALSE(packer::Manifest_Parse(c.json, ".", &units, &manifest, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
