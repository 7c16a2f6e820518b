#pragma once
// The program's own product version, four parts, most significant first.
// The build checks that these match KERV_VERSION_PARTS in the top-level CMakeLists.txt.

constexpr int kProductVersionParts[4] = {1, 0, 0, 1};
