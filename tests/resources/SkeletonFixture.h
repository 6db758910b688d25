// A tiny skeleton: a root bone with a body quad and a hit box, an arm bone
// 10 pixels right of the root carrying a quad of its region's 16 x 8, a mesh
// slot on the root;
// two skins and two animations ("wave" turns the arm a quarter over 1.5 s,
// "walk" moves it 10 pixels right over 1 s and hides it from 0.5 s).
#pragma once

#include <memory>
#include <string>

#include "resources/SkeletonSprite.h"

namespace skeletontest {

inline const char kAtlas[] =
    "# one page of 64 x 32\n"
    "page: hero.png\n"
    "size: 64, 32\n"
    "region: body\n"
    "xy: 0, 0\n"
    "wh: 32, 16\n"
    "region: arm\n"
    "xy: 32, 0\n"
    "wh: 16, 8\n"
    "region: red\n"
    "xy: 32, 16\n"
    "wh: 32, 16\n"
    "rotate: true\n";

inline const char kJson[] = R"({
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "length": 20}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "arm", "bone": "arm", "attachment": "arm", "color": "ff8000ff"},
    {"name": "hit", "bone": "root", "attachment": "hitbox"},
    {"name": "cloth", "bone": "root"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"width": 32, "height": 16}},
      "arm": {"arm": {"x": 8}},
      "hit": {"hitbox": {"type": "boundingbox", "vertices": [-16, -8, 16, -8, 16, 8, -16, 8]}},
      "cloth": {"cape": {"type": "mesh", "path": "body", "vertices": [0, 0, 10, 0, 0, 10],
                         "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2]}}
    },
    "red": {
      "body": {"body": {"path": "red", "width": 32, "height": 16}}
    }
  },
  "animations": {
    "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": 90}]}}},
    "walk": {
      "bones": {"arm": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 10}]}},
      "slots": {"arm": {"attachment": [{"time": 0, "name": "arm"}, {"time": 0.5, "name": null}]}}
    }
  }
})";

inline std::unique_ptr<CSpriteSkeleton> Load(const char* json = kJson, const char* atlas = kAtlas) {
    auto skeleton = std::make_unique<CSpriteSkeleton>();
    skeleton->LoadFromText(json, std::char_traits<char>::length(json), atlas, std::char_traits<char>::length(atlas),
                           "");
    return skeleton;
}

}  // namespace skeletontest
