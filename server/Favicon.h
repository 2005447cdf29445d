// Favicon: the game's own icon (the desktop icon's 32 px picture, painted
// by our generator when the game's pictures are built) as the leaderboard
// page's icon. Empty in a build without the generated pictures: the page
// then simply has none.
#pragma once

#include <string_view>

std::string_view faviconPng();
